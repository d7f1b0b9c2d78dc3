/*
 * Parses a key script into small fixed-size items plus one shared text buffer, and plays it back
 * through a cursor. Items of `type` and `snap` lines hold only an offset and a length into that
 * buffer, and waits are packed into the same two fields. step() decodes the item under the cursor
 * on demand and advance() moves on, by one byte inside typed text. press_events() then expands a
 * step's chord into key events. Parse errors are thrown with their line number, and
 * load_key_script() turns them into a message.
 */
#include "platform/key_script/key_script.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/key_script/escapes.h"
#include "platform/key_script/key_names.h"
#include "platform/pc_codes.h"
#include "platform/pc_keyboard.h"

namespace vl {
namespace {

using namespace scan;
// Upper end of the scan codes searched for the US layout table.
constexpr std::uint8_t HighestScan = F12;

[[noreturn]] void fail(int line, const std::string& message) {
  throw KeyScriptError("line " + std::to_string(line) + ": " + message);
}

// A piece of the script in a message: at most its first 80 bytes, bytes that would upset a
// terminal written as \xHH.
std::string quote(std::string_view text) {
  // The limit counts source bytes; an escaped byte takes four characters in the message, so the
  // quoted text can be longer.
  constexpr std::size_t MaxQuoted = 80;
  std::string out = "'";
  for (unsigned char c : text.substr(0, MaxQuoted)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += hex_escape(c);
    }
  }
  out += text.size() > MaxQuoted ? "'..." : "'";
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // '\r' goes only at the end, which lets files with CRLF line ends parse like the others.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// For each byte, the first key that types it on the US layout, by rising scan code and unshifted
// before shifted; the keypad is left to the main block. Made once: scripts type many bytes.
const std::array<std::optional<KeyChord>, 256>& us_chords() {
  static const std::array<std::optional<KeyChord>, 256> chords = [] {
    std::array<std::optional<KeyChord>, 256> found;
    for (std::uint8_t scan = 1; scan <= HighestScan; ++scan) {
      if (scan >= PadHome && scan <= PadDel) continue;
      for (bool shift : {false, true}) {
        std::optional<KeyChord>& entry = found[us_character(scan, shift)];
        // The first key found keeps the byte, so the loop order decides between keys that type the
        // same character.
        if (entry) continue;
        entry.emplace();
        entry->scan = scan;
        entry->mods.shift = shift;
      }
    }
    return found;
  }();
  return chords;
}

// The key that types `byte` on the US layout, or a key of the player's layout for the rest.
KeyChord chord_for_byte(std::uint8_t byte) {
  KeyChord chord;
  // The control bytes that the script's escapes type, by their own keys.
  switch (byte) {
    case '\r':
      chord.scan = Enter;
      return chord;
    case '\t':
      chord.scan = Tab;
      return chord;
    case 0x1B:
      chord.scan = Esc;
      return chord;
    case '\b':
      chord.scan = Backspace;
      return chord;
    default:
      break;
  }
  const auto& us = us_chords();
  if (us[byte]) return *us[byte];
  // Byte 3 looks up 'a' + 2 = 'c' and becomes Ctrl+C.
  if (byte >= 1 && byte <= 26 && us['a' + byte - 1]) {  // Ctrl with a letter
    chord = *us['a' + byte - 1];
    chord.mods.ctrl = true;
    return chord;
  }
  // With no US key for the byte, scan stays 0 and the byte itself travels in layout_char, which
  // press_events() copies into both the down and the up event.
  chord.scan = 0;
  chord.layout_char = byte;
  return chord;
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Appends the bytes that `text` types to `out`.
void unescape(std::string_view text, int line, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the character after the backslash; a lone backslash at the end has none to read.
    if (++i == text.size()) fail(line, "'\\' at the end of the text");
    const auto* escape = std::find_if(KeyEscapes.begin(), KeyEscapes.end(),
                                      [&](const auto& e) { return e.second == text[i]; });
    if (escape != KeyEscapes.end()) {
      out += static_cast<char>(escape->first);
      continue;
    }
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'x': {
        // The bounds are tested before each read, so "\x4" at the end of the text fails as a
        // missing digit.
        auto high = i + 1 < text.size() ? hex_digit(text[i + 1]) : std::nullopt;
        auto low = i + 2 < text.size() ? hex_digit(text[i + 2]) : std::nullopt;
        if (!high || !low) fail(line, "\\x needs two hexadecimal digits");
        // "\x1B" gives 1 * 16 + 11 = 27. The two digits are then skipped, and the loop's own
        // increment passes the 'x'.
        out += static_cast<char>(*high * 16 + *low);
        i += 2;
        break;
      }
      default:
        fail(line, "unknown escape " + quote(text.substr(i - 1, 2)));
    }
  }
}

// Strips modifiers from the front until a key name is left. "Ctrl+KP+" sets ctrl at the first '+',
// then stops at "KP+" because that '+' is the last character. Modifiers may come in any order, and
// repeating one changes nothing.
KeyChord parse_chord(std::string_view written, int line) {
  KeyChord chord;
  std::string_view name = written;
  for (;;) {
    auto plus = name.find('+');
    if (plus == std::string_view::npos || plus + 1 == name.size()) break;  // "KP+" stays whole
    const ModifierKey* modifier = modifier_by_name(name.substr(0, plus));
    // An unknown prefix is left in the name, so the lookup below rejects it and the message quotes
    // the whole chord.
    if (modifier == nullptr) break;
    chord.mods.*modifier->held = true;
    name.remove_prefix(plus + 1);
  }
  if (name.empty()) fail(line, "missing key name");
  if (const std::optional<NamedKey> key = key_by_name(name)) {
    chord.scan = key->scan;
    chord.extended = key->extended;
    // Num Lock comes from the key's name and not from a written modifier: "KP5" sets it, "Up" does
    // not.
    chord.mods.num_lock = key->keypad;
    return chord;
  }
  fail(line, "unknown key " + quote(written));
}

}  // namespace

