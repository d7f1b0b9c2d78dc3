#include "services/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/font.h"
#include "services/flood_fill.h"
#include "services/round_half_even.h"
#include "services/screen_detail.h"

namespace vl {
namespace {

static_assert(GlyphWidth == sizeof(std::uint64_t));

constexpr std::uint64_t OnEveryByte = 0x0101010101010101;

// A glyph row's 8 pixels, leftmost (bit 0x80) first in memory, as 0xFF where the bit is set:
// a row is drawn with one AND and one store instead of a test for each pixel.
constexpr std::array<std::uint64_t, 256> GlyphRowMasks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::array<std::uint8_t, GlyphWidth> pixels{};
    for (int x = 0; x < GlyphWidth; ++x) pixels[x] = (bits & (0x80u >> x)) ? 0xFF : 0;
    masks[bits] = std::bit_cast<std::uint64_t>(pixels);
  }
  return masks;
}();

constexpr std::array<Rgb6, 16> StandardPalette{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::uint8_t BlankCell = 0x20;
constexpr std::int16_t Int16Min = -32768;
constexpr std::int16_t Int16Max = 32767;

// Nearest integer of num / den (den != 0), halves away from zero.
std::int64_t divide_round_away(std::int64_t num, std::int64_t den) {
  bool negative = (num < 0) != (den < 0);
  std::int64_t a = num < 0 ? -num : num;
  std::int64_t b = den < 0 ? -den : den;
  std::int64_t q = (2 * a + b) / (2 * b);
  return negative ? -q : q;
}

std::uint8_t* row_of(Frame& frame, int y) {
  return frame.pixels.data() + static_cast<std::size_t>(y) * ScreenWidth;
}

// --- line clipping ---

enum OutFlag : unsigned { Left = 1, Right = 2, Above = 4, Below = 8 };

unsigned out_flags(const ClipRect& c, std::int64_t x, std::int64_t y) {
  unsigned flags = 0;
  if (x < c.xmin) flags |= Left;
  if (x > c.xmax) flags |= Right;
  if (y < c.ymin) flags |= Above;
  if (y > c.ymax) flags |= Below;
  return flags;
}

struct LineEnds {
  std::int64_t x1, y1, x2, y2;
};

// Moves outside ends onto the clip edges one edge at a time. False when the line lies wholly
// outside. Each move brings the flagged coordinate strictly closer to the other end, so it ends.
bool clip_line(const ClipRect& c, LineEnds& e) {
  for (;;) {
    unsigned f1 = out_flags(c, e.x1, e.y1);
    unsigned f2 = out_flags(c, e.x2, e.y2);
    if ((f1 | f2) == 0) return true;
    if ((f1 & f2) != 0) return false;
    bool first = f1 != 0;
    std::int64_t& x = first ? e.x1 : e.x2;
    std::int64_t& y = first ? e.y1 : e.y2;
    std::int64_t xo = first ? e.x2 : e.x1;
    std::int64_t yo = first ? e.y2 : e.y1;
    unsigned flags = first ? f1 : f2;
    if ((flags & (Left | Right)) != 0) {
      std::int64_t edge = (flags & Left) != 0 ? c.xmin : c.xmax;
      y += divide_round_away((yo - y) * (edge - x), xo - x);
      x = edge;
    } else {
      std::int64_t edge = (flags & Above) != 0 ? c.ymin : c.ymax;
      x += divide_round_away((xo - x) * (edge - y), yo - y);
      y = edge;
    }
  }
}

}  // namespace

std::int16_t to_pixel(float value) {
  if (std::isnan(value)) return 0;
  double rounded = round_half_even(static_cast<double>(value));
  return static_cast<std::int16_t>(std::clamp<double>(rounded, Int16Min, Int16Max));
}

std::int16_t Coord::pixel() const {
  if (!whole_) return to_pixel(value_);
  return static_cast<std::int16_t>(std::clamp<int>(int_, Int16Min, Int16Max));
}

Screen::Screen(Runtime& runtime, Machine& machine) : runtime_(runtime), machine_(machine) {
  runtime_.add_end_action(EndStage::display, [this] {
    if (!graphics_on_) return;
    graphics_on_ = false;
    machine_.restore_display();
  });
}

