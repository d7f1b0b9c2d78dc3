#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan) in build-fuzz and runs each for SECONDS
# seconds on a scratch copy of its seed corpus, or with --runs until it has tried RUNS inputs in
# parallel on every core (libFuzzer's fork mode, one job per core). Exits non-zero when a target
# finds a crash.
#   tools/fuzz.sh [SECONDS]        (default 60; FUZZ_BUILD and FUZZ_JOBS override the rest)
#   tools/fuzz.sh --runs RUNS
set -uo pipefail

runs=""
if [ "${1:-}" = "--runs" ]; then
  runs=${2:-}
  if ! [[ $runs =~ ^[0-9]+$ ]] || [ "$runs" -lt 1 ]; then
    echo "fuzz.sh: RUNS must be a whole number above 0, not '$runs'" >&2
    exit 2
  fi
  set -- 1
fi
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
targets=(parse_number edit_line key_script)
declare -A max_len=([parse_number]=300 [edit_line]=600 [key_script]=2048)

if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz.sh: SECONDS must be a whole number above 0, not '$seconds'" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (tools/install-deps.sh installs it)" >&2
  exit 2
fi

mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVL_FUZZ=ON -DVL_SANITIZE=ON -DVL_WINDOW=OFF -DVL_TESTS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; echo "fuzz.sh: configure failed" >&2; exit 2; }
cmake --build "$build" -j"$jobs" --target vl_fuzz || { echo "fuzz.sh: build failed" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
summary=()
for target in "${targets[@]}"; do
  corpus=$scratch/$target
  mkdir -p "$corpus"
  cp "$root"/fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  dict=()
  [ -f "$root/fuzz/$target.dict" ] && dict=(-dict="$root/fuzz/$target.dict")
  log=$build/fuzz-$target.log
  if [ -n "$runs" ]; then
    echo "== fuzz_$target until $runs inputs, $jobs jobs at a time (log: $log)"
    limit=(-fork="$jobs" -runs="$runs")
  else
    echo "== fuzz_$target for ${seconds}s (log: $log)"
    limit=(-max_total_time="$seconds")
  fi
  start=$(date +%s)
  "$build/fuzz_$target" "$corpus" "${dict[@]}" "${limit[@]}" \
    -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" >"$log" 2>&1
  status=$?
  elapsed=$(($(date +%s) - start))
  # "Done N runs" from a single process, "fuzzed for N iterations" from fork mode.
  tried=$(grep -o -E 'Done [0-9]+ runs|fuzzed for [0-9]+ iterations' "$log" | grep -o '[0-9]*' |
    tail -1)
  inputs=$(find "$corpus" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    summary+=("$target: ok, ${tried:-?} inputs in ${elapsed}s, corpus of $inputs inputs")
  else
    failed=1
    crash=$(grep -o "Test unit written to [^ ]*" "$log" | tail -1 | sed 's/Test unit written to //')
    summary+=("$target: FAILED (status $status), input ${crash:-not saved}; see $log")
    first=$(grep -n -m1 -E "^$target: |ERROR|runtime error" "$log" | cut -d: -f1)
    if [ -n "$first" ]; then sed -n "${first},$((first + 40))p" "$log" >&2; else tail -40 "$log" >&2; fi
  fi
done

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
