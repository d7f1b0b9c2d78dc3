#include "services/row_paint.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VL_ROW_PAINT_AVX2 1
// glibc's header is C with _Bool, which clang's C++ does not take (the fuzz build is clang's).
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)) && \
    !defined(__clang__)
#include <sys/platform/x86.h>
#define VL_ROW_PAINT_GLIBC_FEATURES 1
#endif
#endif

namespace vl {

namespace detail {

Painted paint_right_bytes(std::uint8_t* row, int from, int last, std::uint8_t fill,
                          std::uint8_t border) {
  bool changed = false;
  int x = from;
  for (; x <= last && row[x] != border; ++x) {
    changed |= row[x] != fill;
    row[x] = fill;
  }
  return {x - 1, changed};
}

Painted paint_left_bytes(std::uint8_t* row, int from, int first, std::uint8_t fill,
                         std::uint8_t border) {
  bool changed = false;
  int x = from;
  for (; x >= first && row[x] != border; --x) {
    changed |= row[x] != fill;
    row[x] = fill;
  }
  return {x + 1, changed};
}

}  // namespace detail

#ifdef VL_ROW_PAINT_AVX2
namespace {

// A whole-screen fill is one pass over the screen: each aligned block of 32 pixels is read once,
// tested for the border and for pixels that change, and written once, so it runs near the speed
// of memset. Aligned blocks never straddle a cache line and never partly overlap a store just
// made, which would stall the next read.
constexpr int Block = 32;
static_assert(RowPaintAlignment == Block);

// Byte i of `PrefixMasks + Block - n` is 0xFF for i < n and 0 from n on (0 <= n <= 32).
alignas(64) constexpr std::uint8_t PrefixMasks[2 * Block] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr unsigned low_bits(int n) {
  return n >= Block ? ~0u : (1u << n) - 1;
}

std::uint8_t* block_of(std::uint8_t* p) {
  return p - (reinterpret_cast<std::uintptr_t>(p) & (Block - 1));
}

// What painting pixels of one block did: the painted pixels are [begin, end) of the block.
struct BlockPaint {
  int begin;
  int end;
  bool hit;  // stopped at a border
  bool changed;
};

// Paints pixels [lo, hi) of the aligned block at `at`, stopping at the border pixel nearest to hi
// when `leftwards`, nearest to lo otherwise.
__attribute__((target("avx2"))) BlockPaint paint_in_block(std::uint8_t* at, int lo, int hi,
                                                          bool leftwards, __m256i borders,
                                                          __m256i fills) {
  auto* block = reinterpret_cast<__m256i*>(at);
  const __m256i pixels = _mm256_load_si256(block);
  const unsigned range = low_bits(hi) & ~low_bits(lo);
  const unsigned hits =
      static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(pixels, borders))) & range;
  int begin = lo;
  int end = hi;
  if (hits != 0) {
    if (leftwards)
      begin = Block - __builtin_clz(hits);
    else
      end = __builtin_ctz(hits);
  }
  const unsigned painted = low_bits(end) & ~low_bits(begin);
  const unsigned differ =
      ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(pixels, fills)));
  const __m256i mask = _mm256_andnot_si256(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(PrefixMasks + Block - begin)),
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(PrefixMasks + Block - end)));
  _mm256_store_si256(block, _mm256_blendv_epi8(pixels, fills, mask));
  return {begin, end, hits != 0, (differ & painted) != 0};
}

__attribute__((target("avx2"))) Painted paint_right_avx2(std::uint8_t* row, int from, int last,
                                                         std::uint8_t fill, std::uint8_t border) {
  if (last < from) return {from - 1, false};
  const __m256i borders = _mm256_set1_epi8(static_cast<char>(border));
  const __m256i fills = _mm256_set1_epi8(static_cast<char>(fill));
  std::uint8_t* const end = row + last + 1;
  std::uint8_t* at = block_of(row + from);
  int lo = static_cast<int>(row + from - at);
  bool changed = false;
  for (;;) {
    if (lo == 0) {  // whole blocks, two at a time while no border shows
      __m256i differences = _mm256_setzero_si256();
      for (std::ptrdiff_t pairs = (end - at) / (2 * Block); pairs > 0; --pairs) {
        auto* pair = reinterpret_cast<__m256i*>(at);
        const __m256i a = _mm256_load_si256(pair);
        const __m256i b = _mm256_load_si256(pair + 1);
        const __m256i hits =
            _mm256_or_si256(_mm256_cmpeq_epi8(a, borders), _mm256_cmpeq_epi8(b, borders));
        if (!_mm256_testz_si256(hits, hits)) break;
        differences = _mm256_or_si256(
            differences, _mm256_or_si256(_mm256_xor_si256(a, fills), _mm256_xor_si256(b, fills)));
        _mm256_store_si256(pair, fills);
        _mm256_store_si256(pair + 1, fills);
        at += 2 * Block;
      }
      changed = changed || !_mm256_testz_si256(differences, differences);
      if (at == end) return {last, changed};
    }
    const int hi = static_cast<int>(std::min<std::ptrdiff_t>(Block, end - at));
    const BlockPaint done = paint_in_block(at, lo, hi, false, borders, fills);
    changed = changed || done.changed;
    if (done.hit || hi < Block || at + Block == end) {
      return {static_cast<int>(at - row) + done.end - 1, changed};
    }
    at += Block;
    lo = 0;
  }
}

__attribute__((target("avx2"))) Painted paint_left_avx2(std::uint8_t* row, int from, int first,
                                                        std::uint8_t fill, std::uint8_t border) {
  if (from < first) return {from + 1, false};
  const __m256i borders = _mm256_set1_epi8(static_cast<char>(border));
  const __m256i fills = _mm256_set1_epi8(static_cast<char>(fill));
  std::uint8_t* const begin = row + first;
  std::uint8_t* at = block_of(row + from);
  int hi = static_cast<int>(row + from - at) + 1;
  bool changed = false;
  for (;;) {
    const int lo = static_cast<int>(std::max<std::ptrdiff_t>(0, begin - at));
    const BlockPaint done = paint_in_block(at, lo, hi, true, borders, fills);
    changed = changed || done.changed;
    if (done.hit || lo > 0 || at == begin)
      return {static_cast<int>(at - row) + done.begin, changed};
    at -= Block;
    hi = Block;
  }
}

bool has_avx2() {
#ifdef VL_ROW_PAINT_GLIBC_FEATURES
  // What the C library found at start-up: __builtin_cpu_supports would link libgcc's own probe,
  // which runs its CPUID queries at every start (under a hypervisor each one traps, 0.07 ms).
  static const bool yes = CPU_FEATURE_ACTIVE(AVX2);
#else
  static const bool yes = __builtin_cpu_supports("avx2");
#endif
  return yes;
}

}  // namespace
#endif

Painted paint_right(std::uint8_t* row, int from, int last, std::uint8_t fill, std::uint8_t border) {
#ifdef VL_ROW_PAINT_AVX2
  if (has_avx2()) return paint_right_avx2(row, from, last, fill, border);
#endif
  return detail::paint_right_bytes(row, from, last, fill, border);
}

Painted paint_left(std::uint8_t* row, int from, int first, std::uint8_t fill, std::uint8_t border) {
#ifdef VL_ROW_PAINT_AVX2
  if (has_avx2()) return paint_left_avx2(row, from, first, fill, border);
#endif
  return detail::paint_left_bytes(row, from, first, fill, border);
}

}  // namespace vl
