// Key-to-picture latency, written when VALOUNARI_LATENCY_LOG names a file: for each key going
// down, the milliseconds from its arrival on the main thread to the end of presenting the first
// picture that holds a drawing the game made after that arrival. One line per key, appended.
// Main thread only; the window machine stamps the game's drawings itself.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace vl {

class LatencyLog {
 public:
  using Steady = std::chrono::steady_clock;

  // Null when the variable is unset or empty, so the window only tests a pointer.
  static std::unique_ptr<LatencyLog> from_environment();
  ~LatencyLog();
  LatencyLog(const LatencyLog&) = delete;
  LatencyLog& operator=(const LatencyLog&) = delete;

  void key_down(Steady::time_point at) { pending_.push_back(at); }
  // A picture was presented at `shown`; its newest drawing was made at `drawn`. Every key that
  // arrived before that drawing is answered by this picture. (A key that draws nothing is
  // answered by the next picture drawn after it.)
  void presented(Steady::time_point drawn, Steady::time_point shown);

 private:
  explicit LatencyLog(std::FILE* file) : file_(file) {}

  std::FILE* file_;
  std::vector<Steady::time_point> pending_;
};

}  // namespace vl
