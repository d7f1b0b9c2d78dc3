// Cost of the speaker synthesis per second of sound, of one tone clock tick, and of a long run
// of clicks on the headless machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "machines/headless/headless_machine.h"
#include "platform/speaker_synth.h"
#include "services/services.h"

namespace vl {
namespace {

// One second of sound per iteration, rendered in audio-callback-sized pieces.
void render_second(benchmark::State& state) {
  const auto divisor = static_cast<std::uint16_t>(state.range(0));
  SpeakerSynth synth;
  synth.push({MachineTime{0}, SpeakerChange::Kind::on, divisor});
  std::vector<std::int16_t> buffer(512);
  for (auto _ : state) {
    for (int i = 0; i < SpeakerSynth::SampleRateHz / 512; ++i) {
      synth.render(buffer.data(), buffer.size());
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * SpeakerSynth::SampleRateHz);
}
BENCHMARK(render_second)->Arg(32248)->Arg(8522)->Arg(238)->Arg(60)->Arg(18);

// The tick of a long tone (a count down per period).
void tone_tick(benchmark::State& state) {
  HeadlessMachine machine;
  Services services(machine);
  services.tones.play_tone(100, 65535);
  for (auto _ : state) {
    benchmark::DoNotOptimize(services.tones.on_tone_tick());
    if (!services.tones.engine_on()) services.tones.play_tone(100, 65535);
  }
}
BENCHMARK(tone_tick);

// Ten thousand clicks in a row, as a long game's moves queue them: each call waits on the
// virtual clock until the click before it has one period left (about 566 s of machine time).
void ten_thousand_clicks(benchmark::State& state) {
  constexpr int Clicks = 10'000;
  double machine_seconds = 0;
  for (auto _ : state) {
    auto machine = std::make_unique<HeadlessMachine>();
    auto services = std::make_unique<Services>(*machine);
    for (int i = 0; i < Clicks; ++i) services->tones.play_tone(37, 1);
    machine_seconds += std::chrono::duration<double>(machine->now()).count();
  }
  state.counters["machine_s"] =
      benchmark::Counter(machine_seconds, benchmark::Counter::kAvgIterations);
  state.counters["machine_s_per_s"] =
      benchmark::Counter(machine_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(ten_thousand_clicks)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vl
