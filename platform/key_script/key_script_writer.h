// Key-script lines for keys pressed and time gone by, which the script's reader turns back into
// the same keys at the same machine times (the window's --record writes them).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/key_queue.h"
#include "platform/machine.h"

namespace vl {

// The script line (without its line end) that presses a key to the same effect, or empty when
// the script language has no way to say it: `swallowed`, whether the keyboard handler took the
// key; `queued`, what it put into the type-ahead queue.
std::string key_script_line(const KeyEvent& event, bool swallowed, std::optional<KeyPair> queued);

// The line of the keyboard handler's own combinations (Ctrl+Break, Ctrl+NumLock, Ctrl+PrtSc),
// which act as they come; empty for any other key.
std::string_view handler_key_line(const KeyEvent& event);

// "wait MS.NNNNNN": a span of machine time in milliseconds to the nanosecond, which the script's
// reader turns back into exactly `span`.
std::string wait_line(MachineTime span);

}  // namespace vl
