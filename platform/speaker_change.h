// A change of the speaker, stamped with the machine time at which it happens.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine.h"

namespace vl {

struct SpeakerChange {
  enum class Kind : std::uint8_t { on, off, bell };
  MachineTime at{};
  Kind kind = Kind::off;
  std::uint16_t divisor = 0;  // for `on`: the square wave is 1 193 180 / divisor Hz
  friend bool operator==(const SpeakerChange&, const SpeakerChange&) = default;
};

// The change of the speaker that a tick of the tone clock asks for, at `at`; nothing when the
// tick leaves the speaker as it is.
constexpr std::optional<SpeakerChange> speaker_change(const ToneTick& tick, MachineTime at) {
  switch (tick.speaker) {
    case ToneTick::Speaker::on:
      return SpeakerChange{at, SpeakerChange::Kind::on, tick.divisor};
    case ToneTick::Speaker::off:
      return SpeakerChange{at, SpeakerChange::Kind::off, 0};
    case ToneTick::Speaker::unchanged:
      break;
  }
  return std::nullopt;
}

}  // namespace vl
