// The graphics screen: pixel conversion, colours, circles, lines, boxes, flood fill, the mode
// switch and its errors.
#include "services/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "services/screen_detail.h"
#include "tests/support/reference_fill.h"
#include "tests/support/world.h"

namespace vl {
namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;
using Pixels = std::vector<std::uint8_t>;

// Matched as substrings of the report, so the line, module and address around them do not matter.
const char* const IllegalCall = "Appel de fonction interdit";
const char* const OverflowText = "D\x82passement de capacit\x82";
const char* const NoMemory = "M\x82moire insuffisante";

// Colour 0 counts as unlit, so anything drawn in colour 0 is invisible to the tests that compare
// these sets. They also say nothing of which colour a pixel has; that needs a separate look at the
// frame.
PixelSet lit_pixels(const Frame& frame) {
  PixelSet lit;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (frame.at(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

// Lets an expected shape be worked out as if the screen had no edges and cut to the screen
// afterwards.
PixelSet on_screen(const PixelSet& pixels) {
  PixelSet kept;
  for (const auto& [x, y] : pixels) {
    if (x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight) kept.insert({x, y});
  }
  return kept;
}

// All eight reflections of the given one-eighth positions about (cx, cy).
PixelSet reflect(int cx, int cy, const std::vector<Pixel>& eighth) {
  // A set, because reflections coincide: a position with a = 0 gives four distinct pixels instead
  // of eight, and (0, 0) gives only the centre.
  PixelSet all;
  for (const auto& [a, b] : eighth) {
    for (int sx : {-1, 1}) {
      for (int sy : {-1, 1}) {
        all.insert({cx + sx * a, cy + sy * b});
        all.insert({cx + sx * b, cy + sy * a});
      }
    }
  }
  return all;
}

// Steps from the top of the circle to just past the diagonal. The last position, (6, 5), is the
// mirror of (5, 6), so reflecting it adds no new pixel.
const std::vector<Pixel> EighthOfRadius8 = {{0, 8}, {1, 8}, {2, 8}, {3, 7}, {4, 7}, {5, 6}, {6, 5}};

// Half-widths of the filled radius-8 disc on rows -8 .. 8 about its centre.
const int DiscHalfWidths[17] = {2, 4, 5, 6, 7, 7, 8, 8, 8, 8, 8, 7, 7, 6, 5, 4, 2};

PixelSet disc_of_radius8(int cx, int cy) {
  PixelSet disc;
  for (int dy = -8; dy <= 8; ++dy) {
    const int w = DiscHalfWidths[dy + 8];
    for (int dx = -w; dx <= w; ++dx) disc.insert({cx + dx, cy + dy});
  }
  return disc;
}

// Everything the program reported: the console text, then the screen's text cells row by row.
std::string reported(const test::World& w) {
  // An error report may stand on the console or in the screen's text cells, depending on the mode,
  // so both are joined here and the caller searches the result. Each row follows a newline, so a
  // message found in the cells lies within one row.
  std::string text = w.machine.console_output();
  const Frame& frame = w.s.screen.frame();
  for (int row = 0; row < TextRows; ++row) {
    text += '\n';
    for (int column = 0; column < TextColumns; ++column) {
      text += static_cast<char>(frame.text[static_cast<std::size_t>(row * TextColumns + column)]);
    }
  }
  return text;
}

// Row y_from is included. The error tests pass 160, which skips the top ten text rows of 16
// pixels, where a report may have been written.
bool lit_below(const Frame& frame, int y_from) {
  for (int y = y_from; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (frame.at(x, y) != 0) return true;
    }
  }
  return false;
}

// Gives each test a fresh World already in graphics mode. The runtime is not started, so a test
// that needs a started run builds its own World instead.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.enter_graphics_mode(); }
  const Frame& frame() const { return screen.frame(); }
  // One pixel, drawn as a box of one pixel.
  void set_pixel(int x, int y, int colour) { screen.fill_box(x, y, x, y, colour); }
  // Returns a copy, so a picture saved before an operation stays as it was while the screen
  // changes.
  Pixels pixels() const { return {screen.frame().pixels.begin(), screen.frame().pixels.end()}; }

  // Must stay declared before screen, which is bound to a member of it; members are initialised in
  // declaration order.
  test::World w;
  Screen& screen = w.s.screen;
};

// --- pixel conversion ---

TEST(ToPixel, RoundsToNearestWithHalvesToEven) {
  // Halves go to the even neighbour: 306.5 gives 306 and 307.5 gives 308. Values beyond 16 bits
  // are held at the limits, so 1e9 gives 32767. The last value is the float just below 0.5: adding
  // 0.5 to it in float arithmetic gives exactly 1, so rounding by adding a half and cutting off
  // would wrongly return 1.
  const struct {
    float value;
    int expected;
  } cases[] = {
      {306.5f, 306}, {307.5f, 308},  {345.5f, 346},   {346.5f, 346},
      {2.5f, 2},     {-0.5f, 0},     {-1.5f, -2},     {-2.5f, -2},
      {326.5f, 326}, {327.49f, 327}, {327.51f, 328},  {-3.7f, -4},
      {639.0f, 639}, {1e9f, 32767},  {-1e9f, -32768}, {std::nextafter(0.5f, 0.0f), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(to_pixel(c.value), c.expected) << c.value;
}

TEST(ToPixel, WholeNumberCoordinatesAreTakenUnchanged) {
  // An int is kept as given and only a float is rounded; -32768 and 32767 are the ends of the
  // range to_pixel can return.
  for (int v : {0, 7, 320, 639, -5, 32767, -32768}) EXPECT_EQ(Coord(v).pixel(), v) << v;
  EXPECT_EQ(Coord(2.5f).pixel(), 2);
  EXPECT_EQ(Coord(3.5f).pixel(), 4);
}

// --- the mode ---

TEST(EnterGraphicsMode, SetsUpTheScreenRecord) {
  test::World w;
  Screen& screen = w.s.screen;
  // Changes the colour and the text cursor first, so that the values checked below must come from
  // entering the mode and not from an untouched initial state.
  screen.set_colour(3);
  screen.set_text_cursor({7, 9});
  screen.enter_graphics_mode();

  EXPECT_TRUE(screen.in_graphics_mode());
  EXPECT_TRUE(w.machine.display_on());
  EXPECT_EQ(screen.foreground_colour(), 15);
  EXPECT_EQ(screen.graphics_cursor(), (Point{320, 240}));
  EXPECT_EQ(screen.text_cursor(), (TextCursor{1, 1}));
  const ClipRect& clip = screen.clip_rect();
  EXPECT_EQ(clip.xmin, 0);
  EXPECT_EQ(clip.ymin, 0);
  // The clip bounds are inclusive, so the last column is 639 on a screen 640 wide.
  EXPECT_EQ(clip.xmax, 639);
  EXPECT_EQ(clip.ymax, 479);
  EXPECT_TRUE(lit_pixels(screen.frame()).empty());
  for (std::uint8_t cell : screen.frame().text) ASSERT_EQ(cell, 0x20);

  // Components have six bits, 0 to 63, in steps of 21. Entry 6 breaks the pattern of the other
  // dark colours: its green is 21 instead of 42, which makes it brown.
  const int palette[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                              {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                              {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                              {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) {
    const Rgb6& entry = screen.frame().palette[static_cast<std::size_t>(i)];
    EXPECT_EQ(entry.r, palette[i][0]) << i;
    EXPECT_EQ(entry.g, palette[i][1]) << i;
    EXPECT_EQ(entry.b, palette[i][2]) << i;
  }
  ASSERT_NE(w.machine.last_frame(), nullptr);
  // Compares addresses: the machine was given the screen's own frame, not a copy of it.
  EXPECT_EQ(w.machine.last_frame(), &screen.frame());
}

TEST_F(ScreenTest, SecondEnterKeepsThePictureAndSettings) {
  screen.fill_box(10.0f, 10.0f, 20.0f, 20.0f, 4);
  screen.set_colour(3);
  screen.set_text_cursor({5, 6});
  screen.draw_line(1.0f, 1.0f, 2.0f, 2.0f);
  // Taken after the last drawing, so any change between here and the comparison comes from
  // entering again.
  const Pixels before = pixels();
  // A reset here would show as colour 15, text cursor (1, 1) and graphics cursor (320, 240), none
  // of which is what the calls above left.
  screen.enter_graphics_mode();
  EXPECT_EQ(pixels(), before);
  EXPECT_EQ(screen.foreground_colour(), 3);
  EXPECT_EQ(screen.text_cursor(), (TextCursor{5, 6}));
  EXPECT_EQ(screen.graphics_cursor(), (Point{2, 2}));
}

TEST_F(ScreenTest, ClearScreenBlanksPictureAndTextButKeepsTheColour) {
  screen.set_colour(5);
  screen.fill_box(0.0f, 0.0f, 639.0f, 479.0f, 9);
  screen.draw_glyph(2, 21, 'A', 15);
  screen.set_text_cursor({12, 40});
  // Moves the graphics cursor to (600, 7), so that its return to the centre can be seen.
  screen.draw_line(3.0f, 4.0f, 600.0f, 7.0f);
  screen.clear_screen();
  EXPECT_TRUE(lit_pixels(frame()).empty());
  for (std::uint8_t cell : frame().text) ASSERT_EQ(cell, 0x20);
  EXPECT_EQ(screen.text_cursor(), (TextCursor{1, 1}));
  EXPECT_EQ(screen.graphics_cursor(), (Point{320, 240}));
  EXPECT_EQ(screen.foreground_colour(), 5);
  // The palette is not part of what a clear resets; entry 9 keeps its full blue.
  EXPECT_EQ(frame().palette[9].b, 63);
}

// A clear leaves out the fill when the picture is still blank, so every way of drawing must
// leave a mark that the clear then takes away, and a clear of a blank picture stays blank.
TEST(ClearScreen, TakesAwayWhatEveryKindOfDrawingLeft) {
  // One byte for each pixel row of a cell, with all eight pixels set. It is static so that the
  // lambda can use it without a capture.
  static const std::uint8_t Bar[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const struct {
    const char* name;
    std::function<void(Screen&)> draw;
  } drawings[] = {
      {"nothing", [](Screen&) {}},
      {"circle", [](Screen& s) { s.draw_circle(100.0f, 100.0f, 30.0f, 4); }},
      {"line", [](Screen& s) { s.draw_line(0.0f, 479.0f, 639.0f, 0.0f, 2); }},
      {"box", [](Screen& s) { s.fill_box(10.0f, 10.0f, 20.0f, 20.0f, 7); }},
      {"flood fill", [](Screen& s) { s.flood_fill(5.0f, 5.0f, 3, 3); }},
      {"glyph", [](Screen& s) { s.draw_glyph(30, 80, 'W', 15); }},
      {"glyphs", [](Screen& s) { s.draw_glyphs(1, 1, "valounari", 1); }},
      {"xor cell", [](Screen& s) { s.xor_cell(12, 40, Bar, 9); }},
      {"scrolled text",
       [](Screen& s) {
         // Row 2 leaves the glyph room to move up and still be on the screen, so the scrolled
         // picture is not blank.
         s.draw_glyph(2, 1, 'X', 14);
         s.scroll_text_up(30);
       }},
      {"picture",
       [](Screen& s) {
         // A single pixel in the last corner, so the picture counts as drawn on however little of
         // it is lit.
         Frame picture;
         picture.at(639, 479) = 12;
         detail::load_picture(s, picture);
       }},
  };
  for (const auto& d : drawings) {
    SCOPED_TRACE(d.name);
    test::World w;
    Screen& screen = w.s.screen;
    screen.enter_graphics_mode();
    d.draw(screen);
    // Compares the characters; comparing the two pointers would only compare addresses.
    if (std::string_view(d.name) != "nothing") {
      EXPECT_FALSE(lit_pixels(screen.frame()).empty());
    }
    screen.clear_screen();
    EXPECT_TRUE(lit_pixels(screen.frame()).empty());
    screen.clear_screen();
    EXPECT_TRUE(lit_pixels(screen.frame()).empty());
  }
}

// A run of cells, its row colours added once, is what drawing its cells one by one gives, over
// any background and up to the row's last column.
TEST_F(ScreenTest, ARunOfGlyphsIsItsCellsDrawnOneByOne) {
  const std::string bytes = "Ab\x82 9\xDB\x01z~\xFF";
  test::World one_by_one;
  Screen& other = one_by_one.s.screen;
  other.enter_graphics_mode();
  for (std::size_t length = 1; length <= bytes.size(); ++length) {
    // The last start puts the run's end in the last column: a run of 10 starts at TextColumns - 9.
    for (int column : {1, 7, TextColumns + 1 - static_cast<int>(length)}) {
      SCOPED_TRACE(::testing::Message() << length << " from column " << column);
      // Wipes the pixels of the round before and gives both screens the same background. It is not
      // colour 0, so a difference in how glyphs combine with what lies under them would show.
      for (Screen* s : {&screen, &other}) s->fill_box(0.0f, 0.0f, 639.0f, 479.0f, 9);
      screen.draw_glyphs(3, column, std::string_view(bytes).substr(0, length), 14);
      for (std::size_t i = 0; i < length; ++i)
        other.draw_glyph(3, column + static_cast<int>(i), static_cast<std::uint8_t>(bytes[i]), 14);
      EXPECT_EQ(frame().pixels, other.frame().pixels);
      EXPECT_EQ(frame().text, other.frame().text);
    }
  }
}

TEST(ScreenEnd, DisplayReturnsOnlyIfTheModeWasEntered) {
  {
    test::World w;
    w.s.screen.enter_graphics_mode();
    w.s.screen.fill_box(5.0f, 5.0f, 6.0f, 6.0f, 12);
    EXPECT_EQ(test::run_to_end([&] { w.s.runtime.end_program(); }), 0);
    EXPECT_FALSE(w.s.screen.in_graphics_mode());
    EXPECT_FALSE(w.machine.display_on());
    ASSERT_NE(w.machine.last_frame(), nullptr);
    EXPECT_EQ(w.machine.last_frame()->at(5, 5), 12);  // the last picture shown
  }
  {
    test::World w;
    EXPECT_EQ(test::run_to_end([&] { w.s.runtime.end_program(); }), 0);
    EXPECT_FALSE(w.s.screen.in_graphics_mode());
    EXPECT_EQ(w.machine.last_frame(), nullptr);  // the display was never switched
  }
}

// --- errors ---

struct ErrorCase {
  const char* what;
  // False leaves the screen outside graphics mode, where the drawing calls must be refused.
  bool enter_first;
  std::function<void(Screen&)> call;
  const char* message;
};

TEST(ScreenErrors, RefusedCallsEndTheProgramWithTheirReport) {
  // The radius is judged by its sign before rounding: -0.0 is refused although it equals 0, and
  // -0.25 although it would round to 0. The upper limit is judged after rounding: 32767.5 goes to
  // the even neighbour 32768, which is too large. A circle refuses colours below -1, while lines
  // and boxes accept them.
  const ErrorCase cases[] = {
      {"circle before the mode", false, [](Screen& s) { s.draw_circle(320, 240, 8.0f, 15); },
       IllegalCall},
      {"line before the mode", false, [](Screen& s) { s.draw_line(0.0f, 0.0f, 5.0f, 5.0f); },
       IllegalCall},
      {"box before the mode", false, [](Screen& s) { s.fill_box(0.0f, 0.0f, 5.0f, 5.0f, 1); },
       IllegalCall},
      {"fill before the mode", false, [](Screen& s) { s.flood_fill(10.0f, 10.0f, 1); },
       IllegalCall},
      {"negative radius", true, [](Screen& s) { s.draw_circle(320, 300, -1.0f, 15); }, IllegalCall},
      {"negative zero radius", true, [](Screen& s) { s.draw_circle(320, 300, -0.0f, 15); },
       IllegalCall},
      {"small negative radius", true, [](Screen& s) { s.draw_circle(320, 300, -0.25f, 15); },
       IllegalCall},
      {"circle colour below -1", true, [](Screen& s) { s.draw_circle(320, 300, 8.0f, -2); },
       IllegalCall},
      {"radius 40000", true, [](Screen& s) { s.draw_circle(320, 300, 40000.0f, 15); },
       OverflowText},
      {"radius rounding to 32768", true, [](Screen& s) { s.draw_circle(320, 300, 32767.5f, 15); },
       OverflowText},
      {"set_colour 16", true, [](Screen& s) { s.set_colour(16); }, IllegalCall},
      {"set_colour -1", true, [](Screen& s) { s.set_colour(-1); }, IllegalCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::World w;
    w.s.runtime.start();
    // Entered outside run_to_end, so only the call under test may end the program.
    if (c.enter_first) w.s.screen.enter_graphics_mode();
    EXPECT_EQ(test::run_to_end([&] { c.call(w.s.screen); }), 0);
    EXPECT_NE(reported(w).find(c.message), std::string::npos) << reported(w);
    // Nothing was drawn below the rows the report took.
    EXPECT_FALSE(lit_below(w.s.screen.frame(), 160));
  }
}

TEST(ScreenErrors, RadiusJustBelowTheLimitIsDrawn) {
  test::World w;
  w.s.screen.enter_graphics_mode();
  w.s.screen.draw_circle(320, 240, 32766.5f, 15);  // rounds to 32766, wholly off the screen
  EXPECT_TRUE(lit_pixels(w.s.screen.frame()).empty());
  EXPECT_EQ(w.s.screen.graphics_cursor(), (Point{320, 240}));
}

TEST(ScreenErrors, EnterOnADisplayWithoutTheModeChangesNothing) {
  test::World w;
  w.s.runtime.start();
  w.machine.set_display_available(false);
  // A colour other than the 15 that entering would set, so that the refusal can be seen to leave
  // it alone.
  w.s.screen.set_colour(6);
  EXPECT_EQ(test::run_to_end([&] { w.s.screen.enter_graphics_mode(); }), 0);
  EXPECT_NE(w.machine.console_output().find(IllegalCall), std::string::npos)
      << w.machine.console_output();
  EXPECT_FALSE(w.s.screen.in_graphics_mode());
  EXPECT_FALSE(w.machine.display_on());
  EXPECT_EQ(w.s.screen.foreground_colour(), 6);
  // A successful enter fills the cells with 0x20, so 0 here, like the zero palette entry below,
  // shows that the refusal came before any setup.
  for (std::uint8_t cell : w.s.screen.frame().text) ASSERT_EQ(cell, 0);
  EXPECT_EQ(w.s.screen.frame().palette[15].r, 0);
}

TEST(ScreenErrors, SetColourOutOfRangeKeepsTheForeground) {
  test::World w;
  w.s.screen.enter_graphics_mode();
  w.s.screen.set_colour(3);
  EXPECT_EQ(test::run_to_end([&] { w.s.screen.set_colour(16); }), 0);
  EXPECT_EQ(w.s.screen.foreground_colour(), 3);
}

// --- colours ---

TEST_F(ScreenTest, ColourArgumentsResolveByTheirLowByteLimitedToFifteen) {
  screen.set_colour(4);
  // -1 stands for the foreground colour. Anything else is cut to its low byte and then limited to
  // 15: 257 is 0x101 and gives 1, 271 is 0x10F and gives 15, -2 has the low byte 254 and gives 15,
  // and -256 has the low byte 0.
  const struct {
    int argument;
    int expected;
  } cases[] = {{-1, 4},  {0, 0},    {7, 7},   {15, 15},  {16, 15},  {255, 15},   {256, 0},
               {257, 1}, {271, 15}, {-2, 15}, {-256, 0}, {-255, 1}, {-32768, 0}, {32767, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    // Colour 9 is not expected in any case, so a call that drew nothing would be noticed, even
    // where 0 is expected.
    set_pixel(50, 50, 9);
    set_pixel(60, 60, 9);
    screen.fill_box(50.0f, 50.0f, 50.0f, 50.0f, c.argument);
    EXPECT_EQ(frame().at(50, 50), c.expected);
    screen.draw_line(60.0f, 60.0f, 60.0f, 60.0f, c.argument);
    EXPECT_EQ(frame().at(60, 60), c.expected);
    // A circle refuses arguments below -1 and would end the program here.
    if (c.argument >= -1) {
      screen.clear_screen();
      screen.draw_circle(100, 100, 0.0f, c.argument);
      EXPECT_EQ(frame().at(100, 100), c.expected);
    }
  }
  EXPECT_EQ(screen.foreground_colour(), 4);  // a call's colour applies to that call only
}

TEST_F(ScreenTest, LineWithoutColourUsesTheForegroundAfterAColouredCircle) {
  screen.set_colour(12);
  screen.draw_circle(320, 240, 8.0f, 9);
  screen.draw_line(10.0f, 10.0f, 20.0f, 10.0f);
  // (320, 232) is the top of the circle, 8 rows above its centre.
  EXPECT_EQ(frame().at(320, 232), 9);
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(frame().at(x, 10), 12) << x;
}

// --- circles ---

TEST_F(ScreenTest, CircleOutlinesFollowTheMidpointRule) {
  const struct {
    float radius;
    std::vector<Pixel> eighth;
    // Distinct pixels after reflection. For radius 8, (0, 8) gives 4, the four positions (1, 8) to
    // (4, 7) give 8 each, and (5, 6) and (6, 5) share 8: 4 + 32 + 8 = 44.
    std::size_t count;
  } cases[] = {
      {0.0f, {{0, 0}}, 1},         {0.4f, {{0, 0}}, 1},         {1.0f, {{0, 1}}, 4},
      {8.0f, EighthOfRadius8, 44}, {8.5f, EighthOfRadius8, 44},  // 8.5 converts to 8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    screen.clear_screen();
    screen.draw_circle(300, 200, c.radius, 9);
    const PixelSet lit = lit_pixels(frame());
    EXPECT_EQ(lit, reflect(300, 200, c.eighth));
    EXPECT_EQ(lit.size(), c.count);
    for (const auto& [x, y] : lit) EXPECT_EQ(frame().at(x, y), 9);
    EXPECT_EQ(screen.graphics_cursor(), (Point{300, 200}));
  }
}

TEST_F(ScreenTest, HalfRadiiConvertToTheEvenNeighbour) {
  // 9.5 has to go up and 10.5 down to reach 10, so neither rounding halves up nor rounding them
  // down passes all three cases.
  const struct {
    float given;
    float same_as;
    float differs_from;
  } cases[] = {{9.5f, 10.0f, 9.0f}, {10.5f, 10.0f, 11.0f}, {7.5f, 8.0f, 7.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    // Clears first, so each returned set holds one circle only.
    auto circle = [&](float radius) {
      screen.clear_screen();
      screen.draw_circle(200, 200, radius, 15);
      return lit_pixels(frame());
    };
    const PixelSet given = circle(c.given);
    EXPECT_EQ(given, circle(c.same_as));
    EXPECT_NE(given, circle(c.differs_from));
  }
}

TEST_F(ScreenTest, CirclesCrossingTheEdgeKeepTheirOnScreenPixels) {
  // The last two centres are off the screen themselves. From (320, 486) only the circle's top,
  // rows 478 and 479, is visible, and the cursor still takes the centre as given, without
  // clipping.
  const Pixel centres[] = {{100, 475}, {3, 100}, {636, 2}, {639, 479}, {-5, 240}, {320, 486}};
  for (const auto& [cx, cy] : centres) {
    SCOPED_TRACE(::testing::Message() << cx << "," << cy);
    screen.clear_screen();
    screen.draw_circle(cx, cy, 8.0f, 15);
    EXPECT_EQ(lit_pixels(frame()), on_screen(reflect(cx, cy, EighthOfRadius8)));
    EXPECT_EQ(screen.graphics_cursor(), (Point{cx, cy}));
  }
}

// A circle wholly on the screen is drawn with no clip test, one crossing the edge point by point
// through the clip: the same circle shifted over the edge keeps exactly the pixels that stay on
// the screen.
TEST_F(ScreenTest, CirclesOnTheScreenAndOverTheEdgeHaveTheSamePixels) {
  // 239 is the largest radius that fits about (320, 240): it covers rows 1 to 479. Only the second
  // circle of each pair reaches past an edge, the right one.
  for (int radius : {1, 2, 3, 5, 8, 13, 40, 57, 100, 171, 226, 239}) {
    SCOPED_TRACE(radius);
    screen.clear_screen();
    screen.draw_circle(320, 240, static_cast<float>(radius), 15);
    const PixelSet whole = lit_pixels(frame());
    screen.clear_screen();
    const int cx = ScreenWidth - radius;  // the rightmost column is just off the screen
    screen.draw_circle(cx, 240, static_cast<float>(radius), 15);
    PixelSet shifted;
    for (const auto& [x, y] : whole) shifted.insert({x + cx - 320, y});
    EXPECT_EQ(lit_pixels(frame()), on_screen(shifted));
  }
}

TEST_F(ScreenTest, IntegerCentreAndFloatCentreAgree) {
  // 320.5 goes to the even 320 and 240.4 to 240, so both calls mean the same centre.
  screen.draw_circle(Coord(320.5f), Coord(240.4f), 8.0f, 15);
  const PixelSet from_floats = lit_pixels(frame());
  screen.clear_screen();
  screen.draw_circle(320, 240, 8.0f, 15);
  EXPECT_EQ(from_floats, lit_pixels(frame()));
}

// --- lines ---

struct LineCase {
  float x1, y1, x2, y2;
  std::vector<Pixel> expected;
};

TEST_F(ScreenTest, LinesSetNPlusOnePixelsByTheThreeQuarterRule) {
  // Pixels follow from the left end whichever end is given first, so (4, 1) to (0, 0) gives the
  // same set as the reverse. The minor coordinate moves early: for (0, 0) to (4, 1), step 1 gives
  // (4 + 12) / 16 = 1, hence (1, 1). A clipped line starts from its rounded crossing point: (-1,
  // 0) to (1, 1) meets column 0 at y = 0.5, which becomes 1.
  const LineCase cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 1, 4, 0, {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {1, 4, 0, 0, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {10, 10, 10, 10, {{10, 10}}},
      {5, 7, 9, 7, {{5, 7}, {6, 7}, {7, 7}, {8, 7}, {9, 7}}},
      {5, 9, 5, 6, {{5, 6}, {5, 7}, {5, 8}, {5, 9}}},
      {2, 2, 5, 5, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {2, 5, 5, 2, {{2, 5}, {3, 4}, {4, 3}, {5, 2}}},
      // Clipped ends are rounded with halves away from zero.
      {-1, 0, 1, 1, {{0, 1}, {1, 1}}},
      {0, -1, 1, 1, {{1, 0}, {1, 1}}},
      {-10,
       -10,
       10,
       10,
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    screen.clear_screen();
    screen.draw_line(c.x1, c.y1, c.x2, c.y2, 7);
    EXPECT_EQ(lit_pixels(frame()), PixelSet(c.expected.begin(), c.expected.end()));
    EXPECT_EQ(screen.graphics_cursor(), (Point{to_pixel(c.x2), to_pixel(c.y2)}));
  }
}

TEST_F(ScreenTest, LinesAreClippedToTheScreen) {
  // Both ends are included, as in the lines they are compared with.
  auto column = [](int x, int y1, int y2) {
    PixelSet s;
    for (int y = y1; y <= y2; ++y) s.insert({x, y});
    return s;
  };
  auto row = [](int y, int x1, int x2) {
    PixelSet s;
    for (int x = x1; x <= x2; ++x) s.insert({x, y});
    return s;
  };
  // The last line runs along x + y = -20, so it never touches the screen although its bounding box
  // covers the top left corner. A test of the box alone would not reject it.
  const struct {
    float x1, y1, x2, y2;
    PixelSet expected;
  } cases[] = {
      {100, 470, 100, 500, column(100, 470, 479)},
      {660, 300, 600, 300, row(300, 600, 639)},
      {-50, 20, 700, 20, row(20, 0, 639)},
      {30, -100, 30, 900, column(30, 0, 479)},
      {10, 500, 200, 520, {}},   // wholly below
      {-20, 5, -1, 400, {}},     // wholly left
      {650, -10, 700, 300, {}},  // wholly right
      {-30, 10, 10, -30, {}},    // crosses the corner's outside only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    screen.clear_screen();
    screen.draw_line(c.x1, c.y1, c.x2, c.y2, 3);
    EXPECT_EQ(lit_pixels(frame()), c.expected);
    // The cursor takes the end as given, not the clipped one: the line to (100, 500) leaves it on
    // row 500.
    EXPECT_EQ(screen.graphics_cursor(), (Point{to_pixel(c.x2), to_pixel(c.y2)}));
  }
}

TEST_F(ScreenTest, RandomLinesStayOnTheirSegmentWithOnePixelPerStep) {
  // A fixed seed repeats the same lines on every run with the same standard library.
  std::mt19937 rng(7);
  // Reaches about 300 beyond the screen on the left, right and top, and further below, so the
  // lines are a mix of whole, clipped and invisible ones.
  std::uniform_int_distribution<int> coord(-300, 940);
  for (int i = 0; i < 300; ++i) {
    const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << " - " << x2 << "," << y2);
    screen.clear_screen();
    screen.draw_line(x1, y1, x2, y2, 2);
    const PixelSet lit = lit_pixels(frame());
    const double dx = x2 - x1, dy = y2 - y1;
    // At least 1, so that a line whose ends coincide does not divide by zero below.
    const double length = std::max(std::hypot(dx, dy), 1.0);
    for (const auto& [x, y] : lit) {
      // The cross product over the length is the pixel's distance from the ideal line. The
      // three-quarter rule strays by up to 0.75 in the minor direction, and rounded clip ends can
      // add to that.
      const double distance = std::abs(dy * (x - x1) - dx * (y - y1)) / length;
      ASSERT_LE(distance, 1.5) << x << "," << y;
    }
    const auto steps = static_cast<std::size_t>(std::max(std::abs(dx), std::abs(dy)));
    // Counts a set, so a line whose ends coincide gives 1 and takes the weaker check in the else
    // branch.
    const bool both_on = on_screen({{x1, y1}, {x2, y2}}).size() == 2;
    if (both_on) {
      ASSERT_EQ(lit.size(), steps + 1);
      ASSERT_EQ(lit.count({x1, y1}) + lit.count({x2, y2}), 2u);
      // Exactly the three-quarter rule, from the left end: step k moves the minor coordinate
      // by floor((4 k minor + 3 major) / (4 major)).
      const bool left_first = x1 <= x2;
      // With equal x the first end is taken, and the order does not matter: a vertical line has no
      // minor movement.
      const int ax = left_first ? x1 : x2, ay = left_first ? y1 : y2;
      const int bx = left_first ? x2 : x1, by = left_first ? y2 : y1;
      const long long ddx = bx - ax, ady = std::abs(by - ay), sign = by < ay ? -1 : 1;
      const long long major = std::max(ddx, ady);
      PixelSet rule;
      for (long long k = 0; k <= major; ++k) {
        // No operand is negative, so the integer division is the floor. On an exact diagonal minor
        // equals major, and the result is k whichever coordinate is taken as the major one.
        const long long minor_step =
            major == 0 ? 0 : (4 * k * (ddx > ady ? ady : ddx) + 3 * major) / (4 * major);
        rule.insert({static_cast<int>(ax + (ddx > ady ? k : minor_step)),
                     static_cast<int>(ay + sign * (ddx > ady ? minor_step : k))});
      }
      ASSERT_EQ(lit, rule);
    } else {
      // Clipping can only shorten the line, so the full count is just an upper limit here.
      ASSERT_LE(lit.size(), steps + 1);
    }
  }
}

// --- boxes ---

TEST_F(ScreenTest, BoxesPaintTheClippedRectangleWhateverTheCornerOrder) {
  // The last four numbers are the inclusive rectangle expected on the screen; any is false where
  // nothing may be painted, and they are then ignored. In the half-unit case all four corners
  // round up to the even neighbour: 327.5 gives 328 and 345.5 gives 346.
  const struct {
    float x1, y1, x2, y2;
    bool any;
    int left, top, right, bottom;
  } cases[] = {
      {10, 20, 30, 25, true, 10, 20, 30, 25},
      {30, 25, 10, 20, true, 10, 20, 30, 25},
      {30, 20, 10, 25, true, 10, 20, 30, 25},
      {10, 25, 30, 20, true, 10, 20, 30, 25},
      {327.5f, 247.5f, 345.5f, 265.5f, true, 328, 248, 346, 266},
      {327, 248, 345, 266, true, 327, 248, 345, 266},
      {-5, -5, 3, 4, true, 0, 0, 3, 4},
      {630, 470, 700, 500, true, 630, 470, 639, 479},
      {-100, -100, 1000, 1000, true, 0, 0, 639, 479},
      {600, 100, 900, 110, true, 600, 100, 639, 110},
      {7, 7, 7, 7, true, 7, 7, 7, 7},
      {10, 480, 30, 500, false, 0, 0, 0, 0},
      {10, -20, 30, -1, false, 0, 0, 0, 0},
      {-30, 10, -1, 20, false, 0, 0, 0, 0},
      {640, 10, 700, 20, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    screen.clear_screen();
    screen.fill_box(c.x1, c.y1, c.x2, c.y2, 6);
    // Counts mismatches over the whole screen, so paint outside the rectangle fails the case just
    // as a gap inside it does.
    std::size_t wrong = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        const bool inside = c.any && x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        if (frame().at(x, y) != (inside ? 6 : 0)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0u);
    // The second corner as given, neither sorted nor clipped: for (30, 25) to (10, 20) it is (10,
    // 20).
    EXPECT_EQ(screen.graphics_cursor(), (Point{to_pixel(c.x2), to_pixel(c.y2)}));
  }
}

TEST_F(ScreenTest, BoxAndLineOneUnitApartCanShareAColumn) {
  // Rounding to even makes a distance of one unit uneven: 326.5 and 327.5 become 326 and 328,
  // while 345.5 and 346.5 both become 346.
  screen.fill_box(327.5f, 247.5f, 345.5f, 265.5f, 9);
  screen.draw_line(326.5f, 247.5f, 326.5f, 265.5f, 4);  // column 326: a gap column before 328
  EXPECT_EQ(frame().at(326, 250), 4);
  EXPECT_EQ(frame().at(327, 250), 0);
  EXPECT_EQ(frame().at(328, 250), 9);
  screen.draw_line(346.5f, 247.5f, 346.5f, 265.5f, 4);  // column 346, the box's last
  EXPECT_EQ(frame().at(346, 250), 4);
  EXPECT_EQ(frame().at(345, 250), 9);
}

// --- flood fill ---

TEST_F(ScreenTest, FillInsideACircleGivesTheDisc) {
  // Each pair comes to colour 15 for both fill and border: 16, 31 and 255 are limited to 15, and
  // -1 leads to the same disc here.
  const struct { int fill, border; } cases[] = {{15, 15}, {15, -1}, {16, -1}, {255, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fill << "/" << c.border);
    screen.clear_screen();
    screen.draw_circle(320, 240, 8.0f, 15);
    screen.flood_fill(320.0f, 240.0f, c.fill, c.border);
    const PixelSet lit = lit_pixels(frame());
    // The half-widths of the 17 rows add up to 102, so the disc has 2 * 102 + 17 = 221 pixels,
    // outline included.
    EXPECT_EQ(lit.size(), 221u);
    EXPECT_EQ(lit, disc_of_radius8(320, 240));
    EXPECT_EQ(screen.graphics_cursor(), (Point{320, 240}));
  }
}

TEST_F(ScreenTest, FillNearTheBottomStopsAtOutlineAndEdge) {
  // The outline would reach row 483, so it is open at the bottom, and the last row, 479, has to
  // hold the fill in.
  screen.draw_circle(100, 475, 8.0f, 15);
  EXPECT_EQ(lit_pixels(frame()), on_screen(reflect(100, 475, EighthOfRadius8)));
  screen.flood_fill(100.0f, 475.0f, 15, 15);
  EXPECT_EQ(lit_pixels(frame()), on_screen(disc_of_radius8(100, 475)));
}

// A loaded picture is on the screen as it was drawn, and a fill over it reads its rows: the
// disc drawn and filled elsewhere, loaded into a cleared screen, stops the fill the same way.
TEST_F(ScreenTest, ALoadedPictureIsShownAndFilledAsDrawn) {
  test::World other;
  other.s.screen.enter_graphics_mode();
  other.s.screen.draw_circle(320, 240, 8.0f, 15);
  other.s.text.move_cursor(2, 3);
  other.s.text.put_char('x');
  // A copy, so the fill made on the other screen at the end does not change the picture compared
  // here.
  const Frame picture = other.s.screen.frame();
  detail::load_picture(screen, picture);
  EXPECT_EQ(frame().pixels, picture.pixels);
  EXPECT_EQ(frame().text, picture.text);
  ASSERT_NE(w.machine.last_frame(), nullptr);
  EXPECT_EQ(w.machine.last_frame()->pixels, picture.pixels);  // shown
  screen.flood_fill(320.0f, 240.0f, 4, 15);
  // The same fill on the screen where the circle was drawn gives the expected result for the
  // loaded one.
  other.s.screen.flood_fill(320.0f, 240.0f, 4, 15);
  EXPECT_EQ(frame().pixels, other.s.screen.frame().pixels);
}

TEST_F(ScreenTest, FillFromABorderPixelOrOffTheScreenChangesNothing) {
  screen.draw_circle(320, 240, 8.0f, 15);
  const Pixels before = pixels();
  // (320, 232) is on the outline. -0.6 rounds to -1, which is off the screen. In the last case the
  // border is colour 0, so the blank start pixel is itself a border pixel.
  const struct {
    float x, y;
    int fill, border;
  } cases[] = {{320, 232, 15, 15}, {320, 232, 4, 15},   {-1, 100, 4, 15}, {640, 100, 4, 15},
               {100, 480, 4, 15},  {100, -0.6f, 4, 15}, {50, 50, 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    screen.flood_fill(c.x, c.y, c.fill, c.border);
    EXPECT_EQ(pixels(), before);
    // The cursor moves to the given point even when nothing is filled, and even when that point is
    // off the screen.
    EXPECT_EQ(screen.graphics_cursor(), (Point{to_pixel(c.x), to_pixel(c.y)}));
  }
}

TEST_F(ScreenTest, FillCoversTheFourConnectedAreaOfRandomShapes) {
  // Where other equals border, as in the first three cases, the true share of border pixels is
  // higher than the density given: for the first, 0.30 + 0.70 * 0.2 = 0.44.
  const struct {
    unsigned seed;
    double border_density;
    int fill, border, other;  // `other` marks pixels that are neither fill nor border
  } cases[] = {
      {1, 0.30, 15, 15, 15}, {2, 0.40, 15, 15, 15}, {3, 0.42, 4, 4, 4},
      {4, 0.35, 2, 4, 7},    {5, 0.41, 9, 1, 3},    {6, 0.10, 2, 4, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    std::mt19937 rng(c.seed);
    std::bernoulli_distribution is_border(c.border_density);
    // Asked only for pixels that did not become border, so 0.2 is the share of the remaining ones.
    std::bernoulli_distribution is_other(0.2);
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        set_pixel(x, y, is_border(rng) ? c.border : is_other(rng) ? c.other : 0);
      }
    }
    // Walls make long corridors and corners.
    std::uniform_int_distribution<int> x_of(0, 639), y_of(0, 479);
    for (int i = 0; i < 40; ++i) {
      screen.draw_line(x_of(rng), y_of(rng), x_of(rng), y_of(rng), c.border);
    }
    // Moves right off any border pixel, because a fill that starts on the border paints nothing.
    int sx = 320, sy = 240;
    while (frame().at(sx, sy) == c.border) ++sx;
    Pixels expected = pixels();
    test::reference_fill(expected, sx, sy, static_cast<std::uint8_t>(c.fill),
                         static_cast<std::uint8_t>(c.border));
    screen.flood_fill(sx, sy, c.fill, c.border);
    EXPECT_TRUE(pixels() == expected);
  }
}

// The fill paints a row without reading it when no operation can have left the border colour
// on it, so every operation that draws must be seen. Each case draws border pixels (colour 4)
// over a screen of whole rows of colour 1 (rows the fill would otherwise paint unread), and the
// fill from (320, 240) must stop at them like the reference fill.
TEST_F(ScreenTest, FillStopsAtTheBorderWhicheverOperationDrewIt) {
  // Sets the middle two pixels in each of the cell's 16 rows, a bar two pixels wide.
  static constexpr std::uint8_t Bar[16] = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18,
                                           0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
  const struct {
    const char* what;
    std::function<void()> draw;
  } cases[] = {
      {"circle inside the screen", [&] { screen.draw_circle(100, 100, 20.0f, 4); }},
      {"circle across the edge", [&] { screen.draw_circle(-3, 50, 12.0f, 4); }},
      {"line", [&] { screen.draw_line(0, 300, 639, 310, 4); }},
      {"box in part of the rows", [&] { screen.fill_box(10, 10, 12, 470, 4); }},
      {"box across whole rows", [&] { screen.fill_box(0, 400, 639, 401, 4); }},
      {"glyph", [&] { screen.draw_glyph(5, 10, 'A', 4); }},
      {"exclusive-or of a cell", [&] { screen.xor_cell(6, 12, Bar, 5); }},  // 5 ^ 1 = 4
      {"scroll moves a border up",
       [&] {
         // Drawn on row 3 and then moved up, so the border lands on rows that no drawing call
         // touched directly. Only the scroll can tell the fill about them.
         screen.draw_glyph(3, 20, 'X', 4);
         screen.scroll_text_up(29);
       }},
      {"a fill before",
       [&] {
         // The first fill leaves the rows without any border pixel and the line then puts one
         // back. What the first fill learnt about the rows must not outlast the line.
         screen.flood_fill(320, 240, 6, 4);
         screen.draw_line(0, 200, 639, 200, 4);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Also wipes out the case before, so the cases do not depend on one another.
    screen.fill_box(0, 0, ScreenWidth - 1, ScreenHeight - 1, 1);
    c.draw();
    // A start pixel in the border colour would make the fill do nothing and the case meaningless.
    ASSERT_NE(frame().at(320, 240), 4);
    Pixels expected = pixels();
    test::reference_fill(expected, 320, 240, 2, 4);
    // Makes sure that the reference painted something, so a fill that does nothing cannot pass.
    ASSERT_NE(expected, pixels());
    screen.flood_fill(320, 240, 2, 4);
    EXPECT_TRUE(pixels() == expected);
    // Again over the same rows, now in the fill colour: nothing changes.
    screen.flood_fill(320, 240, 2, 4);
    EXPECT_TRUE(pixels() == expected);
  }
}

TEST_F(ScreenTest, FillStopsAtARunAlreadyInTheFillColour) {
  // Colour 2 is the fill, not the border 4, yet a whole row of it holds the fill: rows 0 to 99 are
  // painted and nothing from row 101 on.
  screen.draw_line(0.0f, 100.0f, 639.0f, 100.0f, 2);
  screen.flood_fill(320.0f, 50.0f, 2, 4);
  for (int y : {0, 50, 99, 100}) EXPECT_EQ(frame().at(17, y), 2) << y;
  EXPECT_FALSE(lit_below(frame(), 101));
}

TEST_F(ScreenTest, FillTurnsPastTheRightEndOfAnUnchangedRunButNotTheLeft) {
  // Row 99: border over 100..130. Row 100: border at 104, 109, 121, 126, the start run 110..120
  // between them, and a pocket of colour 0 on either side. Row 101: fill colour over 105..125.
  screen.draw_line(100.0f, 99.0f, 130.0f, 99.0f, 4);
  for (int x : {104, 109, 121, 126}) set_pixel(x, 100, 4);
  set_pixel(104, 101, 4);
  set_pixel(126, 101, 4);
  screen.draw_line(105.0f, 101.0f, 125.0f, 101.0f, 2);
  screen.draw_line(100.0f, 102.0f, 130.0f, 102.0f, 4);
  Pixels expected = pixels();
  for (int x = 110; x <= 120; ++x) expected[static_cast<std::size_t>(100 * ScreenWidth + x)] = 2;
  // The run on row 101 is already in the fill colour and stays unchanged. Its right end, 125, lies
  // past the start run's end at 120, and there the fill turns back up into 122..125. The matching
  // pocket on the left, 105..108, must stay 0.
  for (int x = 122; x <= 125; ++x) expected[static_cast<std::size_t>(100 * ScreenWidth + x)] = 2;
  screen.flood_fill(115.0f, 100.0f, 2, 4);
  EXPECT_TRUE(pixels() == expected);
  EXPECT_EQ(frame().at(106, 100), 0);  // the left pocket
}

TEST_F(ScreenTest, StartRunInTheFillColourIsExaminedBothWays) {
  // Two boxes, the inner one in colour 0, leave a border one pixel thick around 201..239 by
  // 201..219.
  screen.fill_box(200.0f, 200.0f, 240.0f, 220.0f, 4);
  screen.fill_box(201.0f, 201.0f, 239.0f, 219.0f, 0);
  // The start row is already in the fill colour over its whole width. Such a run stops a fill that
  // arrives from elsewhere, but as the start it must still let the fill spread up and down.
  screen.draw_line(201.0f, 210.0f, 239.0f, 210.0f, 2);
  screen.flood_fill(220.0f, 210.0f, 2, 4);
  for (int y = 201; y <= 219; ++y) {
    for (int x = 201; x <= 239; ++x) ASSERT_EQ(frame().at(x, y), 2) << x << "," << y;
  }
  EXPECT_EQ(frame().at(200, 210), 4);
  EXPECT_EQ(frame().at(241, 210), 0);
}

TEST(FloodFillQueue, TooSmallAQueueIsErrorSeven) {
  // Vertical walls below row 300 split the fill into many runs at once.
  auto comb = [](Screen& screen) {
    // 64 walls at x = 5, 15, ... 635 make 65 corridors that are joined only above row 300.
    for (int x = 5; x < ScreenWidth; x += 10) {
      screen.draw_line(static_cast<float>(x), 300.0f, static_cast<float>(x), 479.0f, 4);
    }
  };
  {
    test::World w;
    w.s.screen.enter_graphics_mode();
    comb(w.s.screen);
    // Starting in one corridor, the fill comes up into the open rows and meets the 64 others, far
    // more than 8 entries can serve.
    detail::set_fill_queue_limit(w.s.screen, 8);
    EXPECT_EQ(test::run_to_end([&] { w.s.screen.flood_fill(320.0f, 400.0f, 4); }), 0);
    EXPECT_NE(reported(w).find(NoMemory), std::string::npos) << reported(w);
  }
  {
    test::World w;
    w.s.screen.enter_graphics_mode();
    comb(w.s.screen);
    // The same fill with the limit left alone. Walls and fill share colour 4, so a corridor that
    // was missed would show as another colour.
    w.s.screen.flood_fill(320.0f, 400.0f, 4);
    for (auto p : w.s.screen.frame().pixels) ASSERT_EQ(p, 4);  // one connected area
  }
}

TEST(FloodFillQueue, RoomForFewerThanTwoEntriesFailsBeforeFilling) {
  for (std::size_t limit : {0u, 1u}) {
    SCOPED_TRACE(limit);
    test::World w;
    w.s.screen.enter_graphics_mode();
    detail::set_fill_queue_limit(w.s.screen, limit);
    EXPECT_EQ(test::run_to_end([&] { w.s.screen.flood_fill(320.0f, 400.0f, 4); }), 0);
    EXPECT_NE(reported(w).find(NoMemory), std::string::npos) << reported(w);
    // The fill starts at row 400, so a pixel painted before the failure would be found here.
    EXPECT_FALSE(lit_below(w.s.screen.frame(), 160));
  }
}

TEST(FloodFillQueue, TwoEntriesAreEnoughForAPlainDisc) {
  test::World w;
  w.s.screen.enter_graphics_mode();
  // Each row of the disc is a single run, so the fill never splits and the smallest accepted queue
  // is enough.
  detail::set_fill_queue_limit(w.s.screen, 2);
  w.s.screen.draw_circle(320, 240, 8.0f, 15);
  w.s.screen.flood_fill(320.0f, 240.0f, 15, 15);
  EXPECT_EQ(lit_pixels(w.s.screen.frame()), disc_of_radius8(320, 240));
}

}  // namespace
}  // namespace vl
