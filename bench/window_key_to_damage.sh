#!/usr/bin/env bash
# Key to picture as the X server sees it, the window against a plain SDL client that shows the
# same 640 x 480 indexed picture the same way (bench/window/trivial_client.cpp), in the same
# session: a key pressed with XTest to the first damage of the window after it
# (bench/window/key_to_damage.cpp). The window plays 53 moves 150 ms apart on the 17 x 17 board
# (each one draws), the client takes as many keys; ROUNDS rounds, one after the other, each
# program given in turn and then the client in every round (a reference program beside the one
# measured sees the same load).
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

for round in $(seq "$rounds"); do
  "$client" 1 &
  client_pid=$!
  client_window=$(timeout 20 xdotool search --sync --name '^valounari-trivial-client$' | head -1)
  xdotool windowfocus --sync "$client_window"
  sleep 1
  # shellcheck disable=SC2086
  "$probe" "$client_window" $keys >"$work/client"
  kill "$client_pid"
  wait "$client_pid" 2>/dev/null || true
  summary "round $round, plain SDL client" "$work/client"

  for i in "${!programs[@]}"; do
    program=${programs[$i]}
    start_game
    sleep 5  # the title
    xdotool key x
    sleep 1
    xdotool key 1 7 Return
    sleep 3  # the board is drawn
    # shellcheck disable=SC2086
    "$probe" "$window" $keys >"$work/game"
    kill "$game_pid"
    ended_within "$game_pid" || kill -9 "$game_pid"
    game_pid=""
    summary "round $round, $program" "$work/game"
    awk -v a="$(median "$work/game")" -v b="$(median "$work/client")" \
      'BEGIN { printf "  against the client, medians: %.2f\n", a / b }'
  done
done
