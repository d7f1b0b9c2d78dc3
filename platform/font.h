// The 8 x 16 PC font, built from the system's console fonts when the program is built.
#pragma once

#include <cstdint>

namespace vl {

inline constexpr int GlyphWidth = 8;
inline constexpr int GlyphHeight = 16;

// The 16 rows of the glyph of code-page-437 `byte`, top first; bit 7 is the leftmost pixel.
const std::uint8_t* glyph(std::uint8_t byte);

}  // namespace vl
