// UTF-8, the host's text encoding: the one decoder and the one encoder of the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// Decodes the character that starts at text[at] (at < text.size()) and moves `at` past it.
// Nothing for a malformed or cut-short sequence; `at` then stops where decoding did.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at);

// Appends `code_point` to `out` as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace vl
