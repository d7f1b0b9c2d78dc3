#include "platform/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "platform/cp437.h"

namespace vl {
namespace {

int lit_pixels(std::uint8_t byte) {
  int n = 0;
  for (int r = 0; r < GlyphHeight; ++r) n += __builtin_popcount(glyph(byte)[r]);
  return n;
}

TEST(Font, BlocksFillTheirPartOfTheCell) {
  for (int r = 0; r < GlyphHeight; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(glyph(0xDB)[r], 0xFF);                 // full block
    EXPECT_EQ(glyph(0xDC)[r], r < 8 ? 0x00 : 0xFF);  // lower half
    EXPECT_EQ(glyph(0xDF)[r], r < 8 ? 0xFF : 0x00);  // upper half
    EXPECT_EQ(glyph(0xDD)[r], 0xF0);                 // left half
    EXPECT_EQ(glyph(0xDE)[r], 0x0F);                 // right half
    EXPECT_EQ(glyph(0xB3)[r] & 0x18, 0x18);          // the vertical line runs through
  }
}

TEST(Font, PicturesComeFromTheFallbackFont) {
  // The VGA console font lacks the smileys and the house; they must still be there.
  for (std::uint8_t b : {0x01, 0x02, 0x0E, 0x7F}) EXPECT_GT(lit_pixels(b), 8) << int(b);
}

TEST(Font, BlankBytesDrawNothing) {
  for (std::uint8_t b : {0x00, 0x20, 0xFF}) EXPECT_EQ(lit_pixels(b), 0) << int(b);
}

TEST(Font, EveryOtherByteHasAGlyph) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x20 || b == 0xFF) continue;
    EXPECT_GT(lit_pixels(static_cast<std::uint8_t>(b)), 0) << "byte " << b;
  }
}

TEST(Font, GlyphsAreDistinctWhereTheCharactersDiffer) {
  for (int a = 0x21; a < 0x7F; ++a)
    for (int b = a + 1; b < 0x7F; ++b) {
      bool same = true;
      for (int r = 0; r < GlyphHeight; ++r) same = same && glyph(a)[r] == glyph(b)[r];
      EXPECT_FALSE(same) << a << " and " << b;
    }
  // e-acute is the e with an accent above it.
  bool accent_above = false;
  for (int r = 0; r < GlyphHeight; ++r)
    if (glyph('e')[r] == 0 && glyph(0x82)[r] != 0) accent_above = true;
  EXPECT_TRUE(accent_above);
}

TEST(Font, LetterAHasAnOpenTopAndTwoLegs) {
  const std::uint8_t* a = glyph('A');
  EXPECT_EQ(a[0], 0);  // a blank line above the letter
  EXPECT_GT(lit_pixels('A'), 20);
  // Both legs are lit near the bottom, with a gap between them.
  bool legs = false;
  for (int r = 10; r < 14; ++r) legs = legs || ((a[r] & 0xC0) && (a[r] & 0x06) && !(a[r] & 0x38));
  EXPECT_TRUE(legs);
}

TEST(Cp437, MapsThePcPictures) {
  EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');
  EXPECT_EQ(cp437_to_unicode(0x1F), U'\u25BC');
  EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437_to_unicode(0x41), U'A');
  EXPECT_EQ(cp437_to_unicode(0x82), U'\u00E9');
  EXPECT_EQ(cp437_to_unicode(0x85), U'\u00E0');
  EXPECT_EQ(cp437_to_unicode(0xDB), U'\u2588');
  EXPECT_EQ(cp437_to_unicode(0xE1), U'\u00DF');
  EXPECT_EQ(cp437_to_unicode(0xFF), U'\u00A0');
  EXPECT_EQ(cp437_to_utf8(std::string_view("\x01"
                                           "A\x82\x00\xDB",
                                           5)),
            "\u263A"
            "A\u00E9 \u2588");
}

TEST(Cp437, EveryByteHasItsOwnCharacter) {
  for (int a = 1; a < 256; ++a)  // 0x00 shows as a blank, like 0x20
    for (int b = a + 1; b < 256; ++b)
      EXPECT_NE(cp437_to_unicode(static_cast<std::uint8_t>(a)),
                cp437_to_unicode(static_cast<std::uint8_t>(b)))
          << a << " " << b;
}

}  // namespace
}  // namespace vl
