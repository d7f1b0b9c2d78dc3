#include "machines/window/core/sound_clock.h"

#include <algorithm>
#include <string>

namespace vl {

SoundClock::SoundClock(std::unique_ptr<AudioDevice> device, std::function<void(bool)> on_advance)
    : on_advance_(std::move(on_advance)), device_(std::move(device)) {}

void SoundClock::set_pace(double speed) {
  paced_ = true;
  pace_ = PacedClock(speed, Steady::now());
}

void SoundClock::hold(bool held) {
  if (!paced_) return;
  {
    // Under mutex_ too, so that the timer thread cannot miss it between its look and its sleep.
    std::lock_guard lock(mutex_);
    std::lock_guard pace(pace_mutex_);
    pace_.hold(held, Steady::now());
  }
  timer_cv_.notify_all();
}

bool SoundClock::held() const {
  std::lock_guard pace(pace_mutex_);
  return pace_.held();
}

std::string SoundClock::start() {
  start_ = Steady::now();
  if (paced_) pace_ = PacedClock(pace_.speed(), start_);
  std::string note;
  if (device_) {
    std::string error;
    // Set before the device's thread starts, which may look at now() at once.
    streaming_ = true;
    if (!device_->start(
            [this](std::int16_t* out, std::size_t frames) {
              fill(out, static_cast<std::int64_t>(frames));
            },
            &error)) {
      streaming_ = false;
      note = "no sound: " + error;
      device_.reset();
    }
  }
  if (!streaming_) timer_ = std::thread([this] { timer_thread(); });
  return note;
}

SoundClock::~SoundClock() {
  stop();
}

void SoundClock::stop() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    listener_ = nullptr;
    // Before the device closes: closing waits for the callback, and a parked one never ends.
    unpark_locked();
  }
  timer_cv_.notify_all();
  if (timer_.joinable()) timer_.join();
  if (device_) device_->stop();  // waits for a fill in progress
}

MachineTime SoundClock::steady_now() const {
  if (paced_) {
    std::lock_guard pace(pace_mutex_);
    return floor_machine_time(pace_.elapsed(Steady::now()));
  }
  return floor_machine_time(Steady::now() - start_);
}

MachineTime SoundClock::now() const {
  if (!streaming_) return steady_now();
  if (park_.parked()) {
    // Under the lock, so that no call sees the monotonic clock after the stream has gone on
    // from an earlier reading of it.
    std::lock_guard lock(mutex_);
    return now_locked();
  }
  return stream_time_.load();  // sequentially consistent, for wake_at()
}

MachineTime SoundClock::now_locked() const {
  if (!streaming_) return steady_now();
  if (park_.parked()) return park_.now();
  return stream_time_.load();
}

void SoundClock::wake_at(MachineTime at) {
  if (at == MachineTime::max()) {
    wake_at_.store(at);
    return;
  }
  std::lock_guard lock(mutex_);  // against a callback deciding to park
  wake_at_.store(at);
  unpark_locked();
}

bool SoundClock::quiet_locked() const {
  return listener_ == nullptr && pending_.empty() && wake_at_.load() == MachineTime::max() &&
         synth_.resting();
}

void SoundClock::unpark_locked() {
  if (!park_.parked()) return;
  // The silence up to the machine time of this moment is skipped: the stream goes on from here,
  // its new time stored before the park ends for readers that do not take the lock.
  const MachineTime at = park_.now();
  synth_.skip_to(SpeakerSynth::frames_until(at));
  stream_time_.store(stream_time(synth_.frames_rendered()));
  park_.wake();
}

void SoundClock::change(SpeakerChange::Kind kind, std::uint16_t divisor) {
  if (!streaming_) return;
  // Stamped under the lock, so a block cannot be rendered between the stamp and the push.
  std::lock_guard lock(mutex_);
  unpark_locked();
  MachineTime at = now_locked();
  if (kind != SpeakerChange::Kind::bell) at = speaker_stamp(at);
  pending_.push_back(SpeakerChange{at, kind, divisor});
}

MachineTime SoundClock::speaker_stamp(MachineTime at) {
  // now() on the game thread is the start of the block in the making, while a tick in that
  // block is stamped later, at its own time. A speaker change that comes after a tick's (the
  // game stopping the sound once the tick is done) must not sort before it, or the tick's
  // "on" would outlast the game's "off".
  at = std::max(at, last_speaker_at_);
  last_speaker_at_ = at;
  return at;
}

void SoundClock::wait_no_tick(std::unique_lock<std::mutex>& lock) {
  idle_cv_.wait(lock, [this] { return !in_tick_; });
}

void SoundClock::start_tone_clock(ToneClockListener* listener) {
  {
    std::unique_lock lock(mutex_);
    // A tick in progress may still stop the clock it belongs to: let it finish first.
    wait_no_tick(lock);
    unpark_locked();
    listener_ = listener;
    // A period after what the stream has made: a block in the making (the game woken by one of
    // its ticks) may be past now(), and ticks stamped before that would all run at once, the
    // tone cut short.
    MachineTime from = now_locked();
    if (streaming_) from = std::max(from, stream_time(synth_.frames_rendered()));
    next_tick_at_ = from + TonePeriod;
  }
  timer_cv_.notify_all();
}

void SoundClock::stop_tone_clock() {
  std::unique_lock lock(mutex_);
  listener_ = nullptr;
  wait_no_tick(lock);
}

