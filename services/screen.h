// The 640 x 480 16-colour graphics screen: the screen record and its drawing operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/machine.h"
#include "services/row_colours.h"
#include "services/runtime.h"

namespace vl {

// A coordinate as the game passes it: a single-precision value, or a 16-bit whole number that is
// taken unchanged.
class Coord {
 public:
  Coord(float value) : value_(value), whole_(false) {}  // NOLINT: implicit on purpose
  Coord(int value) : value_(static_cast<float>(value)), whole_(true), int_(value) {}  // NOLINT
  std::int16_t pixel() const;

 private:
  float value_;
  bool whole_;
  int int_ = 0;
};

// Nearest integer, halves to the even neighbour (306.5 -> 306, 307.5 -> 308), saturated to the
// 16-bit range.
std::int16_t to_pixel(float value);

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct ClipRect {
  int xmin = 0, ymin = 0, xmax = ScreenWidth - 1, ymax = ScreenHeight - 1;
};

// The text cursor lives in the screen record: entering the mode and clearing the screen put it
// at (1, 1). Column 81 means a pending wrap.
struct TextCursor {
  int row = 1;
  int column = 1;
  friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

class Screen;
namespace detail {  // services/screen_detail.h
void load_picture(Screen& screen, const Frame& picture);
void set_fill_queue_limit(Screen& screen, std::size_t entries);
}  // namespace detail

class Screen {
 public:
  Screen(Runtime& runtime, Machine& machine);
  // The display end action holds a pointer to this screen.
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void enter_graphics_mode();
  void set_colour(int colour);
  void clear_screen();
  void draw_circle(Coord x, Coord y, float radius, int colour);
  void draw_line(Coord x1, Coord y1, Coord x2, Coord y2, int colour = -1);
  void fill_box(Coord x1, Coord y1, Coord x2, Coord y2, int colour);
  void flood_fill(Coord x, Coord y, int fill_colour, int border_colour = -1);

  bool in_graphics_mode() const { return graphics_on_; }
  int foreground_colour() const { return foreground_colour_; }
  Point graphics_cursor() const { return graphics_cursor_; }
  const ClipRect& clip_rect() const { return clip_; }

  const Frame& frame() const { return frame_; }
  // Shows the frame as it is now.
  void present() { machine_.present(frame_); }

  // The text cells, for the text service and the line editor: the frame's pixels and its
  // record of characters change only through these. Rows and columns count from 1.
  // Draws the glyph of `byte` opaque in `colour` into the cell and records the byte.
  void draw_glyph(int row, int column, std::uint8_t byte, int colour);
  // The same for each byte of `bytes` in the cells from `column` on, all in the row.
  void draw_glyphs(int row, int column, std::string_view bytes, int colour);
  // Exclusive-or of `colour` into the cell's pixels that `shape` (16 rows of 8 bits, the
  // leftmost pixel in the top bit) sets; a second call restores them.
  void xor_cell(int row, int column, const std::uint8_t* shape, int colour);
  // Rows 2 to last_row (pixels and characters) move up one row; row 1's are lost; last_row
  // becomes colour 0 and blank. The rows below last_row are not touched.
  void scroll_text_up(int last_row);
  const TextCursor& text_cursor() const { return text_cursor_; }
  void set_text_cursor(TextCursor cursor) { text_cursor_ = cursor; }

 private:
  friend void detail::load_picture(Screen& screen, const Frame& picture);
  friend void detail::set_fill_queue_limit(Screen& screen, std::size_t entries);

  // Error 5 unless the mode is on.
  void require_mode();
  // The drawing colour of a colour argument; -1 is the foreground colour.
  std::uint8_t resolve_colour(int colour) const;
  bool inside_clip(int x, int y) const {
    return x >= clip_.xmin && x <= clip_.xmax && y >= clip_.ymin && y <= clip_.ymax;
  }
  void plot_clipped(int x, int y, std::uint8_t colour);
  // Every pixel to colour 0.
  void clear_pixels();
  // Row y was painted `colour` from column left to right.
  void paint_row_colours(int y, int left, int right, std::uint8_t colour);
  Point clip_centre() const {
    return {clip_.xmin + (clip_.xmax - clip_.xmin + 1) / 2,
            clip_.ymin + (clip_.ymax - clip_.ymin + 1) / 2};
  }

  Runtime& runtime_;
  Machine& machine_;
  Frame frame_;
  RowColours row_colours_;  // kept by every operation that writes frame_'s pixels
  bool graphics_on_ = false;
  int foreground_colour_ = 15;
  ClipRect clip_;
  Point graphics_cursor_{320, 240};
  TextCursor text_cursor_;
  // Most entries flood_fill's work queue may hold (the free memory); error 7 beyond it.
  std::size_t fill_queue_limit_ = static_cast<std::size_t>(1) << 24;
};

}  // namespace vl
