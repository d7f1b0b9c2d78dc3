#!/usr/bin/env bash
# CPU the window costs while the player thinks: the game waits in its play loop, nothing moves.
# Starts its own Xvfb, walks to the board with xdotool, then reads the process's CPU time from
# /proc over a quiet stretch. The aim is under 2 % of one core.
#   bash bench/window_idle.sh path/to/valounari [SECONDS]
# SDL_AUDIODRIVER picks the sound output (default: disk, into a temporary file, which keeps the
# audio callback running as a sound card would); --mute in VALOUNARI_ARGS measures the timer.
set -eu

program=$(realpath "${1:?usage: window_idle.sh PROGRAM [SECONDS]}")
seconds=${2:-10}
# shellcheck source=bench/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"
# shellcheck disable=SC2119
start_game
sleep 5  # the title
xdotool key x
sleep 1
xdotool key 5 Return
sleep 2  # the board is drawn; from here the game only polls the keyboard

cpu_ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(cpu_ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks)
end=$(date +%s.%N)
awk -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" 'BEGIN {
  printf "window idle in the play loop: %.2f %% of one core over %.1f s (aim: < 2 %%)\n",
         100 * t / hz / (e - s), e - s }'
