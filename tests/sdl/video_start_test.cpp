/*
 * Checks that video_driver_asked() finds a driver in a comma-separated list by its whole name and
 * without regard to case: offscreenx and off do not match offscreen, an empty entry is passed
 * over, and a null or empty list asks for nothing.
 */
#include "machines/window/sdl/video_start.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(VideoDriverAsked, NamesInTheListOnly) {
  struct Case {
    const char* asked;
    const char* driver;
    bool expected;
  };
  const Case cases[] = {
      {"offscreen", "offscreen", true},   {"x11,offscreen", "offscreen", true},
      {"OffScreen", "offscreen", true},   {"offscreen,x11", "offscreen", true},
      {"offscreenx", "offscreen", false}, {"off", "offscreen", false},
      {"x11", "offscreen", false},        {"", "dummy", false},
      {nullptr, "dummy", false},          {"x11,,dummy", "dummy", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(video_driver_asked(c.asked, c.driver), c.expected)
        << (c.asked ? c.asked : "(unset)") << " / " << c.driver;
  }
}

}  // namespace
}  // namespace vl
