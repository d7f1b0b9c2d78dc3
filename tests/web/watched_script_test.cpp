/*
 * Passes script text to read_watched_script and checks both outcomes: no value and an exact
 * message for input that cannot be played, or a script whose redirection, kind and length follow
 * from its lines.
 */
#include "machines/web/watched_script.h"

#include <gtest/gtest.h>

#include <string>

namespace vl {
namespace {

// What keeps a file or a link from being played, each with the reason the page shows.
TEST(WatchedScript, WhatCannotBePlayedSaysWhy) {
  // The last case is nothing but a comment, so its message also shows that the size is reported
  // ahead of having nothing to play.
  const struct {
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"", "it is empty"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "it is not a key script: it holds binary data"},
      {"idle\nkey Foo\n", "line 2: unknown key 'Foo'"},
      {"# only a comment\n\nredirected\n",
       "it holds nothing to play: no key, wait, idle or snap line"},
      {std::string(MaxWatchedScriptBytes + 1, '#'), "it is larger than the page plays (1024 KiB)"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(read_watched_script(c.bytes, &error).has_value()) << c.reason;
    EXPECT_EQ(error, c.reason);
  }
}

TEST(WatchedScript, AScriptIsReadWithItsRedirection) {
  std::string error;
  const auto script = read_watched_script("redirected\nidle\ntype x\nwait 10\n", &error);
  ASSERT_TRUE(script.has_value()) << error;
  EXPECT_TRUE(script->redirected());
  EXPECT_EQ(script->kind(), KeyScript::Kind::idle);
  EXPECT_EQ(script->length(), nearest_machine_time(std::chrono::milliseconds{10}));
  // The limit is the page's, inclusive.
  std::string largest(MaxWatchedScriptBytes - 5, '\n');
  // These five bytes bring the total to exactly MaxWatchedScriptBytes and give the blank lines
  // something to play.
  largest += "idle\n";
  EXPECT_TRUE(read_watched_script(largest, &error).has_value()) << error;
}

}  // namespace
}  // namespace vl
