// A change of the speaker, stamped with the machine time at which it happens.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace vl {

struct SpeakerChange {
  enum class Kind : std::uint8_t { on, off, bell };
  MachineTime at{};
  Kind kind = Kind::off;
  std::uint16_t divisor = 0;  // for `on`: the square wave is 1 193 180 / divisor Hz
  friend bool operator==(const SpeakerChange&, const SpeakerChange&) = default;
};

}  // namespace vl
