// The window's expansion of the 640 x 480 indexed picture into the texture's 32-bit pixels, row
// by row as the view does it: the plain look-up loop (0) against the one the view uses (1).
#include <benchmark/benchmark.h>

#include <vector>

#include "machines/window/core/picture_expand.h"

namespace {

void expand_picture(benchmark::State& state) {
  constexpr int Width = 640, Height = 480;
  std::vector<std::uint8_t> picture(Width * Height);
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<std::uint8_t>(i * 7 % 16);
  std::array<std::uint32_t, 16> colours{};
  for (std::uint32_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u | i * 0x0F0F0Fu;
  std::vector<std::uint32_t> texture(Width * Height);
  const bool plain = state.range(0) == 0;
  for (auto _ : state) {
    for (int y = 0; y < Height; ++y) {
      const std::uint8_t* row = &picture[static_cast<std::size_t>(y * Width)];
      std::uint32_t* out = &texture[static_cast<std::size_t>(y * Width)];
      if (plain) {
        vl::detail::expand_indices_plain(row, Width, colours, out);
      } else {
        vl::expand_indices(row, Width, colours, out);
      }
    }
    benchmark::DoNotOptimize(texture.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Width * Height * 4);
}
BENCHMARK(expand_picture)->Arg(0)->Arg(1);

}  // namespace
