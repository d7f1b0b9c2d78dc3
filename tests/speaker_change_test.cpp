// What a tick of the tone clock does to the speaker, as every machine applies it.
#include "platform/speaker_change.h"

#include <gtest/gtest.h>

#include <optional>

namespace vl {
namespace {

TEST(SpeakerChange, ATickTurnsTheSpeakerOnOrOffOrLeavesIt) {
  const MachineTime at{4096};
  struct Case {
    ToneTick tick;
    std::optional<SpeakerChange> change;
  };
  const Case cases[] = {
      {{.speaker = ToneTick::Speaker::on, .divisor = 1193},
       SpeakerChange{at, SpeakerChange::Kind::on, 1193}},
      {{.speaker = ToneTick::Speaker::off, .divisor = 1193},
       SpeakerChange{at, SpeakerChange::Kind::off, 0}},
      {{.speaker = ToneTick::Speaker::unchanged, .stop_clock = true, .divisor = 1193},
       std::nullopt},
      {{.speaker = ToneTick::Speaker::off, .stop_clock = true},
       SpeakerChange{at, SpeakerChange::Kind::off, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tick.speaker));
    EXPECT_EQ(speaker_change(c.tick, at), c.change);
  }
}

}  // namespace
}  // namespace vl