// Wraps the key in its modifiers: Ctrl+Shift+X gives Ctrl down, Shift down, X down, X up, Shift
// up, Ctrl up. With all three modifiers that makes eight events, the most a chord can produce. Num
// Lock is only carried as state and gets no event of its own.
KeyPress press_events(const KeyChord& chord) {
  KeyPress press;
  KeyModifiers state;
  state.num_lock = chord.mods.num_lock;
  auto add = [&](std::uint8_t scan, bool extended, bool down, int layout_char = -1) {
    press.events[press.count++] = KeyEvent{scan, extended, down, state, layout_char};
  };
  const std::span<const ModifierKey> modifiers = modifier_keys();
  for (const ModifierKey& modifier : modifiers) {
    if (chord.mods.*modifier.held) {
      // The state changes before the event is added, so a modifier's down event already shows it
      // held and its up event shows it released.
      state.*modifier.held = true;
      add(modifier.scan, false, true);
    }
  }
  add(chord.scan, chord.extended, true, chord.layout_char);
  add(chord.scan, chord.extended, false, chord.layout_char);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
    if (chord.mods.*it->held) {
      state.*it->held = false;
      add(it->scan, false, false);
    }
  }
  return press;
}

// False for Ctrl+Break, for Num Lock and for a modifier used as the key itself; every other chord
// gives true.
bool needs_room(const KeyChord& chord) {
  const bool takes_no_room = (chord.scan == ScrollLock && chord.mods.ctrl) ||
                             chord.scan == NumLock || chord.scan == LeftShift ||
                             chord.scan == Ctrl || chord.scan == Alt;
  return !takes_no_room;
}

