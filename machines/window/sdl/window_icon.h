// The window's icon: the 64 x 64 hicolor icon (docs/icons), drawn from the title, as RGBA bytes
// row by row. Generated at build time (tools/make_icon.cpp).
#pragma once

#include <cstdint>

namespace vl {

inline constexpr int WindowIconSide = 64;
extern const std::uint8_t WindowIconRgba[WindowIconSide * WindowIconSide * 4];

}  // namespace vl
