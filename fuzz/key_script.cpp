// The key script reader on any text: a script, or an error naming one of the text's lines. A
// script that reads is then played through a whole game on a fresh headless machine, which ends
// once the script is used up.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "game/game.h"
#include "tests/support/played_game.h"

namespace {

[[noreturn]] void fail(std::string_view text, const std::string& what) {
  std::fprintf(stderr, "key_script: %s\nscript text:\n%.*s\n", what.c_str(),
               static_cast<int>(text.size()), text.data());
  std::abort();
}

// Lines as the reader counts them: each '\n' ends one, and text after the last one is one more.
std::size_t line_count(std::string_view text) {
  const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// "line N: " with N from 1 to the number of lines.
void check_message(std::string_view text, std::string_view message) {
  constexpr std::string_view Lead = "line ";
  if (message.substr(0, Lead.size()) != Lead)
    fail(text, "error without 'line ': " + std::string(message));
  std::size_t i = Lead.size();
  std::size_t n = 0;
  const std::size_t first_digit = i;
  while (i < message.size() && message[i] >= '0' && message[i] <= '9' && i - first_digit < 12)
    n = n * 10 + static_cast<std::size_t>(message[i++] - '0');
  if (i == first_digit || message[first_digit] == '0')
    fail(text, "error without a line number: " + std::string(message));
  if (message.substr(i, 2) != ": ")
    fail(text, "line number not followed by ': ': " + std::string(message));
  if (n < 1 || n > line_count(text))
    fail(text, "error names a line the text does not have: " + std::string(message));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vl::KeyScript script;
  try {
    script = vl::parse_key_script(text);
  } catch (const vl::KeyScriptError& error) {
    check_message(text, error.what());
    return 0;
  }

  // Pictures are not written from here.
  script.drop_snaps();
  // A fresh world for every input, made in storage kept from one input to the next: on the
  // stack, where its machine and its screen each hold a whole picture, the sanitizer clears the
  // guard memory of half a megabyte of stack at every throw, and on the heap it maps it anew.
  static std::optional<vl::test::World> world;
  static std::optional<vl::Game> game;
  world.emplace(std::move(script));
  game.emplace(world->s);
  const int status = vl::test::play_game(*world, *game);
  game.reset();
  world.reset();
  if (status != 0) fail(text, "the game ended with status " + std::to_string(status));
  return 0;
}