namespace {

// A key line's chord in the bits of its item.
enum ChordBits : std::uint8_t {
  // Inside this unnamed namespace these enumerators hide the make codes of the same names from
  // `scan`. Code that uses the make codes Ctrl, Alt or NumLock unqualified, such as needs_room(),
  // has to stay above this point.
  Extended = 1,
  Ctrl = 2,
  Shift = 4,
  Alt = 8,
  NumLock = 16,
};

// Ctrl+KPEnter packs to 1 + 2 + 16 = 19. The scan code has its own field in the item, and
// layout_char is not kept because parse_chord() does not set it.
std::uint8_t chord_bits(const KeyChord& chord) {
  return static_cast<std::uint8_t>((chord.extended ? Extended : 0) | (chord.mods.ctrl ? Ctrl : 0) |
                                   (chord.mods.shift ? Shift : 0) | (chord.mods.alt ? Alt : 0) |
                                   (chord.mods.num_lock ? NumLock : 0));
}

KeyChord chord_from_bits(std::uint8_t scan, std::uint8_t bits) {
  KeyChord chord;
  chord.scan = scan;
  chord.extended = (bits & Extended) != 0;
  chord.mods.ctrl = (bits & Ctrl) != 0;
  chord.mods.shift = (bits & Shift) != 0;
  chord.mods.alt = (bits & Alt) != 0;
  chord.mods.num_lock = (bits & NumLock) != 0;
  return chord;
}

}  // namespace

// Key and type lines both play as presses; only step() treats them differently.
KeyScript::Kind KeyScript::kind_of(const Item& item) {
  switch (item.kind) {
    case ItemKind::key:
    case ItemKind::type:
      return Kind::press;
    case ItemKind::wait:
      return Kind::wait;
    case ItemKind::idle:
      return Kind::idle;
    case ItemKind::snap:
      return Kind::snap;
  }
  return Kind::idle;
}

// Reads the two encodings of a wait. Size 0 means `first` holds whole milliseconds; otherwise
// `first` is the low half of a cycle count and size - 1 the high half, so first 7 with size 2 is
// 2^32 + 7 cycles.
MachineTime KeyScript::wait_of(const Item& item) {
  return item.size == 0 ? nearest_machine_time(std::chrono::milliseconds{item.first})
                        : MachineTime{std::int64_t{item.first} | std::int64_t{item.size - 1} << 32};
}

// Describes the current item without moving the cursor, so it can be called repeatedly. The cursor
// must be on an item, as no bound is checked here.
KeyScript::Step KeyScript::step() const {
  const Item& item = items_[next_item_];
  Step step;
  step.kind = kind_of(item);
  step.line = static_cast<int>(item.line);
  switch (item.kind) {
    case ItemKind::key:
      step.chord = chord_from_bits(item.scan, item.flags);
      break;
    case ItemKind::type:
      // Typed text is turned into chords one byte per step, which keeps a long text to a single
      // item.
      step.chord = chord_for_byte(static_cast<std::uint8_t>(text_[item.first + next_byte_]));
      break;
    case ItemKind::wait:
      step.wait = wait_of(item);
      break;
    case ItemKind::idle:
      break;
    case ItemKind::snap:
      // A view into the script's own buffer, valid only while that buffer lives unchanged.
      step.file = std::string_view(text_).substr(item.first, item.size);
      break;
  }
  return step;
}

void KeyScript::advance() {
  const Item& item = items_[next_item_];
  // For the two bytes of "ab" the first call moves to byte 1 and returns; the second reaches the
  // size, resets the byte and goes to the next item.
  if (item.kind == ItemKind::type && ++next_byte_ < item.size) return;
  next_byte_ = 0;
  ++next_item_;
}

// The file names stay in the text buffer, so the offsets of the other items still hold. The cursor
// is clamped to the new end but not moved back for snaps erased before it, so this belongs before
// the first advance().
void KeyScript::drop_snaps() {
  std::erase_if(items_, [](const Item& item) { return item.kind == ItemKind::snap; });
  next_item_ = std::min(next_item_, items_.size());
}

