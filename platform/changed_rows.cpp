#include "platform/changed_rows.h"

#include <cstddef>
#include <cstring>

namespace vl {
namespace {

constexpr auto RowBytes = static_cast<std::size_t>(ScreenWidth);
static_assert(RowBytes % sizeof(std::uint64_t) == 0);

bool same_row(const std::uint8_t* a, const std::uint8_t* b, int y) {
  const std::size_t offset = static_cast<std::size_t>(y) * RowBytes;
#ifdef __EMSCRIPTEN__
  // Eight pixels at a time: the C library's memcmp goes byte by byte in WebAssembly.
  for (std::size_t i = offset; i < offset + RowBytes; i += sizeof(std::uint64_t)) {
    std::uint64_t x, z;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&z, b + i, sizeof z);
    if (x != z) return false;
  }
  return true;
#else
  // Natively the C library's is vectorised: about three times as fast as the loop above.
  return std::memcmp(a + offset, b + offset, RowBytes) == 0;
#endif
}

}  // namespace

RowSpan changed_rows(const std::uint8_t* before, const std::uint8_t* now) {
  int first = 0;
  while (first < ScreenHeight && same_row(before, now, first)) ++first;
  if (first == ScreenHeight) return {};
  int last = ScreenHeight - 1;
  while (last > first && same_row(before, now, last)) --last;
  return {first, last - first + 1};
}

}  // namespace vl
