#include "machines/web/sound_bursts.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/render_speaker.h"

namespace vl {
namespace {

struct Played {
  MachineTime origin{};
  std::int64_t first_frame = 0;
  std::vector<std::int16_t> samples;
};

class Recorder {
 public:
  SoundBursts::Sink sink() {
    return [this](const std::int16_t* s, std::size_t n, MachineTime origin, std::int64_t first) {
      played.push_back({origin, first, std::vector<std::int16_t>(s, s + n)});
    };
  }
  std::vector<Played> played;
};

constexpr MachineTime Click = 33 * TonePeriod;

// A click rendered in pieces, at wake-ups that fall anywhere, is the click the headless WAV
// renders: the same synthesis, sample for sample, placed at its own start.
TEST(SoundBursts, ClickInPiecesIsTheWholeRendering) {
  Recorder recorder;
  SoundBursts sound(recorder.sink());
  const MachineTime start{123'456'789};
  sound.change({start, SpeakerChange::Kind::on, 32'248});
  for (MachineTime t = start; t < start + Click; t += MachineTime{7'777}) sound.render_to(t);
  sound.change({start + Click, SpeakerChange::Kind::off, 0});
  for (MachineTime t = start + Click; t < start + 2 * Click; t += MachineTime{5'000})
    sound.render_to(t);

  ASSERT_FALSE(recorder.played.empty());
  std::vector<std::int16_t> heard;
  for (const Played& p : recorder.played) {
    EXPECT_EQ(p.origin, start);
    // Pieces follow each other without gap or overlap (silent ones are left out).
    if (p.first_frame != static_cast<std::int64_t>(heard.size())) {
      ASSERT_GT(p.first_frame, static_cast<std::int64_t>(heard.size()));
      heard.resize(static_cast<std::size_t>(p.first_frame), 0);
    }
    heard.insert(heard.end(), p.samples.begin(), p.samples.end());
  }
  const std::vector<std::int16_t> whole = render_speaker(
      {{MachineTime{0}, SpeakerChange::Kind::on, 32'248}, {Click, SpeakerChange::Kind::off, 0}},
      2 * Click);
  ASSERT_LE(heard.size(), whole.size());
  EXPECT_GT(heard.size(), static_cast<std::size_t>(SpeakerSynth::frames_until(Click)));
  for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], whole[i]) << "sample " << i;
  for (std::size_t i = heard.size(); i < whole.size(); ++i) ASSERT_EQ(whole[i], 0) << i;
  // Once the sound has died away the burst ends, and nothing more is rendered.
  EXPECT_FALSE(sound.active());
}

TEST(SoundBursts, SilenceRendersNothing) {
  Recorder recorder;
  SoundBursts sound(recorder.sink());
  sound.change({MachineTime{1'000}, SpeakerChange::Kind::off, 0});
  EXPECT_FALSE(sound.active());
  // The inaudible tone (divisor 18, about 66 kHz) keeps a burst going but plays no sample.
  sound.change({MachineTime{2'000}, SpeakerChange::Kind::on, 18});
  for (MachineTime t{2'000}; t < MachineTime{2'000} + Click; t += MachineTime{3'000})
    sound.render_to(t);
  EXPECT_TRUE(sound.active());
  sound.change({MachineTime{2'000} + Click, SpeakerChange::Kind::off, 0});
  sound.render_to(MachineTime{2'000} + 3 * Click);
  EXPECT_TRUE(recorder.played.empty());
  EXPECT_FALSE(sound.active());
}

// A tone that goes on sounding keeps its burst; the bell rings out its own length.
TEST(SoundBursts, BurstLastsWhileTheSpeakerSounds) {
  Recorder recorder;
  SoundBursts sound(recorder.sink());
  sound.change({MachineTime{0}, SpeakerChange::Kind::on, 11'931});
  sound.render_to(MachineTime{TimerClockHz * 3});
  EXPECT_TRUE(sound.active());
  sound.change({MachineTime{TimerClockHz * 3}, SpeakerChange::Kind::off, 0});
  sound.change({MachineTime{TimerClockHz * 3}, SpeakerChange::Kind::bell, 0});
  sound.render_to(MachineTime{TimerClockHz * 3} + SpeakerSynth::BellLength / 2);
  EXPECT_TRUE(sound.active());
  sound.render_to(MachineTime{TimerClockHz * 4});
  sound.render_to(MachineTime{TimerClockHz * 4 + TimerClockHz / 25});  // only silence since
  EXPECT_FALSE(sound.active());
}

}  // namespace
}  // namespace vl
