// A key script the page is to play (a file opened or dropped, a link): read as the headless
// machine reads one, with what keeps the page from playing it said plainly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_script/key_script.h"

namespace vl {

// The most the page takes: its module has a fixed 16 MiB of memory, and a whole game's
// recording is a few kilobytes.
inline constexpr std::size_t MaxWatchedScriptBytes = 1024 * 1024;

// The script in `bytes`, or nullopt with the reason in `error` ("line 3: unknown key 'Foo'",
// "the file is empty", ...).
std::optional<KeyScript> read_watched_script(std::string_view bytes, std::string* error);

}  // namespace vl
