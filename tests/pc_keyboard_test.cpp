/*
 * Tables of key events are run through translate_key, which answers with a pair of bytes or with
 * nothing, and through us_character, which answers with a single byte. Events come from key() or
 * grey(), and check() compares the translation with the wanted pair and names the row that
 * differs. The last test ties the two functions together by walking the scan codes and asking both
 * about the same key. The tests share no state, so their order does not matter.
 */
#include "platform/pc_keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vl {
namespace {

// Modifier letters: c Ctrl, s Shift, a Alt, n Num Lock, l Caps Lock.
KeyEvent key(std::uint8_t scan, const char* mods = "", bool extended = false, int layout = -1) {
  // The down flag is not set here, so the tables rely on a new KeyEvent being a press; the release
  // case clears it by hand.
  KeyEvent e;
  e.scan = scan;
  e.extended = extended;
  // -1 stands for no character from the layout, and the US character is then expected: scan 0x10
  // gives 'q' with -1 but 'a' when the layout says 'a'.
  e.layout_char = layout;
  // The letters may come in any order, and an empty string leaves the modifiers as KeyEvent sets
  // them.
  for (const char* m = mods; *m; ++m) {
    switch (*m) {
      case 'c':
        e.mods.ctrl = true;
        break;
      case 's':
        e.mods.shift = true;
        break;
      case 'a':
        e.mods.alt = true;
        break;
      case 'n':
        e.mods.num_lock = true;
        break;
      case 'l':
        e.mods.caps_lock = true;
        break;
      default:
        // This records a failure without leaving the function, so a mistyped letter in a table
        // fails the test even if the translation happens to match.
        ADD_FAILURE() << "unknown modifier " << *m;
    }
  }
  return e;
}

// The extended flag is what separates a grey key from the keypad key with the same scan code: 0x48
// gives (0xE0, 72) when grey and (0, 72) on the keypad.
KeyEvent grey(std::uint8_t scan, const char* mods = "") {
  return key(scan, mods, true);
}

struct Case {
  const char* name;
  KeyEvent event;
  // An empty optional means the key must give nothing at all, which differs from a pair whose
  // character is 0.
  std::optional<KeyPair> pair;
};

// Both bytes are printed as decimal numbers, so control codes and zeros stay readable: Enter shows
// as "(13, 28)".
std::string describe(const std::optional<KeyPair>& p) {
  if (!p) return "nothing";
  return "(" + std::to_string(p->ch) + ", " + std::to_string(p->scan) + ")";
}

// A mismatch does not stop the table, so one run reports all the wrong rows; the name in the
// message is needed because they share one source line.
void check(const Case& c) {
  const std::optional<KeyPair> got = translate_key(c.event);
  EXPECT_EQ(got, c.pair) << c.name << ": got " << describe(got) << ", want " << describe(c.pair);
}

constexpr std::nullopt_t None = std::nullopt;

// A character key gives its character and its own scan code. Shift and Caps Lock cancel each other
// on a letter, so both together give 'a' again. Shift+Tab is the exception: its character is 0 and
// only the code 15 tells it.
TEST(TranslateKey, CharacterKeys) {
  const Case cases[] = {
      {"a", key(0x1E), KeyPair{'a', 0x1E}},
      {"Shift+a", key(0x1E, "s"), KeyPair{'A', 0x1E}},
      {"Caps a", key(0x1E, "l"), KeyPair{'A', 0x1E}},
      {"Caps Shift+a", key(0x1E, "ls"), KeyPair{'a', 0x1E}},
      {"Caps 1", key(0x02, "l"), KeyPair{'1', 0x02}},  // Caps Lock is for letters only
      {"Shift+1", key(0x02, "s"), KeyPair{'!', 0x02}},
      {"Shift+2", key(0x03, "s"), KeyPair{'@', 0x03}},
      {"8", key(0x09), KeyPair{'8', 0x09}},
      {"m", key(0x32), KeyPair{'m', 0x32}},
      {"q", key(0x10), KeyPair{'q', 0x10}},
      {"Shift+/", key(0x35, "s"), KeyPair{'?', 0x35}},
      {"Shift+'", key(0x28, "s"), KeyPair{'"', 0x28}},
      {"`", key(0x29), KeyPair{'`', 0x29}},
      {"Shift+\\", key(0x2B, "s"), KeyPair{'|', 0x2B}},
      {"Shift+=", key(0x0D, "s"), KeyPair{'+', 0x0D}},
      {"Space", key(0x39), KeyPair{' ', 0x39}},
      {"Enter", key(0x1C), KeyPair{13, 0x1C}},
      {"Esc", key(0x01), KeyPair{27, 0x01}},
      {"Backspace", key(0x0E), KeyPair{8, 0x0E}},
      {"Tab", key(0x0F), KeyPair{9, 0x0F}},
      {"Shift+Tab", key(0x0F, "s"), KeyPair{0, 15}},
  };
  for (const Case& c : cases) check(c);
}

TEST(TranslateKey, CtrlKeys) {
  // Cursor keys change their second byte under Ctrl, Left from 75 to 115. The first byte still
  // tells grey (0xE0) from keypad (0), and Num Lock does not bring the digit back.
  const Case cases[] = {
      {"Ctrl+A", key(0x1E, "c"), KeyPair{1, 0x1E}},
      {"Ctrl+C", key(0x2E, "c"), KeyPair{3, 0x2E}},
      {"Ctrl+Z", key(0x2C, "c"), KeyPair{26, 0x2C}},
      {"Ctrl+Shift+Caps C", key(0x2E, "csl"), KeyPair{3, 0x2E}},
      {"Ctrl+2", key(0x03, "c"), KeyPair{0, 3}},
      {"Ctrl+6", key(0x07, "c"), KeyPair{30, 0x07}},
      {"Ctrl+-", key(0x0C, "c"), KeyPair{31, 0x0C}},
      {"Ctrl+[", key(0x1A, "c"), KeyPair{27, 0x1A}},
      {"Ctrl+\\", key(0x2B, "c"), KeyPair{28, 0x2B}},
      {"Ctrl+]", key(0x1B, "c"), KeyPair{29, 0x1B}},
      {"Ctrl+Enter", key(0x1C, "c"), KeyPair{10, 0x1C}},
      {"Ctrl+Backspace", key(0x0E, "c"), KeyPair{127, 0x0E}},
      {"Ctrl+1", key(0x02, "c"), None},
      {"Ctrl+;", key(0x27, "c"), None},
      {"Ctrl+PrtSc", grey(0x37, "c"), KeyPair{0, 114}},
      {"PrtSc", grey(0x37), None},
      {"Ctrl+Up", grey(0x48, "c"), KeyPair{0xE0, 141}},
      {"Ctrl+Down", grey(0x50, "c"), KeyPair{0xE0, 145}},
      {"Ctrl+Left", grey(0x4B, "c"), KeyPair{0xE0, 115}},
      {"Ctrl+Right", grey(0x4D, "c"), KeyPair{0xE0, 116}},
      {"Ctrl+End", grey(0x4F, "c"), KeyPair{0xE0, 117}},
      {"Ctrl+PgDn", grey(0x51, "c"), KeyPair{0xE0, 118}},
      {"Ctrl+Home", grey(0x47, "c"), KeyPair{0xE0, 119}},
      {"Ctrl+PgUp", grey(0x49, "c"), KeyPair{0xE0, 132}},
      {"Ctrl+keypad Left", key(0x4B, "cn"), KeyPair{0, 115}},
      {"Ctrl+keypad PgUp", key(0x49, "c"), KeyPair{0, 132}},
      {"Ctrl+keypad Up", key(0x48, "c"), KeyPair{0, 141}},
  };
  for (const Case& c : cases) check(c);
}

// Letters give 0 and their scan code, so Q at 0x10 is 16. The top row is moved up by 118 instead:
// 1 has scan code 2 and gives 120, and = has 13 and gives 131. Tab gives 165, which keeps it apart
// from the 15 of Shift+Tab, and Space keeps its character.
TEST(TranslateKey, AltKeys) {
  const Case cases[] = {
      {"Alt+Q", key(0x10, "a"), KeyPair{0, 16}},
      {"Alt+M", key(0x32, "a"), KeyPair{0, 50}},
      {"Alt+Shift+A", key(0x1E, "as"), KeyPair{0, 30}},
      {"Ctrl+Alt+A", key(0x1E, "ca"), KeyPair{0, 30}},  // Alt comes before Ctrl
      {"Alt+1", key(0x02, "a"), KeyPair{0, 120}},
      {"Alt+0", key(0x0B, "a"), KeyPair{0, 129}},
      {"Alt+-", key(0x0C, "a"), KeyPair{0, 130}},
      {"Alt+=", key(0x0D, "a"), KeyPair{0, 131}},
      {"Alt+Esc", key(0x01, "a"), KeyPair{0, 1}},
      {"Alt+Backspace", key(0x0E, "a"), KeyPair{0, 14}},
      {"Alt+Enter", key(0x1C, "a"), KeyPair{0, 28}},
      {"Alt+Tab", key(0x0F, "a"), KeyPair{0, 165}},
      {"Alt+Space", key(0x39, "a"), KeyPair{' ', 0x39}},
      {"Alt+keypad 5", key(0x4C, "an"), None},
  };
  for (const Case& c : cases) check(c);
}

// F1 to F10 form runs of ten, tested at both ends: plain from 59, Shift from 84, Ctrl from 94 and
// Alt from 104, so Shift+F10 is 84 + 9 = 93. F11 and F12 stand outside these runs, starting at 133
// and going up by 2 for Shift, Ctrl and Alt in turn.
TEST(TranslateKey, FunctionKeys) {
  const Case cases[] = {
      {"F1", key(0x3B), KeyPair{0, 59}},
      {"F10", key(0x44), KeyPair{0, 68}},
      {"Shift+F1", key(0x3B, "s"), KeyPair{0, 84}},
      {"Shift+F10", key(0x44, "s"), KeyPair{0, 93}},
      {"Ctrl+F1", key(0x3B, "c"), KeyPair{0, 94}},
      {"Ctrl+F10", key(0x44, "c"), KeyPair{0, 103}},
      {"Alt+F1", key(0x3B, "a"), KeyPair{0, 104}},
      {"Alt+F10", key(0x44, "a"), KeyPair{0, 113}},
      {"F11", key(0x57), KeyPair{0, 133}},
      {"F12", key(0x58), KeyPair{0, 134}},
      {"Shift+F11", key(0x57, "s"), KeyPair{0, 135}},
      {"Shift+F12", key(0x58, "s"), KeyPair{0, 136}},
      {"Ctrl+F11", key(0x57, "c"), KeyPair{0, 137}},
      {"Ctrl+F12", key(0x58, "c"), KeyPair{0, 138}},
      {"Alt+F11", key(0x57, "a"), KeyPair{0, 139}},
      {"Alt+F12", key(0x58, "a"), KeyPair{0, 140}},
  };
  for (const Case& c : cases) check(c);
}

// Shift reverses Num Lock on the keypad: exactly one of the two gives the digit, both or neither
// the cursor key. Grey cursor keys ignore both. Grey Enter and / keep their character and carry
// 0xE0 in the scan byte instead, the other way round from the grey cursor keys.
TEST(TranslateKey, KeypadAndGreyKeys) {
  const Case cases[] = {
      {"KP8 Num Lock", key(0x48, "n"), KeyPair{'8', 0x48}},
      {"KP5 Num Lock", key(0x4C, "n"), KeyPair{'5', 0x4C}},
      {"KP4 Num Lock", key(0x4B, "n"), KeyPair{'4', 0x4B}},
      {"KP6 Num Lock", key(0x4D, "n"), KeyPair{'6', 0x4D}},
      {"KP0 Num Lock", key(0x52, "n"), KeyPair{'0', 0x52}},
      {"KP. Num Lock", key(0x53, "n"), KeyPair{'.', 0x53}},
      {"Shift+KP8 Num Lock", key(0x48, "ns"), KeyPair{0, 72}},
      {"Shift+KP8", key(0x48, "s"), KeyPair{'8', 0x48}},
      {"KP Home", key(0x47), KeyPair{0, 71}},
      {"KP Up", key(0x48), KeyPair{0, 72}},
      {"KP PgUp", key(0x49), KeyPair{0, 73}},
      {"KP Left", key(0x4B), KeyPair{0, 75}},
      {"KP 5", key(0x4C), KeyPair{0, 76}},
      {"KP Right", key(0x4D), KeyPair{0, 77}},
      {"KP End", key(0x4F), KeyPair{0, 79}},
      {"KP Down", key(0x50), KeyPair{0, 80}},
      {"KP PgDn", key(0x51), KeyPair{0, 81}},
      {"KP Ins", key(0x52), KeyPair{0, 82}},
      {"KP Del", key(0x53), KeyPair{0, 83}},
      {"KP*", key(0x37, "n"), KeyPair{'*', 0x37}},
      {"KP-", key(0x4A), KeyPair{'-', 0x4A}},
      {"KP+", key(0x4E, "n"), KeyPair{'+', 0x4E}},
      {"KP Enter", grey(0x1C, "n"), KeyPair{13, 0xE0}},
      {"KP /", grey(0x35), KeyPair{'/', 0xE0}},
      {"Up", grey(0x48), KeyPair{0xE0, 72}},
      {"Shift+Up", grey(0x48, "sn"), KeyPair{0xE0, 72}},
      {"Home", grey(0x47), KeyPair{0xE0, 71}},
      {"Del", grey(0x53, "n"), KeyPair{0xE0, 83}},
      {"Ins", grey(0x52), KeyPair{0xE0, 82}},
      {"PgDn", grey(0x51), KeyPair{0xE0, 81}},
  };
  for (const Case& c : cases) check(c);
}

TEST(TranslateKey, KeysWithoutAnEntry) {
  // Only the down flag differs from the plain press that gives 'a' above, so the empty answer can
  // come from nothing else.
  KeyEvent release = key(0x1E);
  release.down = false;
  // Scan code 0x4C gives nothing only when grey; on the keypad it is the 5 and gives (0, 76).
  const Case cases[] = {
      {"release of a", release, None},       {"Left Ctrl", key(0x1D, "c"), None},
      {"Right Ctrl", grey(0x1D, "c"), None}, {"Left Shift", key(0x2A, "s"), None},
      {"Right Shift", key(0x36, "s"), None}, {"Alt", key(0x38, "a"), None},
      {"AltGr", grey(0x38, "a"), None},      {"Caps Lock", key(0x3A, "l"), None},
      {"Num Lock", key(0x45, "n"), None},    {"Scroll Lock", key(0x46), None},
      {"Ctrl+Break", grey(0x46, "c"), None}, {"SysRq", key(0x54, "a"), None},
      {"Windows key", grey(0x5B), None},     {"grey code 0x4C", grey(0x4C), None},
  };
  for (const Case& c : cases) check(c);
}

// The layout's character replaces the first byte and the scan code stays. Ctrl and Alt go by the
// key instead: scan 0x10 with Ctrl gives 17, for Q, though the layout types 'a'. A character
// without a key has scan code 0, which also keeps a typed 0xE0 apart from the grey cursor keys,
// whose second byte is not 0.
TEST(TranslateKey, LayoutCharacterReplacesTheUsCharacter) {
  const Case cases[] = {
      {"q typing a", key(0x10, "", false, 'a'), KeyPair{'a', 0x10}},
      {"Shift+2 typing e-acute", key(0x03, "s", false, 0x82), KeyPair{0x82, 0x03}},
      {"no key, only a character", key(0, "", false, 0x85), KeyPair{0x85, 0}},
      {"no key, byte 0xE0", key(0, "", false, 0xE0), KeyPair{0xE0, 0}},
      {"Ctrl keeps the key's code", key(0x10, "c", false, 'a'), KeyPair{17, 0x10}},
      {"Alt keeps the key's code", key(0x10, "a", false, 'a'), KeyPair{0, 16}},
      {"F1 has no character", key(0x3B, "", false, 'x'), KeyPair{0, 59}},
      {"grey Up has no character", grey(0x48), KeyPair{0xE0, 72}},
      {"no key and no character", key(0), None},
  };
  for (const Case& c : cases) check(c);
}

// 0 means no character, which covers Shift+Tab and codes as high as 0xFF. The keypad star at 0x37
// is 0 here too, although translate_key gives it '*'.
TEST(UsCharacter, MapsTheMainBlock) {
  struct CharCase {
    std::uint8_t scan;
    bool shift;
    std::uint8_t ch;
  };
  const CharCase cases[] = {
      {0x02, false, '1'}, {0x0B, false, '0'}, {0x0B, true, ')'},  {0x10, false, 'q'},
      {0x10, true, 'Q'},  {0x1A, true, '{'},  {0x27, false, ';'}, {0x27, true, ':'},
      {0x29, true, '~'},  {0x2C, false, 'z'}, {0x35, false, '/'}, {0x39, true, ' '},
      {0x1C, false, 13},  {0x0F, false, 9},   {0x0F, true, 0},    {0x01, false, 27},
      {0x0E, true, 8},    {0x1D, false, 0},   {0x2A, true, 0},    {0x37, false, 0},
      {0x48, false, 0},   {0x3B, false, 0},   {0x00, false, 0},   {0xFF, false, 0},
  };
  for (const CharCase& c : cases)
    EXPECT_EQ(us_character(c.scan, c.shift), c.ch)
        << "scan " << int(c.scan) << " shift " << c.shift;
}

TEST(UsCharacter, EveryCharacterTypedIsTheOneTranslated) {
  // Scan code 0 is left out because it stands for no key, and translate_key gives nothing for it
  // without a layout character.
  for (int scan = 1; scan < 0x80; ++scan) {
    for (bool shift : {false, true}) {
      const std::uint8_t ch = us_character(static_cast<std::uint8_t>(scan), shift);
      // There is no character to compare here, yet translate_key may still answer, as it does with
      // (0, 59) for F1.
      if (ch == 0) continue;
      const auto pair = translate_key(key(static_cast<std::uint8_t>(scan), shift ? "s" : ""));
      // The test must stop here on an empty answer, because the next line reads the pair.
      ASSERT_TRUE(pair.has_value()) << scan;
      // The parentheses keep the macro from taking the comma inside the braces as the start of
      // another argument.
      EXPECT_EQ(*pair, (KeyPair{ch, static_cast<std::uint8_t>(scan)})) << scan << " " << shift;
    }
  }
}

}  // namespace
}  // namespace vl