void Screen::require_mode() {
  if (!graphics_on_) runtime_.raise_error(IllegalFunctionCall);
}

std::uint8_t Screen::resolve_colour(int colour) const {
  if (colour == -1) return static_cast<std::uint8_t>(foreground_colour_);
  if (colour >= 0 && colour <= 15) return static_cast<std::uint8_t>(colour);
  // Other values: the low byte of the 16-bit form, limited to the top colour.
  unsigned low = static_cast<std::uint16_t>(colour) & 0xFFu;
  return static_cast<std::uint8_t>(std::min(low, 15u));
}

void Screen::paint_row_colours(int y, int left, int right, std::uint8_t colour) {
  if (left == 0 && right == ScreenWidth - 1)
    row_colours_.only(y, colour);
  else
    row_colours_.add(y, colour);
}

void Screen::plot_clipped(int x, int y, std::uint8_t colour) {
  if (inside_clip(x, y)) {
    frame_.at(x, y) = colour;
    row_colours_.add(y, colour);
  }
}

void Screen::enter_graphics_mode() {
  if (graphics_on_) return;
  if (!machine_.enter_display()) runtime_.raise_error(IllegalFunctionCall);
  graphics_on_ = true;
  clear_pixels();
  frame_.palette = StandardPalette;
  frame_.text.fill(BlankCell);
  foreground_colour_ = 15;
  text_cursor_ = TextCursor{};
  clip_ = ClipRect{};
  graphics_cursor_ = clip_centre();
  present();
}

void detail::load_picture(Screen& screen, const Frame& picture) {
  screen.require_mode();
  screen.frame_ = picture;
  screen.row_colours_.reset(RowColours::AnyColour);
  screen.present();
}

void detail::set_fill_queue_limit(Screen& screen, std::size_t entries) {
  screen.fill_queue_limit_ = entries;
}

void Screen::set_colour(int colour) {
  if (colour < 0 || colour > 15) runtime_.raise_error(IllegalFunctionCall);
  foreground_colour_ = colour;
}

void Screen::clear_pixels() {
  // A picture still blank (the mode's clear, then the game's own) is not filled again.
  if (row_colours_.only_colour(0)) return;
  frame_.pixels.fill(0);
  row_colours_.reset(0);
}

void Screen::clear_screen() {
  if (clip_.xmin == 0 && clip_.ymin == 0 && clip_.xmax == ScreenWidth - 1 &&
      clip_.ymax == ScreenHeight - 1) {
    // The whole screen, as the game clears it: one fill rather than a row at a time.
    clear_pixels();
  } else {
    for (int y = clip_.ymin; y <= clip_.ymax; ++y) {
      std::uint8_t* row = row_of(frame_, y);
      std::memset(row + clip_.xmin, 0, static_cast<std::size_t>(clip_.xmax - clip_.xmin + 1));
      paint_row_colours(y, clip_.xmin, clip_.xmax, 0);
    }
  }
  frame_.text.fill(BlankCell);
  text_cursor_ = TextCursor{};
  graphics_cursor_ = clip_centre();
  // Before the mode there is no picture to show yet; the record is still reset.
  if (graphics_on_) present();
}

namespace {

// Every point of the circle of radius r by the midpoint rule, as offsets from its centre: the
// eight reflections of each step in turn.
template <typename Plot>
void circle_points(int r, Plot plot) {
  int px = 0;
  int py = r;
  int d = 1 - r;
  for (;;) {
    plot(px, py);
    plot(-px, py);
    plot(px, -py);
    plot(-px, -py);
    plot(py, px);
    plot(-py, px);
    plot(py, -px);
    plot(-py, -px);
    if (px >= py) break;
    if (d >= 0) {
      d += 2 * (px - py) + 5;
      --py;
    } else {
      d += 2 * px + 3;
    }
    ++px;
  }
}

}  // namespace

