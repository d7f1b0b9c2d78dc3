// The flood fill working rounds of its queue at once against the walk one entry at a time: the
// same pixels, the same row colours and the same success or failure, over scenes of bars with
// holes, boxes, circles and rows already in the fill colour, in clips of several shapes and with
// queues small enough to run out.
#include "services/flood_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "services/flood_fill_detail.h"
#include "tests/support/reference_fill.h"

namespace vl {
namespace {

using Rng = std::mt19937;

int between(Rng& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

void plot(Frame& f, int x, int y, std::uint8_t c) {
  if (x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight) f.at(x, y) = c;
}

void stretch(Frame& f, int y, int x0, int x1, std::uint8_t c) {
  for (int x = x0; x <= x1; ++x) plot(f, x, y, c);
}

// A line across the screen with a few holes, which the fill passes through and turns back from.
void bar_with_holes(Frame& f, Rng& rng, std::uint8_t c) {
  const int y = between(rng, 0, ScreenHeight - 1);
  stretch(f, y, 0, ScreenWidth - 1, c);
  for (int holes = between(rng, 1, 3); holes > 0; --holes) {
    const int x = between(rng, 0, ScreenWidth - 1);
    stretch(f, y, x, x + between(rng, 0, 40), 0);
  }
}

void box(Frame& f, Rng& rng, std::uint8_t c) {
  const int x0 = between(rng, -20, ScreenWidth - 1), y0 = between(rng, -20, ScreenHeight - 1);
  const int x1 = x0 + between(rng, 0, 200), y1 = y0 + between(rng, 0, 150);
  const bool filled = between(rng, 0, 1) == 0;
  for (int y = y0; y <= y1; ++y) {
    if (filled || y == y0 || y == y1) {
      stretch(f, y, x0, x1, c);
    } else {
      plot(f, x0, y, c);
      plot(f, x1, y, c);
    }
  }
}

// An 8-connected outline, which no 4-connected fill crosses.
void circle(Frame& f, Rng& rng, std::uint8_t c) {
  const int cx = between(rng, 0, ScreenWidth - 1), cy = between(rng, 0, ScreenHeight - 1);
  const int r = between(rng, 3, 220);
  for (int a = 0, b = r, d = 1 - r; a <= b; ++a) {
    for (int sx : {-1, 1}) {
      for (int sy : {-1, 1}) {
        plot(f, cx + sx * a, cy + sy * b, c);
        plot(f, cx + sx * b, cy + sy * a, c);
      }
    }
    if (d < 0) {
      d += 2 * a + 3;
    } else {
      d += 2 * (a - b) + 5;
      --b;
    }
  }
}

// Whole rows of the fill colour (which stop the fill without being read) and stretches of it.
void fill_colour_in_the_way(Frame& f, Rng& rng, std::uint8_t fill) {
  const int y = between(rng, 0, ScreenHeight - 1);
  if (between(rng, 0, 1) == 0) {
    stretch(f, y, 0, ScreenWidth - 1, fill);
  } else {
    const int x = between(rng, 0, ScreenWidth - 1);
    stretch(f, y, x, x + between(rng, 0, 300), fill);
  }
}

struct Colours {
  std::uint8_t fill, border, other;
};

struct Scene {
  const char* name;
  std::function<void(Frame&, Rng&, const Colours&)> draw;
};

const Scene Scenes[] = {
    {"empty screen", [](Frame&, Rng&, const Colours&) {}},
    {"bars with holes",
     [](Frame& f, Rng& rng, const Colours& c) {
       for (int n = between(rng, 3, 15); n > 0; --n) bar_with_holes(f, rng, c.border);
     }},
    {"boxes",
     [](Frame& f, Rng& rng, const Colours& c) {
       for (int n = between(rng, 5, 25); n > 0; --n) box(f, rng, n % 4 ? c.border : c.other);
     }},
    {"circles",
     [](Frame& f, Rng& rng, const Colours& c) {
       for (int n = between(rng, 2, 10); n > 0; --n) circle(f, rng, c.border);
     }},
    {"rows partly in the fill colour",
     [](Frame& f, Rng& rng, const Colours& c) {
       for (int n = between(rng, 2, 20); n > 0; --n) fill_colour_in_the_way(f, rng, c.fill);
       for (int n = between(rng, 0, 6); n > 0; --n) bar_with_holes(f, rng, c.border);
     }},
    {"everything and scattered pixels",
     [](Frame& f, Rng& rng, const Colours& c) {
       for (int n = between(rng, 1, 8); n > 0; --n) {
         bar_with_holes(f, rng, c.border);
         box(f, rng, c.other);
         circle(f, rng, c.border);
         fill_colour_in_the_way(f, rng, c.fill);
       }
       for (int n = between(rng, 0, 3000); n > 0; --n) {
         plot(f, between(rng, 0, ScreenWidth - 1), between(rng, 0, ScreenHeight - 1),
              n % 2 ? c.border : c.other);
       }
     }},
};

const ClipRect Clips[] = {
    {},                               // the whole screen
    {100, 50, 539, 429},              // inside it
    {0, 100, ScreenWidth - 1, 300},   // whole rows, not all of them
    {0, 0, 300, ScreenHeight - 1},    // every row, part of each
    {0, 200, ScreenWidth - 1, 200},   // one row
    {320, 0, 320, ScreenHeight - 1},  // one column
    {ScreenWidth - 1, ScreenHeight - 1, ScreenWidth - 1, ScreenHeight - 1},  // one pixel
};

constexpr std::size_t RoomEnough = std::size_t{1} << 24;
const std::size_t QueueLimits[] = {RoomEnough, 2, 3, 5, 9, 17};

// The colours each row holds, exactly; with `loose`, some rows may hold any colour as far as the
// table knows (rows the fill must read).
RowColours colours_of(const Frame& f, Rng* loose) {
  RowColours colours;
  for (int y = 0; y < ScreenHeight; ++y) {
    const std::uint8_t* row = f.pixels.data() + static_cast<std::size_t>(y) * ScreenWidth;
    unsigned held = 0;  // the scenes' colours are 0 to 15
    for (int x = 0; x < ScreenWidth; ++x) held |= 1u << row[x];
    colours.only(y, row[0]);
    for (unsigned c = 0; c < 16; ++c)
      if (held & (1u << c)) colours.add(y, c);
    if (loose != nullptr && between(*loose, 0, 9) == 0) colours.add(y, RowColours::AnyColour);
  }
  return colours;
}

struct Outcome {
  std::unique_ptr<Frame> frame;
  RowColours colours;
  bool done;
};

Outcome filled(const Frame& scene, const RowColours& colours, const ClipRect& clip, int x, int y,
               const Colours& c, std::size_t queue_limit, int rounds_at_once) {
  Outcome out{std::make_unique<Frame>(scene), colours, false};
  // 0: fill_area itself, as the screen calls it.
  out.done = rounds_at_once == 0
                 ? fill_area(*out.frame, out.colours, clip, x, y, c.fill, c.border, queue_limit)
                 : detail::fill_area_in_rounds(*out.frame, out.colours, clip, x, y, c.fill,
                                               c.border, queue_limit, rounds_at_once);
  return out;
}

TEST(FloodFill, RoundsAtOnceGiveWhatTheWalkOneEntryAtATimeGives) {
  Rng rng(12);
  auto scene = std::make_unique<Frame>();
  for (const Scene& s : Scenes) {
    for (const ClipRect& clip : Clips) {
      for (int seed = 0; seed < 3; ++seed) {
        const std::uint8_t fill = static_cast<std::uint8_t>(between(rng, 0, 15));
        const Colours c{
            fill, between(rng, 0, 2) == 0 ? fill : static_cast<std::uint8_t>(between(rng, 0, 15)),
            static_cast<std::uint8_t>(between(rng, 0, 15))};
        scene->pixels.fill(0);
        s.draw(*scene, rng, c);
        const RowColours colours = colours_of(*scene, seed == 1 ? &rng : nullptr);
        int x = 0, y = 0;
        bool found = false;
        for (int tries = 0; tries < 1000 && !found; ++tries) {
          x = between(rng, clip.xmin, clip.xmax);
          y = between(rng, clip.ymin, clip.ymax);
          found = scene->at(x, y) != c.border;
        }
        if (!found) continue;
        // Where no pixel has the fill colour to stop it, the fill covers the 4-connected area.
        const bool no_fill_colour =
            c.fill == c.border ||
            std::memchr(scene->pixels.data(), c.fill, scene->pixels.size()) == nullptr;

        for (const std::size_t limit : QueueLimits) {
          SCOPED_TRACE(::testing::Message()
                       << s.name << ", clip " << clip.xmin << "," << clip.ymin << "-" << clip.xmax
                       << "," << clip.ymax << ", queue " << limit << ", seed " << seed << ", from "
                       << x << "," << y << ", fill " << int{c.fill} << ", border "
                       << int{c.border});
          const Outcome walk = filled(*scene, colours, clip, x, y, c, limit, 1);
          if (limit == RoomEnough) {
            // The table still has every colour each row holds.
            const RowColours held = colours_of(*walk.frame, nullptr);
            for (int row = 0; row < ScreenHeight; ++row)
              ASSERT_EQ(held[row] & ~walk.colours[row], 0) << "row " << row;
            if (no_fill_colour && seed == 0) {
              auto expected = std::make_unique<Frame>(*scene);
              test::reference_fill(expected->pixels, x, y, c.fill, c.border, clip);
              ASSERT_TRUE(walk.done);
              ASSERT_TRUE(walk.frame->pixels == expected->pixels);
            }
          }
          for (const int rounds : {0, 2, 3, 7, ScreenHeight}) {
            SCOPED_TRACE(::testing::Message() << rounds << " rounds at once");
            const Outcome got = filled(*scene, colours, clip, x, y, c, limit, rounds);
            ASSERT_EQ(got.done, walk.done);
            ASSERT_TRUE(got.frame->pixels == walk.frame->pixels);
            for (int row = 0; row < ScreenHeight; ++row)
              ASSERT_EQ(got.colours[row], walk.colours[row]) << "row " << row;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vl
