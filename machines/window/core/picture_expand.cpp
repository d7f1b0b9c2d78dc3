/*
 * Turns 4-bit colour indices into 32-bit pixels by table look-up. On x86-64 with GCC or Clang, a
 * processor check made once picks the vector path, which does blocks of sixteen and leaves the
 * remainder to the plain loop. Elsewhere the plain loop does the whole count. Both paths use only
 * the low four bits of an index, so they give the same pixels.
 */
#include "machines/window/core/picture_expand.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VL_EXPAND_SSSE3 1
// glibc's header is C with _Bool, which clang's C++ does not take.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)) && \
    !defined(__clang__)
#include <sys/platform/x86.h>
#define VL_EXPAND_GLIBC_FEATURES 1
#endif
#endif

namespace vl {

namespace detail {

void expand_indices_plain(const std::uint8_t* indices, std::size_t count,
                          const std::array<std::uint32_t, 16>& colours, std::uint32_t* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = colours[indices[i] & 0x0F];
}

}  // namespace detail

#ifdef VL_EXPAND_SSSE3
namespace {

// Each byte of the colours (in memory order) is a 16-entry table that one shuffle looks the
// indices up in; the four bytes of each pixel are then interleaved back together.
__attribute__((target("ssse3"))) void expand_ssse3(const std::uint8_t* indices, std::size_t count,
                                                   const std::array<std::uint32_t, 16>& colours,
                                                   std::uint32_t* out) {
  // planes[b][c] holds byte b of colour c: 0x44332211, little-endian in memory, puts 0x11 in
  // planes[0] and 0x44 in planes[3]. The aligned loads below need the alignas.
  alignas(16) std::uint8_t planes[4][16];
  for (int c = 0; c < 16; ++c) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &colours[static_cast<std::size_t>(c)], 4);
    for (int b = 0; b < 4; ++b) planes[b][c] = bytes[b];
  }
  const __m128i p0 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
  const __m128i p1 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
  const __m128i p2 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2]));
  const __m128i p3 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[3]));
  const __m128i low_nibble = _mm_set1_epi8(0x0F);
  std::size_t i = 0;
  // Stops when fewer than sixteen indices remain, so no block reaches past either array: 37 pixels
  // make two blocks and leave 5 for the plain loop.
  for (; i + 16 <= count; i += 16) {
    // The shuffle gives zero for an index byte whose top bit is set; the mask rules that out.
    const __m128i index =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), low_nibble);
    const __m128i b0 = _mm_shuffle_epi8(p0, index);
    const __m128i b1 = _mm_shuffle_epi8(p1, index);
    const __m128i b2 = _mm_shuffle_epi8(p2, index);
    const __m128i b3 = _mm_shuffle_epi8(p3, index);
    // Pairs each pixel's bytes 0 and 1, and its bytes 2 and 3. The 16-bit unpacking below joins
    // the pairs, so pixels 0 to 3 land in the first store and 12 to 15 in the last.
    const __m128i b01_low = _mm_unpacklo_epi8(b0, b1);
    const __m128i b01_high = _mm_unpackhi_epi8(b0, b1);
    const __m128i b23_low = _mm_unpacklo_epi8(b2, b3);
    const __m128i b23_high = _mm_unpackhi_epi8(b2, b3);
    auto* to = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(to + 0, _mm_unpacklo_epi16(b01_low, b23_low));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(b01_low, b23_low));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(b01_high, b23_high));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(b01_high, b23_high));
  }
  detail::expand_indices_plain(indices + i, count - i, colours, out + i);
}

bool has_ssse3() {
#ifdef VL_EXPAND_GLIBC_FEATURES
  // What the C library found at start-up, with no CPUID of our own.
  static const bool yes = CPU_FEATURE_ACTIVE(SSSE3);
#else
  static const bool yes = __builtin_cpu_supports("ssse3");
#endif
  return yes;
}

}  // namespace
#endif

void expand_indices(const std::uint8_t* indices, std::size_t count,
                    const std::array<std::uint32_t, 16>& colours, std::uint32_t* out) {
#ifdef VL_EXPAND_SSSE3
  // Checked at run time, because a processor without SSSE3 would fault on the shuffle.
  if (has_ssse3()) return expand_ssse3(indices, count, colours, out);
#endif
  detail::expand_indices_plain(indices, count, colours, out);
}

}  // namespace vl