KeyScript parse_key_script(std::string_view text) {
  KeyScript script;
  using Item = KeyScript::Item;
  using ItemKind = KeyScript::ItemKind;
  // The 32-bit offsets in the items rely on this limit. The text buffer cannot outgrow the source,
  // since each escape shrinks to one byte.
  if (text.size() > MaxKeyScriptBytes)
    throw KeyScriptError("longer than a key script may be (" +
                         std::to_string(MaxKeyScriptBytes / (1024 * 1024)) + " MiB)");
  std::uint32_t line_number = 0;
  // The returned reference holds only until the next item is added, which may move the vector's
  // storage.
  auto add = [&](ItemKind kind) -> Item& {
    Item& item = script.items_.emplace_back();
    item.kind = kind;
    item.line = line_number;
    return item;
  };
  // The bytes of a `type` or `snap` line, kept in the script's text.
  auto add_text = [&](ItemKind kind, std::size_t first) {
    // Call this after the bytes are appended: the size is what the buffer has grown by since
    // `first`.
    Item& item = add(kind);
    item.first = static_cast<std::uint32_t>(first);
    item.size = static_cast<std::uint32_t>(script.text_.size() - first);
  };
  while (!text.empty()) {
    ++line_number;
    const int line = static_cast<int>(line_number);
    auto newline = text.find('\n');
    std::string_view raw = text.substr(0, newline);
    // A last line without a newline takes all that is left, which ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (raw.size() > MaxKeyScriptLineBytes)
      fail(line, "longer than " + std::to_string(MaxKeyScriptLineBytes) + " bytes: " + quote(raw));

    std::string_view trimmed = trim(raw);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    auto space = trimmed.find_first_of(" \t");
    std::string_view command = trimmed.substr(0, space);
    std::string_view argument =
        space == std::string_view::npos ? std::string_view{} : trimmed.substr(space + 1);
    if (command != "type") {
      // Outside `type`, a '#' needs no blank before it: "snap a#b" names the file "a".
      if (auto hash = argument.find('#'); hash != std::string_view::npos)
        argument = argument.substr(0, hash);
      argument = trim(argument);
    } else {
      // Only the one blank after the command separates; the rest, blanks included, is typed,
      // up to a '#' that follows a blank, which starts a comment (\x23 types that '#').
      argument = raw.substr(raw.find_first_not_of(" \t") + command.size());
      if (!argument.empty()) argument.remove_prefix(1);
      // Starts at 1 because a comment needs a blank before it, so "type #1" types "#1". In "type
      // ab  # note" the blanks before the '#' go too, leaving "ab".
      for (std::size_t i = 1; i < argument.size(); ++i) {
        if (argument[i] == '#' && (argument[i - 1] == ' ' || argument[i - 1] == '\t')) {
          argument = argument.substr(0, i);
          while (!argument.empty() && (argument.back() == ' ' || argument.back() == '\t'))
            argument.remove_suffix(1);
          break;
        }
      }
      while (!argument.empty() && argument.back() == '\r') argument.remove_suffix(1);
    }

    if (command == "type") {
      if (argument.empty()) fail(line, "type needs a text");
      const std::size_t first = script.text_.size();
      unescape(argument, line, script.text_);
      add_text(ItemKind::type, first);
    } else if (command == "key") {
      if (argument.empty()) fail(line, "key needs a key name");
      const KeyChord chord = parse_chord(argument, line);
      Item& item = add(ItemKind::key);
      item.scan = chord.scan;
      item.flags = chord_bits(chord);
    } else if (command == "wait") {
      // Whole milliseconds, or with up to six decimals (to the nanosecond), as recorded scripts
      // write them: fine enough to name every cycle of the timer's clock.
      const auto point = argument.find('.');
      const std::string_view whole = argument.substr(0, point);
      const std::string_view fraction =
          point == std::string_view::npos ? std::string_view{} : argument.substr(point + 1);
      std::uint32_t ms = 0;
      std::uint32_t part = 0;
      auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), ms);
      // The end check refuses trailing text such as "5s", and the upper limit is one day in
      // milliseconds.
      bool ok = !whole.empty() && error == std::errc{} && end == whole.data() + whole.size() &&
                ms <= 86'400'000;
      if (point != std::string_view::npos) {
        auto [fend, ferror] =
            std::from_chars(fraction.data(), fraction.data() + fraction.size(), part);
        ok = ok && !fraction.empty() && fraction.size() <= 6 && ferror == std::errc{} &&
             fend == fraction.data() + fraction.size() && !(ms == 86'400'000 && part != 0);
        // Scales the decimals to nanoseconds: "1.5" reads part as 5, five rounds make it 500000,
        // and the wait is 1500000 ns.
        for (std::size_t digits = fraction.size(); digits < 6; ++digits) part *= 10;
      }
      if (!ok)
        fail(line, "wait needs a number of milliseconds from 0 to 86400000, with up to 6 decimals");
      Item& item = add(ItemKind::wait);
      if (point == std::string_view::npos) {
        item.first = ms;
      } else {
        // Nearest cycle, kept in `first` (low) and `size` (high, plus one to tell it apart).
        const std::int64_t cycles =
            nearest_machine_time(std::chrono::nanoseconds{std::int64_t{ms} * 1'000'000 + part})
                .count();
        item.first = static_cast<std::uint32_t>(cycles & 0xFFFF'FFFF);
        // The added one keeps size above 0 even when the high half is 0, which is how wait_of()
        // recognises a cycle count.
        item.size = static_cast<std::uint32_t>(cycles >> 32) + 1;
      }
      // Summed through wait_of(), so the total matches the waits that step() will hand out.
      script.length_ += KeyScript::wait_of(item);
      if (script.length_ > MaxKeyScriptTime)
        fail(line, "the waits add up to more than " + std::to_string(MaxKeyScriptDays) + " days");
    } else if (command == "idle") {
      if (!argument.empty()) fail(line, "idle takes no argument");
      add(ItemKind::idle);
    } else if (command == "redirected") {
      if (!argument.empty()) fail(line, "redirected takes no argument");
      // Sets a flag for the whole script and adds no item, so its place among the lines does not
      // matter.
      script.redirected_ = true;
    } else if (command == "snap") {
      if (argument.empty()) fail(line, "snap needs a file name");
      const std::size_t first = script.text_.size();
      // The name is stored as written: backslashes are not escapes here, and inner blanks stay.
      script.text_ += argument;
      add_text(ItemKind::snap, first);
    } else {
      fail(line, "unknown command " + quote(command));
    }
  }
  script.items_.shrink_to_fit();
  script.text_.shrink_to_fit();
  return script;
}

