#!/usr/bin/env bash
# Start-up of the headless program, whole processes: `--version`, a won size-17 game
# (bench/win17.keys) replayed from exec to exit, and the time from exec to the first picture
# written (a snap 1 ms into the title, its first circle drawn, timed from execve to the file's
# creation with strace). Uses hyperfine when it is installed, else a timed loop.
#   bash bench/startup.sh path/to/valounari
set -eu

program=$(realpath "${1:?usage: startup.sh PROGRAM}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "shared libraries loaded: $(LD_DEBUG=files "$program" --version 2>&1 >/dev/null |
  grep -c 'file=.*\[0\];  generating link map')"

replay=("$program" --headless --keys "$here/win17.keys")
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 20 --runs 500 --style basic "$program --version" "${replay[*]}" 2>&1 |
    grep -E 'Benchmark|Time|Range'
else
  for what in version replay; do
    start=$(date +%s%N)
    for _ in $(seq 200); do
      if [ "$what" = version ]; then "$program" --version >/dev/null; else "${replay[@]}" >/dev/null; fi
    done
    echo "$what: $((($(date +%s%N) - start) / 200000)) us a process (mean of 200)"
  done
fi

if command -v strace >/dev/null; then
  printf 'wait 1\nsnap first.png\n' >first.keys
  for _ in $(seq 50); do
    rm -f first.png
    strace -f -ttt -e trace=execve,openat -o trace.txt "$program" --headless --keys first.keys
    awk '/execve\(/ && !start { start = $2 } /first\.png/ { print ($2 - start) * 1000; exit }' \
      trace.txt
  done | sort -n | awk '{ t[NR] = $1 } END {
    printf "exec to the first picture written (headless, under strace) over %d runs: min %.2f ms, " \
           "median %.2f ms, max %.2f ms\n", NR, t[1], t[int((NR + 1) / 2)], t[NR] }'
fi
