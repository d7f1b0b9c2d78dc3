#include "platform/key_script/key_script_writer.h"

#include "platform/key_script/escapes.h"
#include "platform/key_script/key_names.h"
#include "platform/pc_codes.h"

namespace vl {
namespace {

std::string key_line(const KeyEvent& event, const std::string& name) {
  std::string line = "key ";
  for (const ModifierKey& modifier : modifier_keys())
    if (event.mods.*modifier.held) (line += modifier.name) += '+';
  return line + name;
}

std::string type_line(std::uint8_t c) {
  std::string line = "type ";
  for (auto [byte, letter] : KeyEscapes)
    if (c == byte) return line + '\\' + letter;
  // Blanks, '#' and the backslash go as escapes, which no reading of the line can mistake.
  if (c > 0x20 && c < 0x7F && c != '\\' && c != '#') return line + static_cast<char>(c);
  return line + hex_escape(c);
}

}  // namespace

std::string_view handler_key_line(const KeyEvent& event) {
  if (!event.mods.ctrl) return {};
  if (event.scan == scan::ScrollLock) return "key Ctrl+Break";
  if (event.scan == scan::NumLock && !event.extended) return "key Ctrl+NumLock";
  if (event.scan == scan::PadStar && event.extended) return "key Ctrl+PrtSc";
  return {};
}

std::string key_script_line(const KeyEvent& event, bool swallowed, std::optional<KeyPair> queued) {
  // The handler's own combinations say what they are, whatever else they did.
  if (std::string_view line = handler_key_line(event); !line.empty()) return std::string(line);
  if (queued) {
    // A character goes by what was typed, so that the player's layout replays as it typed.
    if (queued->ch != 0 && queued->ch != 0xE0) return type_line(queued->ch);
    const std::string name = key_name(event);
    return name.empty() ? "" : key_line(event, name);
  }
  if (!swallowed) return "";
  // A key the handler took without a request of its own (the one that lets a held program go).
  const std::string name = key_name(event);
  if (!name.empty()) return key_line(event, name);
  if (event.layout_char >= 0) return type_line(static_cast<std::uint8_t>(event.layout_char));
  return "";
}

std::string wait_line(MachineTime span) {
  const std::int64_t ns = nearest_nanoseconds(span).count();
  const std::string fraction = std::to_string(1'000'000 + ns % 1'000'000).substr(1);
  return "wait " + std::to_string(ns / 1'000'000) + "." + fraction;
}

}  // namespace vl