void SoundClock::fire_tick(ToneClockListener* listener, MachineTime at, bool to_sound) {
  // Called with in_tick_ set and no lock held: the tick takes the tone service's lock. What it
  // returns is stamped with its own time.
  const ToneTick done = listener->on_tone_tick();
  {
    std::lock_guard lock(mutex_);
    std::optional<SpeakerChange> change = speaker_change(done, at);
    if (to_sound && change) {
      change->at = speaker_stamp(change->at);
      pending_.push_back(*change);
    }
    if (done.stop_clock && listener_ == listener) listener_ = nullptr;
    in_tick_ = false;
  }
  idle_cv_.notify_all();
  // A quiet tick changed nothing that the game, waiting on the tones, looks at: it sleeps on.
  if (!done.quiet) on_advance_(true);
}

void SoundClock::feed_synth_locked() {
  // Hand over, in time order, the changes stamped before the next tick: the tick's own changes
  // come after them. A change stamped before one already handed over (it came too late) follows
  // it instead.
  const MachineTime limit = listener_ != nullptr ? next_tick_at_ : MachineTime::max();
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const SpeakerChange& a, const SpeakerChange& b) { return a.at < b.at; });
  auto split = std::partition_point(pending_.begin(), pending_.end(),
                                    [limit](const SpeakerChange& c) { return c.at < limit; });
  for (auto it = pending_.begin(); it != split; ++it) {
    SpeakerChange c = *it;
    c.at = std::max(c.at, last_fed_);
    last_fed_ = c.at;
    synth_.push(c);
  }
  pending_.erase(pending_.begin(), split);
}

void SoundClock::fill(std::int16_t* out, std::int64_t frames) {
  if (paced_) return fill_paced(out, frames);
  {
    // Parked before the block is rendered, so that the block made on waking starts at the
    // machine time of the moment and carries what woke it.
    std::unique_lock lock(mutex_);
    if (!quit_ && park_.due() && quiet_locked()) park_.park(lock, stream_time_.load());
  }
  render(out, frames);
}

void SoundClock::fill_paced(std::int16_t* out, std::int64_t frames) {
  double speed = 1.0;
  {
    std::lock_guard pace(pace_mutex_);
    if (pace_.held()) {
      std::fill(out, out + frames, std::int16_t{0});
      return;
    }
    speed = pace_.speed();
  }
  if (speed == 1.0) return render(out, frames);
  // `speed` frames of machine time for each one played, the nearest of them played.
  paced_carry_ += static_cast<double>(frames) * speed;
  const auto made = static_cast<std::int64_t>(paced_carry_);
  paced_carry_ -= static_cast<double>(made);
  scratch_.resize(static_cast<std::size_t>(std::max<std::int64_t>(made, 1)));
  scratch_[0] = 0;
  render(scratch_.data(), made);
  for (std::int64_t i = 0; i < frames; ++i)
    out[i] = scratch_[static_cast<std::size_t>(made == 0 ? 0 : i * made / frames)];
}

void SoundClock::render(std::int16_t* out, std::int64_t frames) {
  std::int64_t done = 0;
  MachineTime reached{};
  while (done < frames) {
    ToneClockListener* listener = nullptr;
    MachineTime tick_at{};
    {
      std::lock_guard lock(mutex_);
      if (quit_) {
        std::fill(out + done, out + frames, std::int16_t{0});
        return;
      }
      std::int64_t n = frames - done;
      if (listener_ != nullptr) {
        // The tick must run while its time is still ahead of what the synth has committed to
        // (it looks KernelHalfWidth samples past what it rendered).
        const std::int64_t last_before_tick = SpeakerSynth::frames_until(next_tick_at_) -
                                              SpeakerSynth::KernelHalfWidth - 1 -
                                              synth_.frames_rendered();
        n = std::clamp<std::int64_t>(last_before_tick, 0, n);
      }
      if (n > 0) {
        feed_synth_locked();
        synth_.render(out + done, static_cast<std::size_t>(n));
        done += n;
        continue;
      }
      listener = listener_;
      tick_at = next_tick_at_;
      next_tick_at_ += TonePeriod;
      in_tick_ = true;
    }
    fire_tick(listener, tick_at, true);
  }
  {
    std::lock_guard lock(mutex_);
    reached = stream_time(synth_.frames_rendered());
    // Sequentially consistent with wake_at(): a waiter that set its time after this looked
    // sees the new time itself.
    stream_time_.store(reached);
    park_.count(frames, quiet_locked());
  }
  if (reached >= wake_at_.load()) on_advance_(false);
}

void SoundClock::timer_thread() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (listener_ == nullptr) {
      timer_cv_.wait(lock);
      continue;
    }
    // Absolute deadlines from the start: late wake-ups never add up.
    auto deadline = start_ + to_nanoseconds(next_tick_at_);
    if (paced_) {
      std::unique_lock pace(pace_mutex_);
      deadline = pace_.when(to_nanoseconds(next_tick_at_));
      if (deadline == Steady::time_point::max()) {  // held: hold() wakes it
        pace.unlock();
        timer_cv_.wait(lock);
        continue;
      }
    }
    if (Steady::now() < deadline) {
      timer_cv_.wait_until(lock, deadline);
      continue;
    }
    ToneClockListener* listener = listener_;
    const MachineTime tick_at = next_tick_at_;
    next_tick_at_ += TonePeriod;
    in_tick_ = true;
    lock.unlock();
    fire_tick(listener, tick_at, false);
    lock.lock();
  }
}

}  // namespace vl
