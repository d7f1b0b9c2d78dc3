#include "tests/soak/soak_script.h"

#include <array>
#include <random>
#include <string_view>

namespace vl::soak {
namespace {

// Keys that end the title. Those pressed after the first one are typed into the size prompt,
// so none of them may type a digit or break: the prompt then only ever sees them as a line
// that is asked again.
constexpr std::array<std::string_view, 26> TitleKeys{
    "type a",        "type Q",     "type z",     "type !",    "type .",   "key Space", "key Up",
    "key Down",      "key Left",   "key Right",  "key Home",  "key End",  "key F1",    "key F5",
    "key F10",       "key F12",    "key Ins",    "key Del",   "key Esc",  "key Tab",   "key Enter",
    "key Backspace", "key Ctrl+A", "key Ctrl+Z", "key Alt+X", "key PgDn",
};

// Answers that the size prompt refuses and asks again: not a number, overflow, a wrong type
// mark, out of range, or edited down to one of these.
constexpr std::array<std::string_view, 18> BadAnswers{
    "abc",
    "1E39",
    "5.5%",
    "-3",
    "18",
    "0",
    "4.99",
    "4",
    "",
    "100",
    "-17",
    "&H12",
    "1E2",
    "2.5E0",
    "x7",
    "12\\b\\b\\b-3",
    "17.5\\b\\b\\b\\b\\b99",
    "&O22",
};

// Keys the play loop drops: anything but the one-character texts 8, 5, 4 and 6.
constexpr std::array<std::string_view, 22> OtherPlayKeys{
    "type 7",    "type 9",    "type 0",    "type 1",     "type x",        "type M",
    "key Space", "key Enter", "key Esc",   "key Up",     "key Down",      "key Left",
    "key Right", "key F2",    "key F11",   "key Tab",    "key Backspace", "key Home",
    "key KP7",   "key Ins",   "key Alt+8", "key Ctrl+B",
};

// Keys that release a held program (and are swallowed doing it).
constexpr std::array<std::string_view, 8> ReleaseKeys{
    "type x", "type 8", "type 5", "key Space", "key Enter", "key Esc", "key F3", "key Ctrl+Break",
};

class Builder {
 public:
  explicit Builder(std::uint64_t seed) : rng_(seed) {}

  GamePlan build();

 private:
  std::size_t below(std::size_t n) { return rng_() % n; }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
  template <std::size_t N>
  std::string_view pick(const std::array<std::string_view, N>& from) {
    return from[below(N)];
  }
  void line(std::string_view text) {
    plan_.script += text;
    plan_.script += '\n';
  }
  void wait(std::size_t most_ms) { line("wait " + std::to_string(below(most_ms + 1))); }

  // A break ends the game; with the console in front of the player a key answers the prompt.
  void break_end(std::string_view key) {
    line(key);
    plan_.expected = Outcome::rupture;
    if (!plan_.redirected && chance(85)) {
      if (chance(50)) line("idle");
      line(pick(TitleKeys));
    }
  }

  bool title();
  bool size_prompt();
  void play_phase();
  std::string answer();

  std::mt19937_64 rng_;
  GamePlan plan_;
};

// False when the game already ends here.
bool Builder::title() {
  const std::size_t roll = below(100);
  if (roll < 5) {  // broken off while the circles are drawn or the title waits
    wait(4000);
    break_end("key Ctrl+Break");
    return false;
  }
  if (roll < 55) {  // one key once the title waits for it
    line("idle");
    line(chance(30) ? std::string_view("type 8") : pick(TitleKeys));
    return true;
  }
  // Keys pressed while the title is drawn; the first ends the wait, the rest are typed ahead.
  const std::size_t keys = 1 + below(4);
  for (std::size_t i = 0; i < keys; ++i) {
    if (chance(50)) wait(i == 0 ? 3000 : 200);
    line(pick(TitleKeys));
  }
  return true;
}

std::string Builder::answer() {
  const int n = plan_.size;
  const std::size_t roll = below(100);
  if (roll < 65) return std::to_string(n);
  if (roll < 80) return std::to_string(n) + (chance(50) ? ".5" : ".99");
  if (roll < 90) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string hex = "&H";
    if (n >= 16) hex += Hex[n / 16];
    hex += Hex[n % 16];
    return hex;
  }
  if (roll < 95) return "0" + std::to_string(n);
  return std::to_string(n) + "E0";
}

bool Builder::size_prompt() {
  // Whatever the title left typed ahead is ended as a line of its own first.
  line("idle");
  line("type \\r");
  const std::size_t bad = chance(50) ? 0 : 1 + below(4);
  for (std::size_t i = 0; i < bad; ++i) {
    line("idle");
    line("type " + std::string(pick(BadAnswers)) + "\\r");
    ++plan_.bad_answers;
  }
  const std::size_t roll = below(100);
  if (roll < 3) {  // Ctrl+C in the line editor
    line("idle");
    line("type 1");
    break_end("key Ctrl+C");
    return false;
  }
  if (roll < 6) {  // Ctrl+Break while the editor waits for a key
    line("idle");
    line("type 4");
    break_end("key Ctrl+Break");
    return false;
  }
  line("idle");
  line("type " + answer() + "\\r");
  return true;
}

void Builder::play_phase() {
  const std::size_t roll = below(100);
  const Player player = roll < 40 ? Player::random : roll < 75 ? Player::greedy : Player::winner;
  const Walk walk = play(plan_.size, player, rng_);
  // Some games are broken off, some scripts stop before the end: both at a random key.
  const bool broken = chance(12);
  const bool cut = !broken && chance(4);
  const std::size_t stop = below(walk.keys.size());

  std::string run;  // direction keys typed as one line
  auto flush = [&] {
    if (!run.empty()) line("type " + run);
    run.clear();
  };
  for (std::size_t i = 0; i < walk.keys.size(); ++i) {
    if ((broken || cut) && i == stop) {
      flush();
      if (broken) {
        if (chance(50)) line("idle");
        break_end("key Ctrl+Break");
      } else {
        plan_.expected = Outcome::ran_out;
      }
      return;
    }
    const std::size_t noise = below(1000);
    if (noise < 100) {
      flush();
      line(pick(OtherPlayKeys));
    } else if (noise < 130) {
      flush();
      wait(300);
    } else if (noise < 160) {
      flush();
      line("idle");
    } else if (noise < 170) {
      flush();
      line("key Ctrl+PrtSc");
      ++plan_.printer_toggles;
    } else if (noise < 180) {
      // Held once the type-ahead is used up; the next key that the program waits for releases
      // it. Until the program has seen the release, every key releases it again and is
      // swallowed, so the play goes on only once it polls again.
      flush();
      line("idle");
      line("key Ctrl+NumLock");
      line("idle");
      line(pick(ReleaseKeys));
      line("idle");
      ++plan_.pauses;
    }
    const char key = walk.keys[i];
    if (below(10) == 0) {  // the same move from the keypad
      flush();
      line(std::string("key KP") + key);
    } else {
      run += key;
    }
  }
  flush();
  plan_.expected = walk.outcome;
  // Keys typed after the end is decided are never read.
  if (chance(20)) line("type 8888\\r5x");
}

GamePlan Builder::build() {
  plan_.size = 5 + static_cast<int>(below(13));
  plan_.redirected = chance(15);
  if (title() && size_prompt()) play_phase();
  return plan_;
}

}  // namespace

GamePlan make_game(std::uint64_t seed) {
  return Builder(seed).build();
}

}  // namespace vl::soak
