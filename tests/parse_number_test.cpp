// The number reader: the grammar of a typed number, its type marks and its rounding.
#include "services/parse_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace vl {
namespace {

using Kind = ParseResult::Kind;

// One line of input and what the reader should make of it. The value counts only for a number and
// the error code only for an error; expect_case ignores them otherwise.
struct Case {
  std::string line;
  Kind kind;
  float value = 0.0f;  // for a number
  int error = 0;       // for an error
};

Case num(std::string line, float value) {
  return {std::move(line), Kind::number, value, 0};
}
Case bad(std::string line) {
  return {std::move(line), Kind::not_a_number, 0.0f, 0};
}
Case err(std::string line, int error) {
  return {std::move(line), Kind::error, 0.0f, error};
}

void expect_case(const Case& c) {
  SCOPED_TRACE("line \"" + c.line + "\"");
  const ParseResult r = parse_number(c.line);
  // An assertion here leaves only this helper, so the remaining cases of a table still run. The
  // trace above names the line that failed.
  ASSERT_EQ(static_cast<int>(r.kind), static_cast<int>(c.kind));
  if (c.kind == Kind::number) {
    EXPECT_EQ(r.value, c.value);
  }
  if (c.kind == Kind::error) {
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(ParseNumber, DecimalGrammar) {
  // Blanks, tabs and line ends are skipped even between digits, so "1 2 . 5 E - 1" reads as
  // 12.5E-1, which is 1.25. Missing digits count as zero, and D marks an exponent just as E does.
  const Case cases[] = {
      num("12", 12.0f),
      num("", 0.0f),
      num("   ", 0.0f),
      num("-", 0.0f),
      num(".", 0.0f),
      num("E5", 0.0f),
      num("-E5", 0.0f),
      num("1 0", 10.0f),
      num(" +7.5 ", 7.5f),
      num("- 5", -5.0f),
      num("1 2 . 5 E - 1", 1.25f),
      num("\t12\n", 12.0f),
      num("1\r2", 12.0f),
      num("1e1", 10.0f),
      num("1D2", 100.0f),
      num("2d-1", 0.2f),
      num("1E", 1.0f),
      num("1E+", 1.0f),
      num("5.", 5.0f),
      num(".5", 0.5f),
      num("-0.25", -0.25f),
      num("0.1", 0.1f),
      num("007", 7.0f),
      num("0.000123", 0.000123f),
      bad("1.2.3"),
      bad("abc"),
      bad("5,6"),
      bad("5x"),
      bad("5-6"),
      bad("1E5E3"),
      bad("+-5"),
      bad("x5"),
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ParseNumber, OtherBases) {
  // Without a mark, a value that fits in 16 bits is read as signed: &HFFFF is 65535 - 65536 = -1.
  // The mark & makes it 32 bits wide and gives 65535, and &H10000 is too wide for 16 bits and
  // stays 65536. Unlike in decimals, a blank inside the number is refused.
  const Case cases[] = {
      num("&H10", 16.0f),
      num("&h1f", 31.0f),
      num("&17", 15.0f),
      num("&O17", 15.0f),
      num("&o777", 511.0f),
      num("&HFFFF", -1.0f),
      num("&H8000", -32768.0f),
      num("&H7FFF", 32767.0f),
      num("&HFFFF&", 65535.0f),
      num("&H10000", 65536.0f),
      num("&HFFFFFFFF", -1.0f),
      num("&H7FFF%", 32767.0f),
      num("&HFFFF!", -1.0f),
      num("&HFFFF#", -1.0f),
      num(" &H10  ", 16.0f),
      num("&", 0.0f),
      num("&H", 0.0f),
      err("&H8000%", 13),
      err("&H80000000&", 13),
      bad("&H 10"),
      bad("&8"),
      bad("&H10 %"),
      bad("&HG"),
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ParseNumber, TypeMarks) {
  // The marks % and & refuse a point or an exponent even when the value is whole, so 5.0% is error
  // 13. That error also wins over unreadable text after it, as in "5.5% x". The value is still
  // returned as a float, which turns 2147483647& into 2147483648.
  const Case cases[] = {
      num("5%", 5.0f),
      num("5 %", 5.0f),
      num("-32768%", -32768.0f),
      num("32767%", 32767.0f),
      num("%", 0.0f),
      num("5!", 5.0f),
      num("5.5#", 5.5f),
      num("2147483647&", 2147483648.0f),
      num("-2147483648&", -2147483648.0f),
      num("5% ", 5.0f),
      err("5.5%", 13),
      err("5.0%", 13),
      err("5.%", 13),
      err("5E0%", 13),
      err("40000%", 13),
      err("32768%", 13),
      err("-32769%", 13),
      err("2147483648&", 13),
      err("1.5&", 13),
      err("5.5% x", 13),
      bad("5%%"),
      bad("5%6"),
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ParseNumber, RangeAndRounding) {
  const float smallest = std::numeric_limits<float>::denorm_min();
  // Too large is error 6, while too small quietly becomes zero. Overflow is reported before a type
  // mark is judged, as in 1E400%, but not before the rest of the line is read: 1E39x is simply not
  // a number.
  const Case cases[] = {
      err("1E39", 6),
      err("-1E39", 6),
      err("1E400", 6),
      err("1E400%", 6),
      err("3.4028236E38", 6),
      num("3.4028235E38", std::numeric_limits<float>::max()),
      num("1E-45", smallest),
      num("-1E-40", -1e-40f),
      num("1E-46", 0.0f),
      num("1E-400", 0.0f),
      num("0E999999", 0.0f),
      bad("1E39x"),
      // 2^24 + 1 lies halfway between two floats: the even one wins.
      num("16777217", 16777216.0f),
      num("16777219", 16777220.0f),
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(ParseNumber, DigitsBeyondTheEighteenthOnlyScale) {
  // The exponent has to be combined with the digit count before the range is judged. A 1 with 320
  // zeros is beyond even a double, yet E-300 brings it back to 1e20.
  const Case cases[] = {
      num(std::string(22, '1'), 1111111111111111110000.0f),
      num("1" + std::string(300, '0') + "E-290", 1e10f),
      num("1" + std::string(320, '0') + "E-300", 1e20f),
      num("2." + std::string(300, '5'), 2.5555555f),
      // Leading zeros are not significant digits, wherever they stand.
      num("0." + std::string(299, '0') + "1E300", 1.0f),
      num(std::string(100, '0') + "3", 3.0f),
  };
  for (const Case& c : cases) expect_case(c);
}

// Any decimal of up to 7 digits, spelled with blanks between its bytes, reads as the float
// nearest to it.
TEST(ParseNumber, ShortDecimalsRoundToTheNearestFloat) {
  // The fixed seed gives the same lines on each run, so a failure can be repeated.
  std::mt19937 random(20240607);
  for (int i = 0; i < 20000; ++i) {
    const int digit_count = 1 + static_cast<int>(random() % 7);
    std::string digits;
    for (int d = 0; d < digit_count; ++d) digits.push_back(static_cast<char>('0' + random() % 10));
    // The point may stand before the first digit, after the last or anywhere between. With
    // exponents from -50 to 39 the lines reach past both ends of the float range: 123.4567E39
    // overflows.
    const int point = static_cast<int>(random() % static_cast<unsigned>(digit_count + 1));
    const int exponent = static_cast<int>(random() % 90) - 50;
    const bool negative = random() % 2 == 0;
    const std::string plain = std::string(negative ? "-" : "") + digits.substr(0, point) + "." +
                              digits.substr(point) + "E" + std::to_string(exponent);
    std::string spaced;
    for (char c : plain) {
      spaced.push_back(c);
      if (random() % 4 == 0) spaced.push_back(' ');
    }
    // The reference reads the spelling without blanks, because strtof would stop at the first
    // blank inside the number. It returns infinity on overflow, which here must match error 6.
    const float expected = std::strtof(plain.c_str(), nullptr);
    SCOPED_TRACE("line \"" + spaced + "\"");
    const ParseResult r = parse_number(spaced);
    if (std::isinf(expected)) {
      ASSERT_EQ(r.kind, Kind::error);
      ASSERT_EQ(r.error, 6);
    } else {
      ASSERT_EQ(r.kind, Kind::number);
      // A negative zero compares equal to zero: the sign of zero is not asserted.
      ASSERT_EQ(r.value, expected);
    }
  }
}

}  // namespace
}  // namespace vl
