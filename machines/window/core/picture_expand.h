// The indexed picture turned into 32-bit pixels of its palette's colours, a row at a time, for
// the texture the window shows. No SDL in here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vl {

// out[i] = colours[indices[i] & 0x0F] for i < count. Sixteen pixels at a time with SSSE3 where
// the processor has it; a row of the picture is a third of a megabyte's worth of look-ups.
void expand_indices(const std::uint8_t* indices, std::size_t count,
                    const std::array<std::uint32_t, 16>& colours, std::uint32_t* out);

namespace detail {
void expand_indices_plain(const std::uint8_t* indices, std::size_t count,
                          const std::array<std::uint32_t, 16>& colours, std::uint32_t* out);
}  // namespace detail

}  // namespace vl
