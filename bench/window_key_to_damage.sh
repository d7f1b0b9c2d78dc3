#!/usr/bin/env bash
# Key to picture as the X server sees it, the window against a plain SDL client that shows the
# same 640 x 480 indexed picture the same way (bench/window/trivial_client.cpp), in the same
# session: a key pressed with XTest to the first damage of the window after it
# (bench/window/key_to_damage.cpp). The window plays 53 moves 150 ms apart on the 17 x 17 board
# (each one draws); the client runs beside it and takes each key too, just before or just after
# the window (the focus moved between them), so that the two meet the same load. ROUNDS rounds,
# each program given in turn in every round (a reference program beside the one measured).
#   bash bench/window_key_to_damage.sh ROUNDS path/to/valounari [path/to/reference/valounari]
# The probe and the client are built beside the program when the XTest and DAMAGE development
# files are there (libxtst-dev, libxdamage-dev).
set -eu

rounds=${1:?usage: window_key_to_damage.sh ROUNDS PROGRAM [REFERENCE]}
programs=()
for p in "${@:2}"; do programs+=("$(realpath "$p")"); done
[ ${#programs[@]} -gt 0 ] || { echo "usage: window_key_to_damage.sh ROUNDS PROGRAM [REFERENCE]"; exit 2; }
probe=$(dirname "${programs[0]}")/valounari-key-to-damage
client=$(dirname "${programs[0]}")/valounari-trivial-client
for tool in "$probe" "$client"; do
  [ -x "$tool" ] || { echo "needs $tool (libxtst-dev and libxdamage-dev)"; exit 2; }
done
# shellcheck source=bench/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

# From the start (6, 6): rows 6..1 of columns 1..6 to and fro, then down, up and down columns
# 7, 8 and 9. Every move is allowed, so every key draws.
moves=44444866666844444866666844444866666655555688888655555
keys=$(echo "$moves" | fold -w1 | tr '\n' ' ')

# The median of the times in a file ("none": no picture came).
median() {
  grep -v none "$1" | sort -n |
    awk '{ t[NR] = $1 } END { print (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) }'
}
summary() {  # summary NAME FILE
  grep -v none "$2" | sort -n | awk -v name="$1" -v median="$(median "$2")" '
    { t[NR] = $1 }
    END { printf "%s: %d keys, min %.2f ms, median %.2f ms, max %.2f ms\n", name, NR, t[1],
          median, t[NR] }'
}

# The client and the program side by side for the moves, each with a quarter of its width off the
# screen so that the X server copies as much of each picture (neither covers the other).
for round in $(seq "$rounds"); do
  for i in "${!programs[@]}"; do
    program=${programs[$i]}
    "$client" 1 &
    client_pid=$!
    client_window=$(timeout 20 xdotool search --sync --name '^valounari-trivial-client$' | head -1)
    xdotool windowmove --sync "$client_window" -160 0
    # shellcheck disable=SC2119
    start_game
    xdotool windowmove --sync "$window" 544 0
    xdotool windowfocus --sync "$window"
    sleep 5  # the title
    xdotool key x
    sleep 1
    xdotool key 1 7 Return
    sleep 3  # the board is drawn
    # shellcheck disable=SC2086
    "$probe" "$window" $keys --against "$client_window" >"$work/pairs"
    kill "$game_pid" "$client_pid"
    ended_within "$game_pid" || kill -9 "$game_pid"
    wait "$client_pid" 2>/dev/null || true
    game_pid=""
    cut -d' ' -f1 "$work/pairs" >"$work/game"
    cut -d' ' -f2 "$work/pairs" >"$work/client"
    summary "round $round, plain SDL client" "$work/client"
    summary "round $round, $program" "$work/game"
    awk -v a="$(median "$work/game")" -v b="$(median "$work/client")" \
      'BEGIN { printf "  against the client, medians: %.2f\n", a / b }'
  done
done
