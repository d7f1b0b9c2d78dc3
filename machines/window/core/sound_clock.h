// The window's machine time, tone clock and speaker.
//
// With a sound card, machine time is the position of the sound stream: the samples handed to
// the device so far, converted exactly to timer cycles. now() on the game thread is the start of
// the next block the audio callback will render, and the callback fires every tone tick inside
// that block, stamped with its exact time, before the samples around it are made. So a change
// the game makes is never stamped before a tick that comes after it, a tick's change lands on
// its exact sample, and nothing has to follow a second clock. now() moves in steps of one block
// (about 10 ms), which is finer than anything the game waits for.
//
// Once the stream has been quiet for a while, the audio callback parks (stream_park.h). On
// waking, the stream goes on from the machine time of that moment (the silence in between is
// skipped, never rendered), so it never goes back and a change made then sounds in the very
// next block.
//
// Without a sound card (or muted) machine time is a monotonic clock since the start, and a
// timer thread fires the ticks at absolute deadlines computed from that start.
//
// A replay may run paced (set_pace()): machine time then runs `speed` times as fast as real time
// and stands still while held. The stream renders that many samples of machine time for each one
// it plays, so the sound follows machine time (higher or lower), and is silent while held; it
// never parks then.
//
// The sound card is an AudioDevice (audio_device.h), so the clock can be fed by a test. No SDL
// in here.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machines/window/core/audio_device.h"
#include "machines/window/core/paced_clock.h"
#include "machines/window/core/stream_park.h"
#include "platform/machine.h"
#include "platform/speaker_change.h"
#include "platform/speaker_synth.h"

namespace vl {

class SoundClock {
 public:
  using Steady = std::chrono::steady_clock;

  // `device` is the sound card (nullptr: no sound, machine time from the monotonic clock).
  // `on_advance(ticked)` runs on the clock's thread after every tick that is not quiet (true;
  // ToneTick::quiet) and when the sound
  // stream's time has reached the time given to wake_at() (false); it must not block.
  SoundClock(std::unique_ptr<AudioDevice> device, std::function<void(bool ticked)> on_advance);
  ~SoundClock();
  SoundClock(const SoundClock&) = delete;
  SoundClock& operator=(const SoundClock&) = delete;

  // Machine time at `speed` times real time (a replay), with hold(); call before start().
  void set_pace(double speed);
  // Machine time stands still (and the sound is silent) while held. Any thread; only paced.
  void hold(bool held);
  bool held() const;

  // Starts the sound device (if any) and the clock; call once, before now().
  // Returns a note for the player when the sound card could not be had, else empty.
  std::string start();
  // Stops the sound and the ticks for good (the destructor does it too); after it, on_advance
  // is never called again.
  void stop();
  bool has_sound() const { return streaming_; }
  // True while the callback is parked (for tests and measurements).
  bool parked() const { return park_.parked(); }
  static constexpr std::int64_t ParkAfterFrames = StreamPark::AfterFrames;

  MachineTime now() const;
  // on_advance(false) comes once the stream's time has reached `at` (MachineTime::max(): never),
  // so a thread that sleeps until then is not woken for every block of sound. Set it before
  // looking at now(). The monotonic clock never calls on_advance(false): sleep until the time.
  // A time other than max() wakes a parked stream.
  void wake_at(MachineTime at);
  // Stamps the change with now() and sends it to the sound (dropped without a sound card); it
  // wakes a parked stream.
  void change(SpeakerChange::Kind kind, std::uint16_t divisor = 0);

  // Both wait for a tick in progress to finish and be applied (call them with no lock held that
  // a tick takes); after stop_tone_clock() no tick of the old listener runs. Starting wakes a
  // parked stream.
  void start_tone_clock(ToneClockListener* listener);
  void stop_tone_clock();

 private:
  void fill(std::int16_t* out, std::int64_t frames);
  void fill_paced(std::int16_t* out, std::int64_t frames);
  void render(std::int16_t* out, std::int64_t frames);
  void feed_synth_locked();
  // `to_sound`: the tick runs inside fill(), so its change goes to the synth.
  void fire_tick(ToneClockListener* listener, MachineTime at, bool to_sound);
  void wait_no_tick(std::unique_lock<std::mutex>& lock);
  // The stamp of a speaker change made at `at`: never before the last one (under mutex_).
  MachineTime speaker_stamp(MachineTime at);
  void timer_thread();
  MachineTime steady_now() const;
  MachineTime now_locked() const;
  // Nothing sounds, is about to, or waits for machine time (under mutex_).
  bool quiet_locked() const;
  // The stream goes on from the machine time of this moment, if it was parked.
  void unpark_locked();

  std::function<void(bool)> on_advance_;
  std::unique_ptr<AudioDevice> device_;
  bool streaming_ = false;  // machine time is the sound stream's (set once by start(); game thread)
  Steady::time_point start_{};

  mutable std::mutex mutex_;  // everything below, except where said
  std::condition_variable idle_cv_;
  std::condition_variable timer_cv_;
  ToneClockListener* listener_ = nullptr;
  MachineTime next_tick_at_{};
  MachineTime last_speaker_at_{};  // the latest speaker change's stamp
  bool in_tick_ = false;
  bool quit_ = false;
  SpeakerSynth synth_;
  std::vector<SpeakerChange> pending_;      // stamped, not yet handed to the synth
  MachineTime last_fed_{};                  // the synth takes its changes in time order
  std::atomic<MachineTime> stream_time_{};  // start of the next block to render
  std::atomic<MachineTime> wake_at_{MachineTime::max()};  // set under mutex_ unless max()
  StreamPark park_;
  std::thread timer_;

  bool paced_ = false;             // set once, before start()
  mutable std::mutex pace_mutex_;  // pace_; taken after mutex_ when both are
  PacedClock pace_;
  double paced_carry_ = 0;             // audio thread: the part of a frame of machine time owed
  std::vector<std::int16_t> scratch_;  // audio thread: machine time's samples before pacing
};

// Machine time of the first `frames` samples at the synth's rate (exact, rounded down).
constexpr MachineTime stream_time(std::int64_t frames) {
  return std::chrono::floor<MachineTime>(SpeakerSynth::Samples{frames});
}
static_assert(stream_time(SpeakerSynth::SampleRateHz) == MachineTime{TimerClockHz});
static_assert(stream_time(48) == MachineTime{1193});

}  // namespace vl
