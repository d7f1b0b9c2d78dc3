// The escapes of a key script's `type` text: a backslash and a letter for the control keys the
// script types, \xHH for any byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace vl {

// (byte, letter): Enter, Tab, Esc and Backspace. The reader also takes \\ for a backslash.
inline constexpr std::array<std::pair<std::uint8_t, char>, 4> KeyEscapes{
    {{'\r', 'r'}, {'\t', 't'}, {0x1B, 'e'}, {'\b', 'b'}}};

// "\xHH", in capitals.
inline std::string hex_escape(std::uint8_t byte) {
  constexpr const char* Hex = "0123456789ABCDEF";
  return {'\\', 'x', Hex[byte >> 4], Hex[byte & 15]};
}

}  // namespace vl