void Screen::draw_circle(Coord x, Coord y, float radius, int colour) {
  require_mode();
  int cx = x.pixel();
  int cy = y.pixel();
  graphics_cursor_ = {cx, cy};
  if (std::signbit(radius) && !std::isnan(radius)) runtime_.raise_error(IllegalFunctionCall);
  if (!(radius < 32767.5f)) runtime_.raise_error(Overflow);  // also NaN
  int r = to_pixel(radius);
  if (colour < -1) runtime_.raise_error(IllegalFunctionCall);
  std::uint8_t c = resolve_colour(colour);

  // The eight reflections are clipped one by one, unless the whole circle lies inside the clip
  // (the title's circles and the stones do).
  if (inside_clip(cx - r, cy - r) && inside_clip(cx + r, cy + r)) {
    row_colours_.add(cy - r, cy + r, c);
    std::uint8_t* const centre = &frame_.at(cx, cy);
    circle_points(r, [=](int dx, int dy) { centre[dy * ScreenWidth + dx] = c; });
  } else {
    circle_points(r, [&](int dx, int dy) { plot_clipped(cx + dx, cy + dy, c); });
  }
  present();
}

void Screen::draw_line(Coord x1, Coord y1, Coord x2, Coord y2, int colour) {
  require_mode();
  LineEnds e{x1.pixel(), y1.pixel(), x2.pixel(), y2.pixel()};
  graphics_cursor_ = {static_cast<int>(e.x2), static_cast<int>(e.y2)};
  std::uint8_t c = resolve_colour(colour);
  if (clip_line(clip_, e)) {
    if (e.x2 < e.x1) {
      std::swap(e.x1, e.x2);
      std::swap(e.y1, e.y2);
    }
    // Both ends lie inside the clip now, and so does every pixel between them.
    std::int64_t dx = e.x2 - e.x1;
    std::int64_t dy = e.y2 - e.y1;
    std::int64_t s = dy < 0 ? -1 : 1;
    std::int64_t ady = dy < 0 ? -dy : dy;
    const bool x_major = dx > ady;
    const std::int64_t major = x_major ? dx : ady;
    const std::int64_t minor = x_major ? ady : dx;
    row_colours_.add(std::min(e.y1, e.y2), std::max(e.y1, e.y2), c);
    // Step k moves the minor coordinate by floor(k * minor / major + 3/4), in integers:
    // floor((4 k minor + 3 major) / (4 major)), kept as a quotient and a remainder. The
    // numerator grows by at most the divisor a step (minor <= major), so no division is needed,
    // and the minor coordinate moves by one at most: the pixel's index steps along.
    const std::int64_t divisor = 4 * major;
    std::int64_t rest = 3 * major;
    const std::int64_t row_step = s * ScreenWidth;
    const std::int64_t major_step = x_major ? 1 : row_step;
    const std::int64_t minor_step = x_major ? row_step : 1;
    std::int64_t at = std::int64_t{e.y1} * ScreenWidth + e.x1;
    for (std::int64_t k = 0; k <= major; ++k, at += major_step) {
      frame_.pixels[static_cast<std::size_t>(at)] = c;
      rest += 4 * minor;
      if (rest >= divisor) {
        rest -= divisor;
        at += minor_step;
      }
    }
  }
  present();
}

void Screen::fill_box(Coord x1, Coord y1, Coord x2, Coord y2, int colour) {
  require_mode();
  int ax = x1.pixel();
  int ay = y1.pixel();
  int bx = x2.pixel();
  int by = y2.pixel();
  graphics_cursor_ = {bx, by};
  std::uint8_t c = resolve_colour(colour);
  int left = std::max(std::min(ax, bx), clip_.xmin);
  int right = std::min(std::max(ax, bx), clip_.xmax);
  int top = std::max(std::min(ay, by), clip_.ymin);
  int bottom = std::min(std::max(ay, by), clip_.ymax);
  if (left <= right) {
    auto width = static_cast<std::size_t>(right - left + 1);
    for (int y = top; y <= bottom; ++y) {
      std::memset(row_of(frame_, y) + left, c, width);
      paint_row_colours(y, left, right, c);
    }
  }
  present();
}

