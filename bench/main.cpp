// The benchmark program: the usual console table, then each drawing operation's time against the
// plain memory operation that moves the same bytes (the fastest it could be). The paired
// benchmarks run several times; the ratio is of the medians, which a busy machine disturbs least.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Pair {
  const char* operation;
  const char* limit;
};
constexpr Pair Pairs[] = {
    {"fill_box_screen", "memset_screen"},
    {"flood_fill_screen", "memset_screen"},
    {"scroll_view", "memmove_view"},
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      seconds_[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                     static_cast<double>(run.iterations));
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const Pair& pair : Pairs) {
      const auto op = seconds_.find(pair.operation);
      const auto limit = seconds_.find(pair.limit);
      if (op == seconds_.end() || limit == seconds_.end()) continue;
      if (!header)
        std::printf("\n%-20s %-16s %s\n", "operation", "against", "time ratio (medians)");
      header = true;
      std::printf("%-20s %-16s %.2f\n", pair.operation, pair.limit,
                  median(op->second) / median(limit->second));
    }
  }

 private:
  static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }

  // Real time per iteration of every repetition, by benchmark.
  std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Colours only on a terminal, as the library's own reporter does by default.
  RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                               : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
