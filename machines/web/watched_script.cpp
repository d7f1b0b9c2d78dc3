#include "machines/web/watched_script.h"

namespace vl {

std::optional<KeyScript> read_watched_script(std::string_view bytes, std::string* error) {
  if (bytes.empty()) {
    *error = "it is empty";
    return std::nullopt;
  }
  if (bytes.size() > MaxWatchedScriptBytes) {
    *error = "it is larger than the page plays (" + std::to_string(MaxWatchedScriptBytes / 1024) +
             " KiB)";
    return std::nullopt;
  }
  // A text script has no NUL byte; a picture, an archive or a program has some early on.
  if (bytes.find('\0') != std::string_view::npos) {
    *error = "it is not a key script: it holds binary data";
    return std::nullopt;
  }
  try {
    KeyScript script = parse_key_script(bytes);
    if (script.at_end()) {
      *error = "it holds nothing to play: no key, wait, idle or snap line";
      return std::nullopt;
    }
    return script;
  } catch (const KeyScriptError& e) {
    *error = e.what();
    return std::nullopt;
  }
}

}  // namespace vl
