// UTF-8: what the window's key text and the font tables are decoded with, and what the screen
// text and the console are written in.
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(DecodeUtf8, OneCharacterAndWhereItEnds) {
  const struct {
    std::string_view text;
    std::optional<char32_t> code_point;
    std::size_t end;
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9x", U'\u00E9', 2},             // é
      {"\xE2\x96\x91", U'\u2591', 3},          // ░
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},  // a four-byte one
      {"\x80", std::nullopt, 1},               // a continuation byte first
      {"\xFF", std::nullopt, 1},               // no lead byte at all
      {"\xC3", std::nullopt, 1},               // cut short
      {"\xE2\x96", std::nullopt, 2},
      {"\xC3(", std::nullopt, 1},  // the next byte is no continuation
      {std::string_view("\0", 1), U'\0', 1},
  };
  for (const auto& c : cases) {
    std::size_t at = 0;
    EXPECT_EQ(decode_utf8(c.text, at), c.code_point) << c.text;
    EXPECT_EQ(at, c.end) << c.text;
  }
}

TEST(DecodeUtf8, ReadsBackWhatAppendWrites) {
  std::string text;
  std::vector<char32_t> written;
  for (char32_t cp = 0; cp < 0x110000; cp += cp < 0x1000 ? 1 : 97) {
    append_utf8(text, cp);
    written.push_back(cp);
  }
  std::size_t at = 0;
  for (const char32_t cp : written) ASSERT_EQ(decode_utf8(text, at), cp);
  EXPECT_EQ(at, text.size());
}

}  // namespace
}  // namespace vl
