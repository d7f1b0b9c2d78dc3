/*
 * Feeds indexed-colour frames to a ShownPicture and checks, after an update, the row span it
 * returns and the 32-bit pixels it holds. An update depends on what the same ShownPicture was
 * given before, so the later tests keep one alive through their edits and compare it with a new
 * one that whole() builds from the same frame. A changed row left undrawn then shows as a
 * difference in the pixels.
 */
#include "machines/web/shown_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace vl {
namespace {

constexpr std::size_t Pixels = static_cast<std::size_t>(ScreenWidth) * ScreenHeight;

// Sets only entries 0 to 4, so the tests draw with those indices alone. Entry 4 mixes levels to
// check the scaling from 0..63 to 0..255: 21, 42 and 63 must become 85, 170 and 255.
std::unique_ptr<Frame> blank_frame() {
  auto frame = std::make_unique<Frame>();
  frame->palette[0] = {0, 0, 0};
  frame->palette[1] = {63, 0, 0};
  frame->palette[2] = {0, 63, 0};
  frame->palette[3] = {0, 0, 63};
  frame->palette[4] = {21, 42, 63};
  return frame;
}

// What a picture shown from scratch holds: the reference every update is held to.
std::vector<std::uint32_t> whole(const Frame& frame) {
  ShownPicture fresh;
  const RowSpan rows = fresh.update(frame);
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.count, ScreenHeight);
  return {fresh.rgba(), fresh.rgba() + Pixels};
}

std::vector<std::uint32_t> shown(const ShownPicture& picture) {
  return {picture.rgba(), picture.rgba() + Pixels};
}

// The canvas takes the bytes R, G, B, A in that order, opaque.
TEST(ShownPicture, FirstPictureIsWholeInTheCanvasByteOrder) {
  auto frame = blank_frame();
  for (int i = 0; i < 5; ++i) frame->at(i, 7) = static_cast<std::uint8_t>(i);
  ShownPicture picture;
  const RowSpan rows = picture.update(*frame);
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.count, ScreenHeight);
  const std::uint8_t expected[5][4] = {
      {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {85, 170, 255, 255}};
  for (int i = 0; i < 5; ++i) {
    std::uint8_t bytes[4];
    // Copying the pixel out in memory order tests the bytes themselves, whatever integer they make
    // on this machine.
    std::memcpy(bytes, picture.rgba() + 7 * ScreenWidth + i, 4);
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(bytes[b], expected[i][b]) << "pixel " << i << " byte " << b;
  }
}

struct Edit {
  const char* what;
  std::vector<std::pair<int, int>> pixels;  // (x, y) set to colour 2
  RowSpan rows;
};

// After each edit only the rows between the first and the last changed one are new, and the
// picture is the one drawn whole.
TEST(ShownPicture, OnlyTheChangedRowsAreNew) {
  // The edits pile up on one frame, so their order matters: the last one finds (10, 30) already in
  // colour 2 and must report nothing. A span counts both its end rows, so 30 and 301 give 301 - 30
  // + 1 = 272.
  const std::vector<Edit> edits = {
      {"nothing", {}, {0, 0}},
      {"the top row's first pixel", {{0, 0}}, {0, 1}},
      {"the bottom row's last pixel", {{ScreenWidth - 1, ScreenHeight - 1}}, {479, 1}},
      {"a pixel in the middle of a word", {{333, 200}}, {200, 1}},
      {"two rows far apart", {{10, 30}, {600, 301}}, {30, 272}},
      {"the same colour written again", {{10, 30}}, {0, 0}},
  };
  auto frame = blank_frame();
  ShownPicture picture;
  picture.update(*frame);
  for (const Edit& edit : edits) {
    for (auto [x, y] : edit.pixels) frame->at(x, y) = 2;
    const RowSpan rows = picture.update(*frame);
    EXPECT_EQ(rows.first, edit.rows.first) << edit.what;
    EXPECT_EQ(rows.count, edit.rows.count) << edit.what;
    EXPECT_EQ(shown(picture), whole(*frame)) << edit.what;
  }
}

TEST(ShownPicture, ANewPaletteRedrawsEveryRow) {
  auto frame = blank_frame();
  frame->at(5, 5) = 1;
  ShownPicture picture;
  picture.update(*frame);
  frame->palette[1] = {0, 0, 63};
  const RowSpan rows = picture.update(*frame);
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.count, ScreenHeight);
  EXPECT_EQ(shown(picture), whole(*frame));
  EXPECT_EQ(picture.update(*frame).count, 0) << "the same palette again";
}

// Random strokes: the span holds every changed row and starts and ends on one, and what is
// shown is always the whole picture's expansion.
TEST(ShownPicture, RandomStrokesAlwaysShowTheWholePicture) {
  std::mt19937 random(20261226);
  auto frame = blank_frame();
  ShownPicture picture;
  picture.update(*frame);
  for (int round = 0; round < 200; ++round) {
    const Frame before = *frame;
    const int strokes = static_cast<int>(random() % 4);
    for (int s = 0; s < strokes; ++s) {
      const int y = static_cast<int>(random() % ScreenHeight);
      const int x = static_cast<int>(random() % ScreenWidth);
      // The length lies between 1 and ScreenWidth - x, so a stroke never runs into the next row:
      // at the last column it is 1.
      const int length = 1 + static_cast<int>(random() % (ScreenWidth - x));
      std::memset(&frame->at(x, y), static_cast<int>(random() % 5), length);
    }
    const RowSpan rows = picture.update(*frame);
    // Compares pixels instead of remembering the strokes, since a stroke in the colour already
    // there changes nothing.
    auto row_changed = [&](int y) {
      return std::memcmp(&before.pixels[static_cast<std::size_t>(y) * ScreenWidth],
                         &frame->at(0, y), ScreenWidth) != 0;
    };
    for (int y = 0; y < ScreenHeight; ++y) {
      if (row_changed(y)) {
        EXPECT_GE(y, rows.first) << "round " << round;
        EXPECT_LT(y, rows.first + rows.count) << "round " << round;
      }
    }
    // An empty span has no end rows to look at; if a row did change, the loop above has already
    // failed.
    if (rows.count > 0) {
      EXPECT_TRUE(row_changed(rows.first)) << "round " << round;
      EXPECT_TRUE(row_changed(rows.first + rows.count - 1)) << "round " << round;
    }
    ASSERT_EQ(shown(picture), whole(*frame)) << "round " << round;
  }
}

}  // namespace
}  // namespace vl
