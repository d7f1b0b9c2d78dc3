#include "machines/window/core/latency_log.h"

#include <algorithm>
#include <cstdlib>

namespace vl {

std::unique_ptr<LatencyLog> LatencyLog::from_environment() {
  const char* path = std::getenv("VALOUNARI_LATENCY_LOG");
  if (path == nullptr || *path == '\0') return nullptr;
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) {
    std::perror(path);
    return nullptr;
  }
  return std::unique_ptr<LatencyLog>(new LatencyLog(file));
}

LatencyLog::~LatencyLog() {
  std::fclose(file_);
}

void LatencyLog::presented(Steady::time_point drawn, Steady::time_point shown) {
  // Keys arrive in order, so the answered ones are a prefix.
  const auto answered = std::partition_point(
      pending_.begin(), pending_.end(), [drawn](Steady::time_point key) { return key < drawn; });
  if (answered == pending_.begin()) return;
  for (auto it = pending_.begin(); it != answered; ++it) {
    const std::chrono::duration<double, std::milli> latency = shown - *it;
    std::fprintf(file_, "%.3f\n", latency.count());
  }
  std::fflush(file_);  // readable while the program runs, and kept if it is killed
  pending_.erase(pending_.begin(), answered);
}

}  // namespace vl
