// Code page 437, the PC character set, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vl {

// The character that `byte` shows on a PC screen; the control bytes 0x01..0x1F and 0x7F are
// the PC's pictures (smileys, arrows, the house). 0x00 shows as a blank (U+0020).
char32_t cp437_to_unicode(std::uint8_t byte);

// The same text as UTF-8.
std::string cp437_to_utf8(std::string_view cp437);

// Console text for a modern terminal: as cp437_to_utf8, but line breaks, carriage returns, tabs
// and the bell stay control characters.
std::string console_text_to_utf8(std::string_view cp437);

// The code-page-437 byte for a Unicode character, or -1 when the PC character set has none.
int cp437_from_unicode(char32_t code_point);

// The first code point of a UTF-8 text (NUL-terminated); 0 when there is none or it is
// malformed.
char32_t first_code_point(const char* utf8);

}  // namespace vl
