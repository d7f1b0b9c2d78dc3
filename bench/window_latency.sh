#!/usr/bin/env bash
# Key-to-picture latency of the window: from a key's arrival on the window's main thread to the
# end of presenting the first picture the game drew after it. Starts its own Xvfb, walks to the
# 17 x 17 board with xdotool, then plays 53 moves 150 ms apart (each its own picture, the click
# of one long over) and reads the times the program writes to VALOUNARI_LATENCY_LOG.
#   bash bench/window_latency.sh path/to/valounari
# SDL_AUDIODRIVER picks the sound output (default: disk, into a temporary file); extra program
# options go in VALOUNARI_ARGS (e.g. --mute).
set -eu

program=$(realpath "${1:?usage: window_latency.sh PROGRAM}")
# shellcheck source=bench/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"
log="$work/latency.log"
start_game VALOUNARI_LATENCY_LOG="$log"
sleep 5  # the title
xdotool key x
sleep 1
xdotool key 1 7 Return
sleep 3  # the board is drawn

# From the start (6, 6): rows 6..1 of columns 1..6 to and fro, then down, up and down columns
# 7, 8 and 9. Every move is allowed, so every key draws.
moves=44444866666844444866666844444866666655555688888655555
before=$(wc -l <"$log" 2>/dev/null || echo 0)
# shellcheck disable=SC2046
xdotool key --delay 150 $(echo "$moves" | fold -w1)
sleep 1
tail -n +$((before + 1)) "$log" >"$work/moves.log"

sort -n "$work/moves.log" | awk -v expected=${#moves} '
  { t[NR] = $1; sum += $1 }
  END {
    if (NR == 0) { print "no latency recorded"; exit 1 }
    printf "key-to-picture latency over %d moves (%d sent): min %.2f ms, median %.2f ms, " \
           "mean %.2f ms, max %.2f ms\n",
           NR, expected, t[1], (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2),
           sum / NR, t[NR]
  }'
echo "(Xvfb has no real display and so no real vsync: its GL driver keeps swaps a frame apart"
echo " but waits for no refresh. A real display with vsync adds the wait for its next refresh,"
echo " 0 to 16.7 ms at 60 Hz, 8.3 ms on average.)"
