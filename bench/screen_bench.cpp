// Drawing on the 640 x 480 screen, each whole-screen operation next to the memory operation that
// moves the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "tests/support/world.h"

namespace vl {
namespace {

constexpr std::int64_t ScreenBytes = std::int64_t{ScreenWidth} * ScreenHeight;
constexpr int RowHeight = 16;  // pixel rows in a text row
// scroll_view moves pixel rows 16..463 up by one text row; the last text row stays.
constexpr std::int64_t ViewBytes = std::int64_t{ScreenWidth} * RowHeight * (TextRows - 2);
// Runs of each benchmark that is compared with a memory operation (the ratio takes the medians).
constexpr int Repeats = 5;

// An empty graphics screen on a fresh headless machine (on the heap: the frame is 300 KB).
std::unique_ptr<test::World> graphics_world() {
  auto w = std::make_unique<test::World>();
  w->s.screen.enter_graphics_mode();
  return w;
}

void memset_screen(benchmark::State& state) {
  auto frame = std::make_unique<Frame>();
  std::uint8_t colour = 1;
  for (auto _ : state) {
    std::memset(frame->pixels.data(), colour, frame->pixels.size());
    colour ^= 3;
    benchmark::DoNotOptimize(frame->pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(memset_screen)->Repetitions(Repeats);

void fill_box_screen(benchmark::State& state) {
  auto w = graphics_world();
  int colour = 1;
  for (auto _ : state) {
    w->s.screen.fill_box(0, 0, ScreenWidth - 1, ScreenHeight - 1, colour);
    colour ^= 3;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(fill_box_screen)->Repetitions(Repeats);

// Filling the whole screen from its middle, bounded by colour 15 that is nowhere on it. The fill
// colour alternates so that every run repaints every pixel.
void flood_fill_screen(benchmark::State& state) {
  auto w = graphics_world();
  int colour = 1;
  for (auto _ : state) {
    w->s.screen.flood_fill(ScreenWidth / 2, ScreenHeight / 2, colour, 15);
    colour ^= 3;
    benchmark::ClobberMemory();
  }
  const auto& pixels = w->s.screen.frame().pixels;
  if (std::count(pixels.begin(), pixels.end(), pixels[0]) != ScreenBytes)
    state.SkipWithError("the fill did not cover the screen");
  state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(flood_fill_screen)->Repetitions(Repeats);

// The game's kind of fill: the inside of a circle's outline (the stone is radius 8), whose rows
// hold the border and are read. The fill colour alternates so that every run repaints the disc.
void flood_fill_disc(benchmark::State& state) {
  auto w = graphics_world();
  w->s.screen.draw_circle(ScreenWidth / 2, ScreenHeight / 2, static_cast<float>(state.range(0)),
                          15);
  int colour = 1;
  for (auto _ : state) {
    w->s.screen.flood_fill(ScreenWidth / 2, ScreenHeight / 2, colour, 15);
    colour ^= 3;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(flood_fill_disc)->Arg(8)->Arg(226)->Repetitions(Repeats);

// The whole screen around a circle's outline of radius 100: whole rows above and below it, rows
// split in two beside it.
void flood_fill_around_disc(benchmark::State& state) {
  auto w = graphics_world();
  w->s.screen.draw_circle(ScreenWidth / 2, ScreenHeight / 2, 100.0f, 15);
  int colour = 1;
  for (auto _ : state) {
    w->s.screen.flood_fill(10, 10, colour, 15);
    colour ^= 3;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(flood_fill_around_disc)->Repetitions(Repeats);

void memmove_view(benchmark::State& state) {
  auto frame = std::make_unique<Frame>();
  std::uint8_t* pixels = frame->pixels.data();
  for (auto _ : state) {
    std::memmove(pixels, pixels + ScreenWidth * RowHeight, static_cast<std::size_t>(ViewBytes));
    benchmark::DoNotOptimize(pixels);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * ViewBytes);
}
BENCHMARK(memmove_view)->Repetitions(Repeats);

void scroll_view(benchmark::State& state) {
  auto w = graphics_world();
  for (auto _ : state) {
    w->s.text.scroll_view();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * ViewBytes);
}
BENCHMARK(scroll_view)->Repetitions(Repeats);

// The largest circle that fits the screen, around its middle; items are the pixels it sets.
void draw_circle(benchmark::State& state) {
  auto w = graphics_world();
  for (auto _ : state) {
    w->s.screen.draw_circle(ScreenWidth / 2, ScreenHeight / 2, 226.0f, 15);
    benchmark::ClobberMemory();
  }
  const auto& pixels = w->s.screen.frame().pixels;
  const auto drawn = std::count(pixels.begin(), pixels.end(), 15);
  state.SetItemsProcessed(state.iterations() * drawn);
  state.counters["pixels"] = static_cast<double>(drawn);
}
BENCHMARK(draw_circle);

// A full row of text at the top of the screen (no scrolling); items are characters.
void print_line(benchmark::State& state) {
  auto w = graphics_world();
  const std::string line(TextColumns, 'W');
  for (auto _ : state) {
    w->s.text.move_cursor(1, 1);
    w->s.text.print_line(line);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * TextColumns);
}
BENCHMARK(print_line);

}  // namespace
}  // namespace vl
