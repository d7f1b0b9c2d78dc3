#!/usr/bin/env bash
# Start-up of the headless program, whole processes: `--version`, a won size-17 game
# (bench/win17.keys) replayed from exec to exit, and the time from exec to the first picture
# written (a snap 1 ms into the title, its first circle drawn, timed from execve to the file's
# creation with strace), beside a C program that does nothing. With a second program (the
# reference, e.g. main built in /tmp), both are timed in the same runs, so that they see much
# the same load. The ratios to the C program come from bench/startup_pairs.c: every command once
# a round, in turn, ROUNDS rounds (default 400), medians of the per-round ratios. Uses hyperfine
# too when it is installed, else a timed loop; page faults with perf when it is there.
#   bash bench/startup.sh path/to/valounari [path/to/reference/valounari]   (ROUNDS=N to change)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
programs=()
for p in "${1:?usage: startup.sh PROGRAM [REFERENCE]}" "${@:2}"; do programs+=("$(realpath "$p")"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for program in "${programs[@]}"; do
  echo "$program"
  echo "  shared libraries loaded: $(LD_DEBUG=files "$program" --version 2>&1 >/dev/null |
    grep -c 'file=.*\[0\];  generating link map')"
  if command -v perf >/dev/null; then
    for what in "--version" "--headless --keys $here/win17.keys"; do
      # shellcheck disable=SC2086
      faults=$(perf stat -x, -e page-faults -r 20 "$program" $what 2>&1 >/dev/null |
        awk -F, '/page-faults/ { print $1 }')
      echo "  page faults, ${what%% *}: ${faults:-not counted}"
    done
  fi
done

# The floor: a C program that does nothing, timed in the same runs.
commands=()
if command -v cc >/dev/null; then
  printf 'int main(void) { return 0; }\n' >empty.c
  cc -O2 -o empty empty.c && commands+=("$work/empty")
fi
for program in "${programs[@]}"; do commands+=("$program --version"); done
for program in "${programs[@]}"; do commands+=("$program --headless --keys $here/win17.keys"); done

if [ -x "$work/empty" ] && cc -O2 -o pairs "$here/startup_pairs.c"; then
  pairs=()
  for program in "${programs[@]}"; do
    pairs+=("$program" --headless --keys "$here/win17.keys" -- "$program" --version --)
  done
  ./pairs "${ROUNDS:-400}" "${pairs[@]}" "$work/empty"
fi
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 20 --runs 500 --style basic "${commands[@]}" 2>&1 |
    grep -E 'Benchmark|Time|Range'
else
  for command in "${commands[@]}"; do
    start=$(date +%s%N)
    # shellcheck disable=SC2086
    for _ in $(seq 200); do $command >/dev/null; done
    echo "$command: $((($(date +%s%N) - start) / 200000)) us a process (mean of 200)"
  done
fi

if command -v strace >/dev/null; then
  printf 'wait 1\nsnap first.png\n' >first.keys
  for program in "${programs[@]}"; do
    for _ in $(seq 50); do
      rm -f first.png
      # The picture is written aside and then linked or renamed to its name.
      strace -f -ttt -e trace=execve,openat,linkat,rename,renameat,renameat2 -o trace.txt \
        "$program" --headless --keys first.keys
      awk '/execve\(/ && !start { start = $2 }
           /(openat|linkat|rename[a-z0-9]*)\(.*[\/"]first\.png"/ { print ($2 - start) * 1000; exit }' \
        trace.txt
    done | sort -n | awk -v p="$program" '{ t[NR] = $1 } END {
      printf "%s: exec to the first picture written (headless, under strace) over %d runs: " \
             "min %.2f ms, median %.2f ms, max %.2f ms\n", p, NR, t[1], t[int((NR + 1) / 2)], t[NR] }'
  done
fi
