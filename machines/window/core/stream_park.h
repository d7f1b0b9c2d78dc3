// The sound stream's park: once nothing has sounded and nothing has waited for machine time for
// a second of the stream, the audio callback waits inside itself until something needs sound or
// machine time, so the device's thread sleeps instead of waking for every block of silence.
// Meanwhile machine time runs on the monotonic clock from the stream's time at the park.
//
// The park keeps no lock of its own: every call but parked() is made under the lock of the
// clock that owns it, which decides whether to park in the same breath as it looks at what
// sounds. No SDL in here.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/machine.h"
#include "platform/speaker_synth.h"

namespace vl {

class StreamPark {
 public:
  using Steady = std::chrono::steady_clock;

  // Quiet stream before the callback parks: clicks and tones close together keep it going.
  static constexpr std::int64_t AfterFrames = SpeakerSynth::SampleRateHz;  // 1 s

  // A block of `frames` was rendered; `quiet`: nothing sounded, was about to, or waited for
  // machine time.
  void count(std::int64_t frames, bool quiet) {
    quiet_frames_ = quiet ? quiet_frames_ + frames : 0;
  }
  // The stream has been quiet long enough to park.
  bool due() const { return quiet_frames_ >= AfterFrames; }

  // Parks the calling thread (the audio callback), the stream having reached `stream_time`,
  // until wake(). `lock` holds the owner's lock, which the wait lets go meanwhile.
  void park(std::unique_lock<std::mutex>& lock, MachineTime stream_time);
  // Any thread, with or without the owner's lock.
  bool parked() const { return parked_.load(); }
  // Machine time while parked: the stream's time at the park and the monotonic time since.
  MachineTime now() const;
  // Lets the parked callback go on, and the quiet count starts again.
  void wake();

 private:
  std::int64_t quiet_frames_ = 0;
  std::atomic<bool> parked_{false};  // set under the owner's lock
  MachineTime park_time_{};
  Steady::time_point park_wall_{};
  std::condition_variable woken_;
};

}  // namespace vl
