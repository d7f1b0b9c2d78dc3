#!/usr/bin/env bash
# Writing the WAV of a one-hour game over the one an earlier run left, against dd writing the same
# bytes over an old copy on the same disk: the title, then a bell (Backspace on the empty size
# prompt) every 10 s for an hour, 346 MB of sound. Runs in FOLDER (the disk measured; default a
# scratch folder in the build directory beside the program), RUNS times each, in turn, after
# one pair not counted.
#   bash bench/wav_hour.sh path/to/valounari [RUNS] [FOLDER]
set -eu

program=$(realpath "${1:?usage: wav_hour.sh PROGRAM [RUNS] [FOLDER]}")
runs=${2:-5}
folder=${3:-$(dirname "$program")/wav-hour}
mkdir -p "$folder"
cd "$folder"
{
  printf 'idle\nkey Space\nidle\n'
  for _ in $(seq 360); do printf 'wait 10000\nkey Backspace\n'; done
} >hour.keys
"$program" --headless --keys hour.keys --wav hour.wav  # the old file each run replaces
cp hour.wav copy.wav

now() { date +%s%N; }
program_ms=() dd_ms=()
for run in $(seq 0 "$runs"); do  # run 0 a warm-up, not counted
  start=$(now)
  "$program" --headless --keys hour.keys --wav hour.wav
  program_ms+=($((($(now) - start) / 1000000)))
  start=$(now)
  dd if=hour.wav of=copy.wav bs=64k status=none
  dd_ms+=($((($(now) - start) / 1000000)))
  if [ "$run" -eq 0 ]; then program_ms=() dd_ms=(); fi
done
median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
echo "$(stat -c %s hour.wav) bytes; over $runs runs in turn, medians:" \
  "the program $(median "${program_ms[@]}") ms, dd $(median "${dd_ms[@]}") ms"
for i in "${!program_ms[@]}"; do
  awk -v a="${program_ms[$i]}" -v b="${dd_ms[$i]}" 'BEGIN { printf "%.2f ", a / b }'
done
echo "(program / dd, run by run)"
rm -f hour.wav copy.wav hour.keys
