// The game's numeric rules: conversion to a 16-bit integer, integer part, conditions.
#include "game/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/world.h"

namespace vl {
namespace {

struct Conversion {
  float value;
  int expected;
};

TEST(ToInt16, RoundsToNearestWithHalvesToEven) {
  // Each exact half lies between two integers and goes to the even one, so 2.5 gives 2 and 3.5
  // gives 4. Rounding halves away from zero would give 3 for the first, and truncation would give
  // 3 for the second.
  const Conversion cases[] = {
      {2.5f, 2},           {3.5f, 4},           {0.5f, 0},  {1.5f, 2},   {-0.5f, 0},
      {-1.5f, -2},         {-2.5f, -2},         {2.4f, 2},  {2.6f, 3},   {-2.6f, -3},
      {7.0f, 7},           {32767.0f, 32767},   {-0.0f, 0}, {-7.0f, -7}, {32767.4f, 32767},
      {-32768.0f, -32768}, {-32768.5f, -32768},  // the tie goes to the even
                                                 // -32768, which fits
  };
  for (const auto& c : cases) {
    const auto converted = to_int16(c.value);
    // The assertion ends the test on an empty result, because reading the value of an empty
    // optional on the next line would be undefined.
    ASSERT_TRUE(converted.has_value()) << c.value;
    EXPECT_EQ(*converted, c.expected) << c.value;
  }
}

// The rule that pixels, tone lengths and the game's integers share, beyond the 16-bit range too.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  // Some values catch shortcuts. 0.49999999999999994 is the largest double below one half, and
  // adding 0.5 and taking the floor would round it up to 1. 22.0 * 0.75 is exactly 16.5, a tie
  // that goes to 16.
  const struct {
    double value, expected;
  } cases[] = {{2.5, 2},
               {3.5, 4},
               {-2.5, -2},
               {-3.5, -4},
               {0.49999999999999994, 0},
               {2.5000000000000004, 3},
               {1e15 + 0.5, 1e15},
               {1e15 + 1.5, 1e15 + 2},
               {4503599627370497.0, 4503599627370497.0},
               {-0.2, 0},
               {-0.7, -1},
               {-1.5, -2},
               {-7.25, -7},
               {22.0 * 0.75, 16},
               // Where the floor's shortcut through 64-bit integers stops, and past it.
               {3.9e18 + 512, 3.9e18 + 512},
               {-3.9e18 - 512, -3.9e18 - 512},
               {9.3e18, 9.3e18},
               {-1e300, -1e300}};
  for (const auto& c : cases) EXPECT_EQ(round_half_even(c.value), c.expected) << c.value;
  // Zero and negative zero compare equal, so this line says nothing about the sign; the signbit
  // check after it does.
  EXPECT_EQ(round_half_even(-0.5), 0.0);
  EXPECT_TRUE(std::signbit(round_half_even(-0.0)));
  EXPECT_TRUE(std::isnan(round_half_even(std::nan(""))));
  EXPECT_EQ(round_half_even(-std::numeric_limits<double>::infinity()),
            -std::numeric_limits<double>::infinity());
}

TEST(ToInt16, ValuesBeyondSixteenBitsDoNotConvert) {
  // The range is judged after rounding: 32767.5 goes to the even 32768, which does not fit, while
  // -32768.5 above goes to -32768, which does.
  const float cases[] = {32767.5f,  // ties to 32768
                         32768.0f,
                         -32769.0f,
                         1e10f,
                         -1e10f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  for (float value : cases) EXPECT_FALSE(to_int16(value).has_value()) << value;
}

TEST(ToInteger, OverflowIsRunTimeErrorSix) {
  test::World w("", /*redirected=*/true);
  w.s.runtime.start();
  int converted = 0;
  const int status = test::run_to_end([&] {
    converted = to_integer(w.s.runtime, 12.5f);
    // The result of this call is dropped, so converted still holds the 12 that the tie at 12.5
    // rounded to. The failure shows in the console text, while the exit status stays 0.
    to_integer(w.s.runtime, 40000.0f);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(converted, 12);
  // The byte \x82 is an accented e in the DOS code pages 437 and 850. The escape ends there
  // because p is not a hexadecimal digit.
  EXPECT_NE(w.machine.console_output().find("D\x82passement de capacit\x82"), std::string::npos)
      << w.machine.console_output();
}

TEST(IntegerPart, IsTheFloor) {
  // The negative case tells a floor from a truncation: -3.2 goes down to -4, where dropping the
  // fraction would give -3.
  const struct {
    float value;
    float expected;
  } cases[] = {{7.9f, 7.0f},  {-3.2f, -4.0f}, {5.5f, 5.0f}, {17.9f, 17.0f},
               {4.99f, 4.0f}, {-5.0f, -5.0f}, {0.0f, 0.0f}, {3.0f, 3.0f}};
  for (const auto& c : cases) EXPECT_EQ(integer_part(c.value), c.expected) << c.value;
}

TEST(Conditions, AreMinusOneAndZeroCombinedBitwise) {
  // True is -1 because all its bits are set, so a bitwise AND with it leaves the other operand as
  // it was.
  EXPECT_EQ(condition(true), -1);
  EXPECT_EQ(condition(false), 0);
  EXPECT_EQ(cond_and(-1, -1), -1);
  EXPECT_EQ(cond_and(-1, 0), 0);
  EXPECT_EQ(cond_and(0, -1), 0);
  EXPECT_EQ(cond_or(0, 0), 0);
  EXPECT_EQ(cond_or(0, -1), -1);
  EXPECT_EQ(cond_or(-1, 0), -1);
  // Bitwise, not logical: 1 AND 2 is 0.
  EXPECT_EQ(cond_and(1, 2), 0);
  EXPECT_EQ(cond_or(1, 2), 3);
  EXPECT_TRUE(is_true(-1));
  EXPECT_FALSE(is_true(0));
}

}  // namespace
}  // namespace vl