bool load_key_script(const std::string& path, KeyScript* script, std::string* error) {
  std::string text;
  // The caller's script is assigned only after a complete parse, so a failed load leaves it as it
  // was.
  if (!read_key_script(path, &text, error)) return false;
  try {
    *script = parse_key_script(text);
  } catch (const KeyScriptError& e) {
    *error = path + ": " + e.what();
    return false;
  }
  return true;
}

bool read_key_script(const std::string& path, std::string* text, std::string* error) {
  auto fail_with = [&](const std::string& reason) {
    if (error) *error = path + ": " + reason;
    return false;
  };
  // The name "-" reads standard input, which is not closed on any path below.
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return fail_with(std::strerror(errno));
  struct stat st {};
  // A directory opens, and on some systems even reads as empty: say what it is.
  if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (file != stdin) std::fclose(file);
    return fail_with(std::strerror(EISDIR));
  }
  text->clear();
  char block[64 * 1024];
  bool too_long = false;
  int read_error = 0;
  for (;;) {
    const std::size_t n = std::fread(block, 1, sizeof block, file);
    // Tested before appending, so the text never exceeds the limit; a file of exactly that size
    // still passes.
    if (text->size() + n > MaxKeyScriptBytes) {
      too_long = true;
      break;
    }
    text->append(block, n);
    if (n < sizeof block) {
      // A short read means the end or an error. errno is saved now because closing the file may
      // change it.
      if (std::ferror(file)) read_error = errno;
      break;
    }
  }
  if (file != stdin) std::fclose(file);
  if (too_long)
    return fail_with("longer than a key script may be (" +
                     std::to_string(MaxKeyScriptBytes / (1024 * 1024)) + " MiB)");
  if (read_error != 0) return fail_with(std::strerror(read_error));
  return true;
}

}  // namespace vl
