#include "machines/window/core/key_recorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/output/output_file.h"
#include "platform/pc_keyboard.h"

namespace vl {
namespace {

constexpr std::string_view RecordingHeader =
    "# Recorded by valounari --record; replay with: valounari --headless --keys FILE\n";

constexpr std::uint8_t ScanNumLock = 0x45, ScanBreak = 0x46, ScanPrtSc = 0x37;

struct Named {
  std::uint8_t scan;
  bool extended;
  std::string_view name;
};
// The keys the script names, by their make code; the keypad's own are below.
constexpr std::array<Named, 23> NamedKeys{{
    {0x01, false, "Esc"},
    {0x0E, false, "Backspace"},
    {0x0F, false, "Tab"},
    {0x1C, false, "Enter"},
    {0x39, false, "Space"},
    {0x48, true, "Up"},
    {0x50, true, "Down"},
    {0x4B, true, "Left"},
    {0x4D, true, "Right"},
    {0x47, true, "Home"},
    {0x4F, true, "End"},
    {0x49, true, "PgUp"},
    {0x51, true, "PgDn"},
    {0x52, true, "Ins"},
    {0x53, true, "Del"},
    {0x57, false, "F11"},
    {0x58, false, "F12"},
    {0x1C, true, "KPEnter"},
    {0x35, true, "KP/"},
    {0x37, false, "KP*"},
    {0x4A, false, "KP-"},
    {0x4E, false, "KP+"},
    {ScanNumLock, false, "NumLock"},
}};

// The keypad's digit block 0x47..0x53: its digit with Num Lock on, else the grey key's name.
constexpr std::array<std::string_view, 13> KeypadDigits{
    "KP7", "KP8", "KP9", "", "KP4", "KP5", "KP6", "", "KP1", "KP2", "KP3", "KP0", "KP."};

std::string base_name(const KeyEvent& event) {
  if (!event.extended && event.scan >= 0x47 && event.scan <= 0x53) {
    const std::string_view digit = KeypadDigits[event.scan - 0x47];
    if (event.mods.num_lock && !digit.empty()) return std::string(digit);
    for (const Named& key : NamedKeys)
      if (key.scan == event.scan && key.extended) return std::string(key.name);
    return "";
  }
  for (const Named& key : NamedKeys)
    if (key.scan == event.scan && key.extended == event.extended) return std::string(key.name);
  if (event.extended) return "";
  if (event.scan >= 0x3B && event.scan <= 0x44) return "F" + std::to_string(event.scan - 0x3A);
  const std::uint8_t c = us_character(event.scan, false);
  if (std::isalnum(c)) return std::string(1, static_cast<char>(std::toupper(c)));
  return "";
}

std::string key_line(const KeyEvent& event, const std::string& base) {
  std::string line = "key ";
  if (event.mods.ctrl) line += "Ctrl+";
  if (event.mods.shift) line += "Shift+";
  if (event.mods.alt) line += "Alt+";
  return line + base;
}

std::string type_line(std::uint8_t c) {
  std::string line = "type ";
  switch (c) {
    case '\r':
      return line + "\\r";
    case '\t':
      return line + "\\t";
    case 0x1B:
      return line + "\\e";
    case '\b':
      return line + "\\b";
    default:
      break;
  }
  if (c > 0x20 && c < 0x7F && c != '\\' && c != '#') return line + static_cast<char>(c);
  constexpr const char* Hex = "0123456789ABCDEF";
  return line + "\\x" + Hex[c >> 4] + Hex[c & 15];
}

}  // namespace

std::string key_script_line(const KeyEvent& event, bool swallowed, std::optional<KeyPair> queued) {
  // The handler's own combinations say what they are, whatever else they did.
  if (event.mods.ctrl && event.scan == ScanBreak) return "key Ctrl+Break";
  if (event.mods.ctrl && event.scan == ScanNumLock && !event.extended) return "key Ctrl+NumLock";
  if (event.mods.ctrl && event.scan == ScanPrtSc && event.extended) return "key Ctrl+PrtSc";
  if (queued) {
    // A character goes by what was typed, so that the player's layout replays as it typed.
    if (queued->ch != 0 && queued->ch != 0xE0) return type_line(queued->ch);
    const std::string base = base_name(event);
    return base.empty() ? "" : key_line(event, base);
  }
  if (!swallowed) return "";
  // A key the handler took without a request of its own (the one that lets a held program go).
  const std::string base = base_name(event);
  if (!base.empty()) return key_line(event, base);
  if (event.layout_char >= 0) return type_line(static_cast<std::uint8_t>(event.layout_char));
  return "";
}

std::string wait_line(MachineTime span) {
  // The nearest nanosecond: a cycle is 838 ns, so the reader's nearest cycle is `span` again.
  const std::int64_t cycles = span.count();
  const std::int64_t ns = cycles / TimerClockHz * 1'000'000'000 +
                          (cycles % TimerClockHz * 1'000'000'000 + TimerClockHz / 2) / TimerClockHz;
  const std::string fraction = std::to_string(1'000'000 + ns % 1'000'000).substr(1);
  return "wait " + std::to_string(ns / 1'000'000) + "." + fraction;
}

KeyRecorder::KeyRecorder(std::string path) : path_(std::move(path)) {}

KeyRecorder::~KeyRecorder() = default;

bool KeyRecorder::open(std::string* error) {
  // A name of its own beside the file, kept by a crash with what was played so far; the old
  // recording stays until the game ends.
  file_ = std::make_unique<OutputFile>(path_, OutputFile::Temporary::visible);
  file_->write(RecordingHeader);
  if (file_->flush()) return true;
  if (error != nullptr) *error = file_->error();
  file_.reset();
  return false;
}

void KeyRecorder::add_line(MachineTime at, std::string line) {
  // In the order the lines come, each written at once: sorted again at the end (two threads
  // add lines, each in its own time order).
  if (file_ != nullptr) {
    std::string text;
    if (at > written_until_) text = wait_line(at - written_until_) + "\n";
    written_until_ = std::max(written_until_, at);
    if (!line.empty()) text += line + "\n";
    if (!text.empty() && file_->write(text)) file_->flush();
  }
  lines_.emplace_back(at, std::move(line));
}

void KeyRecorder::key_down(MachineTime at, const KeyEvent& event, bool swallowed,
                           std::optional<KeyPair> queued) {
  std::string line = key_script_line(event, swallowed, queued);
  std::lock_guard lock(mutex_);
  // The handler's requests act as they come. Ctrl+PrtSc also goes into the queue, where its
  // place is kept without a line of its own.
  const bool handler_key =
      line == "key Ctrl+Break" || line == "key Ctrl+NumLock" || line == "key Ctrl+PrtSc";
  if (queued) {
    in_queue_.push_back(handler_key ? std::string() : line);
    if (!handler_key) return;
  }
  if (!line.empty()) add_line(at, std::move(line));
}

void KeyRecorder::refused() {
  std::lock_guard lock(mutex_);
  if (!in_queue_.empty()) in_queue_.pop_back();
}

void KeyRecorder::popped(MachineTime at) {
  std::lock_guard lock(mutex_);
  if (in_queue_.empty()) return;
  std::string line = std::move(in_queue_.front());
  in_queue_.pop_front();
  if (!line.empty()) add_line(at, std::move(line));
}

void KeyRecorder::cleared(int count) {
  std::lock_guard lock(mutex_);
  for (; count > 0 && !in_queue_.empty(); --count) in_queue_.pop_front();
}

void KeyRecorder::closed(MachineTime at) {
  std::lock_guard lock(mutex_);
  add_line(at, std::string());
}

void KeyRecorder::note_redirected() {
  std::lock_guard lock(mutex_);
  if (redirected_) return;
  redirected_ = true;
  // Told before the first key: the line goes right after the header.
  if (file_ != nullptr && file_->write("redirected\n")) file_->flush();
}

bool KeyRecorder::finish(std::string* error) {
  if (file_ == nullptr) return true;
  {
    std::lock_guard lock(mutex_);
    const auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(lines_.begin(), lines_.end(), earlier) && file_->rewind()) {
      std::stable_sort(lines_.begin(), lines_.end(), earlier);
      std::string text(RecordingHeader);
      if (redirected_) text += "redirected\n";
      MachineTime last{};
      for (const auto& [at, line] : lines_) {
        if (at > last) text += wait_line(at - last) + "\n";
        last = std::max(last, at);
        if (!line.empty()) text += line + "\n";
      }
      file_->write(text);
    }
  }
  // On the disk before it takes the old recording's place.
  if (file_->flush() && file_->stream() != nullptr && fsync(fileno(file_->stream())) != 0 &&
      errno != EINVAL)
    file_->fail(std::strerror(errno));
  const bool done = file_->commit();
  if (!done && error != nullptr) *error = file_->error();
  file_.reset();
  return done;
}

}  // namespace vl
