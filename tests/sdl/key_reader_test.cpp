/*
 * Checks how SDL key and text events built by hand become PC key events, and which of those are
 * marked for the machine's queue. Small builders make the events, read() passes them in order to a
 * KeyReader and may end with flush(), and describe() spells out the result when a check fails. The
 * reader can hold a key press back until its text or something else arrives, so tests that look at
 * this waiting keep one reader over several read() calls and leave the flush out. The scan code
 * table and the code page 437 conversion are checked on their own, without a reader.
 */
#include "machines/window/sdl/key_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/pc_keyboard.h"

namespace vl {
namespace {

// SDL's text events are UTF-8.
constexpr const char* EAcute = "\xc3\xa9";
constexpr const char* EGrave = "\xc3\xa8";
constexpr const char* AGrave = "\xc3\xa0";
// Code page 437 has no euro sign, which makes this the sample for a character the PC can't show.
constexpr const char* Euro = "\xe2\x82\xac";

// SDL events made by hand, as SDL's event pump hands them over; no video or SDL_Init needed.
SDL_Event key_event(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.key.type = type;
  // The state follows from the type, so an event can't say both key down and released. keysym.sym
  // is left unset: the expected results rest on scancode, modifiers, repeat and text alone.
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  return e;
}
SDL_Event down(SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  return key_event(SDL_KEYDOWN, code, mod, repeat);
}
SDL_Event up(SDL_Scancode code, Uint16 mod = KMOD_NONE) {
  return key_event(SDL_KEYUP, code, mod);
}
SDL_Event text(const char* utf8) {
  SDL_Event e{};
  e.text.type = SDL_TEXTINPUT;
  // SDL_strlcpy cuts a text that is too long for the event's fixed array and still ends it with a
  // zero.
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}
// Neither key nor text: it serves to show that an unrelated event also ends the wait for text.
SDL_Event mouse_motion() {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  return e;
}

// What a reader makes of `events`, with the pump's end after the last one when `pump_end`.
std::vector<PcKey> read(KeyReader& reader, const std::vector<SDL_Event>& events,
                        bool pump_end = true) {
  std::vector<PcKey> out;
  for (const SDL_Event& e : events) reader.on_event(e, out);
  // Without the flush, a press still waiting for its text stays inside the reader, and the next
  // call with the same reader can supply that text.
  if (pump_end) reader.flush(out);
  return out;
}
// Uses a new reader for the call, so no held key or pending press carries over from earlier
// events.
std::vector<PcKey> read(const std::vector<SDL_Event>& events) {
  KeyReader reader;
  return read(reader, events);
}

std::string describe(const std::vector<PcKey>& keys) {
  std::string s;
  for (const PcKey& k : keys) {
    const KeyEvent& e = k.event;
    // Scan codes are printed in decimal: Ctrl+A without text reads "down 30 char -1 ctrl; ", where
    // 30 is 0x1E.
    s += std::string(e.down ? "down " : "up ") + (e.extended ? "E0 " : "") +
         std::to_string(e.scan) + " char " + std::to_string(e.layout_char) +
         (e.mods.ctrl ? " ctrl" : "") + (e.mods.shift ? " shift" : "") +
         (e.mods.alt ? " alt" : "") + (e.mods.num_lock ? " num" : "") +
         (e.mods.caps_lock ? " caps" : "") + (k.to_queue ? "" : " not-queued") + "; ";
  }
  return s;
}

// Several keys share a scan code and differ only in the extended flag, the E0 prefix on a PC: 0x48
// is keypad 8 without it and the Up arrow with it. Both fields are therefore compared. Right Shift
// is no such twin; it has its own code, 0x36.
TEST(PcScan, PositionsAsOnAUsKeyboard) {
  struct Case {
    SDL_Scancode code;
    std::uint8_t scan;
    bool extended;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, 0x1E, false},
      {SDL_SCANCODE_B, 0x30, false},
      {SDL_SCANCODE_M, 0x32, false},
      {SDL_SCANCODE_N, 0x31, false},
      {SDL_SCANCODE_Q, 0x10, false},
      {SDL_SCANCODE_W, 0x11, false},
      {SDL_SCANCODE_Z, 0x2C, false},
      {SDL_SCANCODE_1, 0x02, false},
      {SDL_SCANCODE_8, 0x09, false},
      {SDL_SCANCODE_0, 0x0B, false},
      {SDL_SCANCODE_F1, 0x3B, false},
      {SDL_SCANCODE_F10, 0x44, false},
      {SDL_SCANCODE_F11, 0x57, false},
      {SDL_SCANCODE_F12, 0x58, false},
      {SDL_SCANCODE_ESCAPE, 0x01, false},
      {SDL_SCANCODE_GRAVE, 0x29, false},
      {SDL_SCANCODE_SPACE, 0x39, false},
      {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
      {SDL_SCANCODE_RETURN, 0x1C, false},
      {SDL_SCANCODE_KP_ENTER, 0x1C, true},
      {SDL_SCANCODE_LCTRL, 0x1D, false},
      {SDL_SCANCODE_RCTRL, 0x1D, true},
      {SDL_SCANCODE_LALT, 0x38, false},
      {SDL_SCANCODE_RALT, 0x38, true},
      {SDL_SCANCODE_LSHIFT, 0x2A, false},
      {SDL_SCANCODE_RSHIFT, 0x36, false},
      {SDL_SCANCODE_SLASH, 0x35, false},
      {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
      {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
      {SDL_SCANCODE_PRINTSCREEN, 0x37, true},
      {SDL_SCANCODE_UP, 0x48, true},
      {SDL_SCANCODE_KP_8, 0x48, false},
      {SDL_SCANCODE_DELETE, 0x53, true},
      {SDL_SCANCODE_KP_PERIOD, 0x53, false},
      {SDL_SCANCODE_HOME, 0x47, true},
      {SDL_SCANCODE_KP_7, 0x47, false},
      {SDL_SCANCODE_KP_5, 0x4C, false},
      {SDL_SCANCODE_KP_0, 0x52, false},
      {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
      {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
  };
  for (const Case& c : cases) {
    const std::optional<PcScan> got = pc_scan(c.code);
    // Stops the test here, since the next lines dereference the optional.
    ASSERT_TRUE(got) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(got->scan, c.scan) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(got->extended, c.extended) << SDL_GetScancodeName(c.code);
  }
  // Keys without a position in the table give an empty result, not scan code 0.
  for (SDL_Scancode code : {SDL_SCANCODE_F13, SDL_SCANCODE_VOLUMEUP, SDL_SCANCODE_UNKNOWN})
    EXPECT_FALSE(pc_scan(code)) << SDL_GetScancodeName(code);
}

// The result is the byte, or -1 when there is none to type. The smiley U+263A and the house U+2302
// are the PC's pictures for bytes 0x01 and 0x7F; returning those bytes would type control codes,
// so they count as missing too.
TEST(Cp437FromUnicode, PrintableCharactersOnly) {
  struct Case {
    char32_t code_point;
    int byte;
  };
  const Case cases[] = {
      {U' ', 0x20},      {U'A', 0x41},      {U'~', 0x7E},
      {U'\u00C7', 0x80},  // C cedilla
      {U'\u00E9', 0x82}, {U'\u00E0', 0x85}, {U'\u00E8', 0x8A},
      {U'\u00A3', 0x9C},                                      // e acute, a grave, e grave, pound
      {U'\u00DF', 0xE1}, {U'\u00A0', 0xFF},                   // sharp s, no-break space
      {U'\u20AC', -1},   {U'\u0151', -1},   {U'\u00E3', -1},  // euro, o double acute, a tilde
      {U'\u263A', -1},   {U'\u2302', -1},   {char32_t{0x07}, -1},  // the PC's pictures of controls
  };
  // The unary plus promotes char32_t to an ordinary integer, which the stream prints as a number.
  for (const Case& c : cases)
    EXPECT_EQ(cp437_from_unicode(c.code_point), c.byte) << "U+" << std::hex << +c.code_point;
}

// F5 is sent because it types no text; the flush at the end of read() brings it out with its
// modifiers. Left and right Ctrl or Shift end in the same flag. Right Alt has no row here: its
// cases are the AltGr ones in the next test.
TEST(KeyReader, ModifierBitsOfTheEvent) {
  struct Case {
    Uint16 mod;
    KeyModifiers mods;
  };
  const Case cases[] = {
      {KMOD_NONE, {}},
      {KMOD_LCTRL, {.ctrl = true}},
      {KMOD_RCTRL, {.ctrl = true}},
      {KMOD_LSHIFT, {.shift = true}},
      {KMOD_RSHIFT, {.shift = true}},
      {KMOD_LALT, {.alt = true}},
      {KMOD_CAPS, {.caps_lock = true}},
      {KMOD_LCTRL | KMOD_RSHIFT | KMOD_LALT | KMOD_CAPS,
       {.ctrl = true, .shift = true, .alt = true, .caps_lock = true}},
  };
  for (const Case& c : cases) {
    const std::vector<PcKey> keys = read({down(SDL_SCANCODE_F5, c.mod)});
    ASSERT_EQ(keys.size(), 1u) << describe(keys);
    const KeyModifiers& m = keys[0].event.mods;
    EXPECT_EQ(m.ctrl, c.mods.ctrl) << c.mod;
    EXPECT_EQ(m.shift, c.mods.shift) << c.mod;
    EXPECT_EQ(m.alt, c.mods.alt) << c.mod;
    EXPECT_EQ(m.caps_lock, c.mods.caps_lock) << c.mod;
  }
  // Num Lock for a key off the keypad is the host's lock state.
  const std::vector<PcKey> keys = read({down(SDL_SCANCODE_F5, KMOD_NUM)});
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(keys[0].event.mods.num_lock);
}

// A key going down is paired with the text that follows it: the position stays the US one, the
// character is the layout's, in code page 437.
TEST(KeyReader, KeyDownTakesTheLayoutsCharacter) {
  struct Case {
    const char* name;
    SDL_Scancode code;
    Uint16 mod;
    const char* typed;
    std::uint8_t scan;
    int layout_char;
    bool to_queue;
    // Comes from translate_key() on the event, so the test covers the reader's fields and what the
    // keyboard code makes of them together.
    KeyPair pair;  // what the machine queues for it
  };
  // Shift with the French 8 shows that the layout wins: on a US keyboard scan code 0x09 with Shift
  // would be '*', but the text says '8'. In the last row AltGr arrives as Ctrl and Alt together,
  // and the queue must still get a plain '@' with 0x0B, not a Ctrl or Alt combination.
  const Case cases[] = {
      {"a on the AZERTY Q", SDL_SCANCODE_Q, KMOD_NONE, "a", 0x10, 'a', true, {'a', 0x10}},
      {"Shift+A", SDL_SCANCODE_Q, KMOD_LSHIFT, "A", 0x10, 'A', true, {'A', 0x10}},
      {"z on the QWERTZ Y", SDL_SCANCODE_Y, KMOD_NONE, "z", 0x15, 'z', true, {'z', 0x15}},
      {"e acute on the French 2",
       SDL_SCANCODE_2,
       KMOD_NONE,
       EAcute,
       0x03,
       0x82,
       true,
       {0x82, 0x03}},
      {"e grave on the French 7",
       SDL_SCANCODE_7,
       KMOD_NONE,
       EGrave,
       0x08,
       0x8A,
       true,
       {0x8A, 0x08}},
      {"8 with Shift on the French 8",
       SDL_SCANCODE_8,
       KMOD_LSHIFT,
       "8",
       0x09,
       '8',
       true,
       {'8', 0x09}},
      {"AltGr @ is no Alt key", SDL_SCANCODE_0, KMOD_RALT, "@", 0x0B, '@', true, {'@', 0x0B}},
      {"AltGr @ reported as Ctrl+Alt",
       SDL_SCANCODE_0,
       KMOD_LCTRL | KMOD_RALT,
       "@",
       0x0B,
       '@',
       true,
       {'@', 0x0B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyReader reader;
    std::vector<PcKey> keys = read(reader, {down(c.code, c.mod)}, false);
    // The press is held, because its character is not known before the text event. Sending it now
    // would queue the US character.
    EXPECT_TRUE(keys.empty()) << "sent before its text: " << describe(keys);
    // No flush here either: the text by itself must release the press, as one event and not as a
    // second key.
    keys = read(reader, {text(c.typed)}, false);
    ASSERT_EQ(keys.size(), 1u) << describe(keys);
    EXPECT_TRUE(keys[0].event.down);
    EXPECT_EQ(keys[0].event.scan, c.scan);
    EXPECT_FALSE(keys[0].event.extended);
    EXPECT_EQ(keys[0].event.layout_char, c.layout_char);
    EXPECT_EQ(keys[0].to_queue, c.to_queue);
    EXPECT_EQ(translate_key(keys[0].event), std::optional<KeyPair>(c.pair)) << describe(keys);

    // The release has no text to wait for. It must carry the same scan code as the press, or the
    // machine would see the key as still held.
    keys = read(reader, {up(c.code, c.mod)});
    ASSERT_EQ(keys.size(), 1u) << describe(keys);
    EXPECT_FALSE(keys[0].event.down);
    EXPECT_EQ(keys[0].event.scan, c.scan);
  }
}

// A layout_char of -1 also stands for a key that had no text, and such a key is queued with its US
// meaning. to_queue is what tells the two apart: here it is false, so AltGr+E with a euro sign
// doesn't type something else in its place.
TEST(KeyReader, CharacterThePcLacksReachesTheHandlerOnly) {
  const std::vector<PcKey> keys = read({down(SDL_SCANCODE_E, KMOD_RALT), text(Euro)});
  ASSERT_EQ(keys.size(), 1u) << describe(keys);
  EXPECT_EQ(keys[0].event.scan, 0x12);
  EXPECT_EQ(keys[0].event.layout_char, -1);
  EXPECT_FALSE(keys[0].to_queue);
}

TEST(KeyReader, KeyWithoutTextGoesOutWithTheUsCharacter) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    bool pump_end;
    // Counts what has come out by the end. With "next key" it is 1, since B is itself still
    // waiting and nothing flushes it; with "own release" it is 2, the held press first and then
    // the release.
    std::size_t keys;
  };
  // Whatever ends the wait for text: the pump's end, another event, the next key.
  const Case cases[] = {
      {"pump end", {down(SDL_SCANCODE_A, KMOD_LCTRL)}, true, 1},
      {"mouse", {down(SDL_SCANCODE_A, KMOD_LCTRL), mouse_motion()}, false, 1},
      {"next key", {down(SDL_SCANCODE_A, KMOD_LCTRL), down(SDL_SCANCODE_B, KMOD_LCTRL)}, false, 1},
      {"own release", {down(SDL_SCANCODE_A, KMOD_LCTRL), up(SDL_SCANCODE_A, KMOD_LCTRL)}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyReader reader;
    const std::vector<PcKey> keys = read(reader, c.events, c.pump_end);
    ASSERT_EQ(keys.size(), c.keys) << describe(keys);
    EXPECT_TRUE(keys[0].event.down);
    EXPECT_EQ(keys[0].event.scan, 0x1E);
    EXPECT_EQ(keys[0].event.layout_char, -1);
    EXPECT_TRUE(keys[0].to_queue);
    // With no layout character the pair comes from the US key at 0x1E, which is A; Ctrl makes it
    // 0x01.
    EXPECT_EQ(translate_key(keys[0].event), std::optional<KeyPair>(KeyPair{0x01, 0x1E}));
  }
}

// A modifier types no text, so its press isn't held: it comes out although nothing follows and
// there is no flush. Its own bit is already set in the event.
TEST(KeyReader, ModifierKeysGoOutAtOnce) {
  KeyReader reader;
  const std::vector<PcKey> keys = read(reader, {down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)}, false);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].event.scan, 0x2A);
  EXPECT_TRUE(keys[0].event.mods.shift);
}

TEST(KeyReader, TextWithoutAKeyIsAKeyWithNoPosition) {
  // A composed character, or one from an input method.
  std::vector<PcKey> keys = read({text(AGrave)});
  // No physical key will send a release for this character, so the reader makes both the press and
  // the release.
  ASSERT_EQ(keys.size(), 2u) << describe(keys);
  EXPECT_TRUE(keys[0].event.down);
  EXPECT_FALSE(keys[1].event.down);
  for (const PcKey& k : keys) {
    EXPECT_EQ(k.event.scan, 0);
    EXPECT_EQ(k.event.layout_char, 0x85);
  }
  // Scan code 0 goes into the queue along with the character, since there is no position to give.
  EXPECT_EQ(translate_key(keys[0].event), std::optional<KeyPair>(KeyPair{0x85, 0}));
  // Only the first character of a longer text counts; one the PC lacks gives nothing.
  keys = read({text("\xc3\xa9t\xc3\xa9")});
  ASSERT_EQ(keys.size(), 2u) << describe(keys);
  EXPECT_EQ(keys[0].event.layout_char, 0x82);
  EXPECT_TRUE(read({text(Euro)}).empty());
  EXPECT_TRUE(read({text("\xff\xfe")}).empty());  // not UTF-8
}

// The keypad's text says whether the host's Num Lock is on: a digit (or the decimal separator)
// means on. Shift turns it the other way, as on the PC.
TEST(KeyReader, KeypadFollowsTheHostsNumLock) {
  struct Case {
    const char* name;
    SDL_Scancode code;
    Uint16 mod;
    const char* typed;  // nullptr: no text came
    bool num_lock;
    std::optional<KeyPair> pair;
  };
  const Case cases[] = {
      {"8, Num Lock on", SDL_SCANCODE_KP_8, KMOD_NUM, "8", true, KeyPair{'8', 0x48}},
      {"8, Num Lock off", SDL_SCANCODE_KP_8, KMOD_NONE, nullptr, false, KeyPair{0, 0x48}},
      // The text decides, not the lock bit that came with the key.
      {"8, lock bit but no text", SDL_SCANCODE_KP_8, KMOD_NUM, nullptr, false, KeyPair{0, 0x48}},
      {"Shift+8, Num Lock on", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, nullptr, true,
       KeyPair{0, 0x48}},
      {"Shift+8, Num Lock off", SDL_SCANCODE_KP_8, KMOD_LSHIFT, "8", false, KeyPair{'8', 0x48}},
      {"0, Num Lock on", SDL_SCANCODE_KP_0, KMOD_NUM, "0", true, KeyPair{'0', 0x52}},
      {"decimal comma", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, ",", true, KeyPair{'.', 0x53}},
      {"Del, Num Lock off", SDL_SCANCODE_KP_PERIOD, KMOD_NONE, nullptr, false, KeyPair{0, 0x53}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SDL_Event> events{down(c.code, c.mod)};
    // A case without text sends the press alone, and the flush in read() settles it as "no digit
    // came".
    if (c.typed) events.push_back(text(c.typed));
    const std::vector<PcKey> keys = read(events);
    ASSERT_EQ(keys.size(), 1u) << describe(keys);
    EXPECT_EQ(keys[0].event.mods.num_lock, c.num_lock) << describe(keys);
    // The keypad's text is used for the lock state and not passed on as a character. That is why a
    // decimal comma from the host still gives '.' in the pair: translate_key() works from the
    // position and Num Lock.
    EXPECT_EQ(keys[0].event.layout_char, -1);
    EXPECT_TRUE(keys[0].to_queue);
    EXPECT_EQ(translate_key(keys[0].event), c.pair) << describe(keys);
  }
}

// Break, pause and printer, from the PC's own keys and from the substitutes: the press and the
// release at once; the key's own release, its repeats and its text are dropped.
TEST(KeyReader, BreakPauseAndPrinterKeys) {
  struct Case {
    const char* name;
    SDL_Scancode code;
    Uint16 mod;
    std::uint8_t scan;
    bool extended;
    bool ctrl;
  };
  const Case cases[] = {
      {"Ctrl+Alt+B: Ctrl+Break", SDL_SCANCODE_B, KMOD_LCTRL | KMOD_LALT, 0x46, true, true},
      {"Ctrl+Alt+P: Pause", SDL_SCANCODE_P, KMOD_LCTRL | KMOD_LALT, 0x45, false, true},
      {"Ctrl+Alt+R: Ctrl+PrtSc", SDL_SCANCODE_R, KMOD_RCTRL | KMOD_LALT, 0x37, true, true},
      {"Ctrl+Pause: Ctrl+Break", SDL_SCANCODE_PAUSE, KMOD_LCTRL, 0x46, true, true},
      {"Pause: Ctrl+Num Lock", SDL_SCANCODE_PAUSE, KMOD_NONE, 0x45, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyReader reader;
    // The text is sent in every case, also for Pause, and must add no third event.
    std::vector<PcKey> keys = read(reader, {down(c.code, c.mod), text("b")});
    ASSERT_EQ(keys.size(), 2u) << describe(keys);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(keys[i].event.down, i == 0);
      EXPECT_EQ(keys[i].event.scan, c.scan);
      EXPECT_EQ(keys[i].event.extended, c.extended);
      EXPECT_EQ(keys[i].event.mods.ctrl, c.ctrl);
      // Alt was held just to reach the substitute, so it is taken out; the machine should see Ctrl
      // with the key.
      EXPECT_FALSE(keys[i].event.mods.alt);
      EXPECT_EQ(keys[i].event.layout_char, -1);
    }
    // The press already sent its own release, so a second one from the real key would be a release
    // without a press.
    keys = read(reader, {down(c.code, c.mod, 1), up(c.code, c.mod)});
    EXPECT_TRUE(keys.empty()) << "repeat and release: " << describe(keys);
    // The next press of the same key counts again.
    EXPECT_EQ(read(reader, {down(c.code, c.mod)}).size(), 2u);
  }
  // Without Ctrl and Alt together, B, P and R are their own keys.
  for (Uint16 mod : {KMOD_LCTRL, KMOD_LALT}) {
    // Ctrl alone or Alt alone leaves B at its own position, 0x30, with one press that waits for
    // the flush.
    const std::vector<PcKey> keys = read({down(SDL_SCANCODE_B, mod)});
    ASSERT_EQ(keys.size(), 1u) << describe(keys);
    EXPECT_EQ(keys[0].event.scan, 0x30);
  }
}

// The shortcut is kept away from the machine altogether: press, text, repeat and release give no
// key. The toggle is picked up separately through take_fullscreen_toggle(), which clears it, so
// one press is answered with true once.
TEST(KeyReader, AltEnterTogglesFullScreenAndIsSwallowed) {
  KeyReader reader;
  EXPECT_FALSE(reader.take_fullscreen_toggle());
  std::vector<PcKey> keys =
      read(reader, {down(SDL_SCANCODE_RETURN, KMOD_LALT), text("\r"),
                    down(SDL_SCANCODE_RETURN, KMOD_LALT, 1), up(SDL_SCANCODE_RETURN, KMOD_LALT)});
  EXPECT_TRUE(keys.empty()) << describe(keys);
  EXPECT_TRUE(reader.take_fullscreen_toggle());
  EXPECT_FALSE(reader.take_fullscreen_toggle());  // once per press, not per repeat
  // Enter alone is a key.
  keys = read(reader, {down(SDL_SCANCODE_RETURN)});
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(translate_key(keys[0].event), std::optional<KeyPair>(KeyPair{'\r', 0x1C}));
  EXPECT_FALSE(reader.take_fullscreen_toggle());
}

}  // namespace
}  // namespace vl
