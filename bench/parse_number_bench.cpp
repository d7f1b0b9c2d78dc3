// The number reader on a typical answer to the size prompt and on a long line of digits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "services/parse_number.h"

namespace vl {
namespace {

void parse_number_line(benchmark::State& state, const std::string& line) {
  for (auto _ : state) {
    ParseResult result = parse_number(line);
    benchmark::DoNotOptimize(result);
  }
  if (parse_number(line).kind != ParseResult::Kind::number) state.SkipWithError("not a number");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK_CAPTURE(parse_number_line, typical, std::string("12"));
// 40 digits, more than the reader keeps.
BENCHMARK_CAPTURE(parse_number_line, forty_digits,
                  std::string("3.141592653589793238462643383279502884197"));

}  // namespace
}  // namespace vl