namespace {

std::uint8_t* cell_pixels(Frame& frame, int row, int column) {
  return &frame.pixels[static_cast<std::size_t>(GlyphHeight * (row - 1) * ScreenWidth +
                                                GlyphWidth * (column - 1))];
}

void draw_cell(std::uint8_t* cell, std::uint8_t byte, std::uint64_t ink) {
  const std::uint8_t* const shape = glyph(byte);
  for (int y = 0; y < GlyphHeight; ++y) {
    const std::uint64_t pixels = GlyphRowMasks[shape[y]] & ink;
    std::memcpy(cell + static_cast<std::size_t>(y * ScreenWidth), &pixels, sizeof pixels);
  }
}

}  // namespace

void Screen::draw_glyph(int row, int column, std::uint8_t byte, int colour) {
  draw_glyphs(row, column, std::string_view(reinterpret_cast<const char*>(&byte), 1), colour);
}

void Screen::draw_glyphs(int row, int column, std::string_view bytes, int colour) {
  if (bytes.empty()) return;
  std::memcpy(&frame_.text[static_cast<std::size_t>((row - 1) * TextColumns + (column - 1))],
              bytes.data(), bytes.size());
  row_colours_.add_cell_rows(GlyphHeight * (row - 1),
                             RowColours::bit(0) | RowColours::bit(static_cast<unsigned>(colour)));
  const std::uint64_t ink = static_cast<std::uint8_t>(colour) * OnEveryByte;
  std::uint8_t* cell = cell_pixels(frame_, row, column);
  for (const char byte : bytes) {
    draw_cell(cell, static_cast<std::uint8_t>(byte), ink);
    cell += GlyphWidth;
  }
}

void Screen::xor_cell(int row, int column, const std::uint8_t* shape, int colour) {
  const std::uint64_t ink = static_cast<std::uint8_t>(colour) * OnEveryByte;
  const int y0 = GlyphHeight * (row - 1);
  std::uint8_t* const cell =
      &frame_.pixels[static_cast<std::size_t>(y0 * ScreenWidth + GlyphWidth * (column - 1))];
  row_colours_.add_cell_rows(y0, RowColours::Any);
  for (int y = 0; y < GlyphHeight; ++y) {
    std::uint8_t* const line = cell + static_cast<std::size_t>(y * ScreenWidth);
    std::uint64_t pixels;
    std::memcpy(&pixels, line, sizeof pixels);
    pixels ^= GlyphRowMasks[shape[y]] & ink;
    std::memcpy(line, &pixels, sizeof pixels);
  }
}

void Screen::scroll_text_up(int last_row) {
  // Row by row, each copy to the row above: with AddressSanitizer memmove is a loop of single
  // bytes, memcpy is the C library's.
  std::uint8_t* pixels = frame_.pixels.data();
  const std::size_t row_bytes = static_cast<std::size_t>(ScreenWidth) * GlyphHeight;
  const auto moved = static_cast<std::size_t>(last_row - 1);
  for (std::size_t row = 0; row < moved; ++row)
    std::memcpy(pixels + row_bytes * row, pixels + row_bytes * (row + 1), row_bytes);
  std::memset(pixels + row_bytes * moved, 0, row_bytes);
  row_colours_.move_up(GlyphHeight, GlyphHeight * last_row, 0);

  std::uint8_t* text = frame_.text.data();
  for (std::size_t row = 0; row < moved; ++row)
    std::memcpy(text + TextColumns * row, text + TextColumns * (row + 1), TextColumns);
  std::memset(text + TextColumns * moved, BlankCell, TextColumns);
}

void Screen::flood_fill(Coord x, Coord y, int fill_colour, int border_colour) {
  require_mode();
  int px = x.pixel();
  int py = y.pixel();
  graphics_cursor_ = {px, py};
  std::uint8_t fill = resolve_colour(fill_colour);
  std::uint8_t border = border_colour == -1 ? fill : resolve_colour(border_colour);
  bool done = true;
  if (inside_clip(px, py) && frame_.at(px, py) != border) {
    done = fill_area(frame_, row_colours_, clip_, px, py, fill, border, fill_queue_limit_);
  }
  present();  // what was filled before the queue ran out stays on the screen
  if (!done) runtime_.raise_error(OutOfMemory);
}

}  // namespace vl
