// valounari-soak: random headless games, one after another in one process, each checked for
// how it ends, with the heap watched for growth between batches of games.
//   valounari-soak --games N [--seed S] [--failures DIR]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tests/soak/soak_check.h"
#include "tests/soak/soak_memory.h"
#include "tests/soak/soak_script.h"

namespace {

using vl::soak::Outcome;

constexpr int UsageStatus = 2;
constexpr long BatchGames = 50;
// The last of these batches sets the baseline: with 50 games each it is read after 100 games, and
// the first comparison comes after 150.
constexpr long WarmUpBatches = 2;
// Heap that later batches may hold beyond the one after the warm-up (allocator noise).
constexpr std::size_t GrowthBound = 256 * 1024;
// Failing games beyond this number are counted but neither printed nor saved.
constexpr int ProblemsShown = 10;

struct Args {
  long games = 0;
  std::uint64_t seed = 0;
  std::string failures = ".";
};

// strtoull must use up the whole text, so "12x" and "" are refused. It reads "-5" as a huge
// unsigned number instead of failing, hence the check for a leading minus.
bool parse_count(const char* text, unsigned long long* value) {
  char* end = nullptr;
  *value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0' && text[0] != '-';
}

bool parse_args(int argc, char** argv, Args* args) {
  bool have_games = false, have_seed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Tested before the option is looked at, so each argv[++i] below has a value to take; an
    // option in last place is refused.
    if (i + 1 >= argc) return false;
    unsigned long long value = 0;
    if (option == "--games") {
      if (!parse_count(argv[++i], &value) || value == 0) return false;
      args->games = static_cast<long>(value);
      have_games = true;
    } else if (option == "--seed") {
      if (!parse_count(argv[++i], &value)) return false;
      args->seed = value;
      have_seed = true;
    } else if (option == "--failures") {
      args->failures = argv[++i];
    } else {
      return false;
    }
  }
  // A seed drawn here is printed in the summary, so the run can be repeated with --seed.
  if (!have_seed) args->seed = std::random_device{}();
  return have_games;
}

// Spreads the run's seed and a game's number into that game's own seed.
std::uint64_t game_seed(std::uint64_t seed, long game) {
  // Counting from game + 1 keeps seed 0, game 0 from starting at z = 0, which the steps below
  // would leave at 0. The multiplications wrap modulo 2^64 by odd constants and the shifts with
  // xor can be undone, so different games of a run get different seeds.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(game + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!parse_args(argc, argv, &args)) {
    std::cerr << "usage: valounari-soak --games N [--seed S] [--failures DIR]\n";
    return UsageStatus;
  }

  const auto started = std::chrono::steady_clock::now();
  long counts[4] = {0, 0, 0, 0};  // by Outcome
  long failed = 0, redirected = 0, pauses = 0, printer_toggles = 0, bad_answers = 0;
  // Indexed by the size itself; make_game() plans sizes 5 to 17, so the first five entries stay 0.
  long sizes[18] = {};
  std::vector<std::size_t> memory;  // after each batch
  bool memory_grew = false;
  std::size_t baseline = 0;

  for (long game = 0; game < args.games; ++game) {
    const std::uint64_t seed = game_seed(args.seed, game);
    const vl::soak::GamePlan plan = vl::soak::make_game(seed);
    const vl::soak::GameResult result = vl::soak::run_and_check(plan);
    ++counts[static_cast<int>(result.outcome)];
    redirected += plan.redirected;
    pauses += plan.pauses;
    printer_toggles += plan.printer_toggles;
    bad_answers += plan.bad_answers;
    ++sizes[plan.size];
    if (!result.problems.empty()) {
      if (++failed <= ProblemsShown) {
        // The run's seed and the game's index in the name keep runs with different seeds from
        // overwriting each other's scripts in one folder.
        const std::string path = args.failures + "/soak-" + std::to_string(args.seed) + "-" +
                                 std::to_string(game) + ".keys";
        std::ofstream(path, std::ios::binary) << plan.script;
        std::cout << "game " << game << " (size " << plan.size
                  << (plan.redirected ? ", redirected" : "") << "), script " << path << ":\n";
        for (const std::string& p : result.problems) std::cout << "  " << p << "\n";
      }
    }
    // game counts from 0, so readings fall after 50, 100, 150 games and so on; games after the
    // last full batch are played but not measured.
    if ((game + 1) % BatchGames == 0) {
      memory.push_back(vl::soak::memory_in_use());
      if (memory.size() == WarmUpBatches) baseline = memory.back();
      // Compared with the fixed baseline and not with the reading before, so a small loss per
      // batch adds up until it passes the bound; once set, the flag stays.
      if (memory.size() > WarmUpBatches && memory.back() > baseline + GrowthBound)
        memory_grew = true;
    }
  }

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("soak: %ld games (seed %llu) in %.1f s real time\n", args.games,
              static_cast<unsigned long long>(args.seed), seconds);
  std::printf("  wins %ld, losses %ld, breaks %ld, script ran out %ld\n",
              counts[static_cast<int>(Outcome::win)], counts[static_cast<int>(Outcome::loss)],
              counts[static_cast<int>(Outcome::rupture)],
              counts[static_cast<int>(Outcome::ran_out)]);
  std::printf("  redirected %ld, refused answers %ld, pauses %ld, printer toggles %ld\n",
              redirected, bad_answers, pauses, printer_toggles);
  std::printf("  sizes:");
  for (int n = 5; n <= 17; ++n) std::printf(" %d:%ld", n, sizes[n]);
  std::printf("\n");
  if (memory.size() > WarmUpBatches) {
    std::printf("  %s after warm-up %zu bytes, last %zu bytes, bound +%zu\n",
                vl::soak::memory_measure_name(), baseline, memory.back(), GrowthBound);
  } else {
    std::printf("  memory not watched: fewer than %ld games\n", (WarmUpBatches + 1) * BatchGames);
  }
  if (memory_grew) std::printf("FAILED: memory grew between batches of games\n");
  if (failed > 0) std::printf("FAILED: %ld games did not end as planned\n", failed);
  // Most runs must reach an ending; a script that runs out is the exception.
  const long ran_out = counts[static_cast<int>(Outcome::ran_out)];
  // More than a quarter fails: of 100 games 25 may run out, 26 may not. Scripts cut short on
  // purpose count as well.
  const bool too_many_ran_out = ran_out * 4 > args.games;
  if (too_many_ran_out) std::printf("FAILED: too many scripts ran out before an ending\n");
  return failed > 0 || memory_grew || too_many_ran_out ? 1 : 0;
}
