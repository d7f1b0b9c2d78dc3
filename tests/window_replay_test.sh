#!/usr/bin/env bash
# --replay under a virtual X server: a key script played in the window must show, at each of its
# snaps and at its end, the pictures the headless machine shows for it, whatever the player types
# meanwhile, at any speed, with the sound stream or the monotonic clock, held and resumed.
#   bash tests/window_replay_test.sh path/to/valounari
# Skips (status 77) when Xvfb, xdotool or ImageMagick are missing.
set -u

program=$(realpath "${1:?usage: window_replay_test.sh PROGRAM}")
here=$(dirname "$0")
# shellcheck source=tests/support/prelude.sh
source "$here/support/prelude.sh"
need Xvfb xdotool import compare -- tools/install-deps.sh check installs it
# shellcheck source=tests/support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
start_xvfb || skip "Xvfb did not start: $(cat "$work/xvfb.log")"

# A game to the board and a few moves, then a break, whose key prompt the script answers; the
# snaps fall where the program waits for a key, and one in the title's drawing is left out (the
# window's clock moves in steps of a sound block, so a drawing in progress may be a step apart).
cat >"$work/game.keys" <<'EOF'
idle
snap title.png
type x
wait 400
snap prompt.png
type 7\r
wait 700
snap board.png
type 8
wait 250
type 4
wait 250
type 5
wait 400
snap moved.png
key Ctrl+Break
wait 600
snap break.png
type x
EOF
snaps="title prompt board moved break"
mkdir "$work/headless"
(cd "$work/headless" && "$program" --headless --keys ../game.keys --screenshot end.png) ||
  fail "the headless run failed"

# replay NAME TITLE_CHECK [OPTION]...: plays the script in a window from $work/NAME, calling
# `during_NAME WINDOW` meanwhile, then compares its snaps and its last picture with the headless
# ones. Its standard output goes to a file: the replay counts it as its script says, not so.
replay() {
  local name=$1
  shift
  mkdir "$work/$name"
  (cd "$work/$name" && exec "$program" --scale 1 --replay ../game.keys "$@" \
    >"$work/$name/out" 2>"$work/$name/err" </dev/null) &
  game_pid=$!
  local window
  window=$(timeout 20 xdotool search --sync --name '^valounari replay' | head -1)
  if [ -z "$window" ]; then
    fail "$name: no window appeared ($(cat "$work/$name/err"))"
    return
  fi
  xdotool windowfocus --sync "$window"
  "during_$name" "$window"
  local title=""
  for _ in $(seq 300); do
    title=$(xdotool getwindowname "$window" 2>/dev/null)
    [ "$title" = "valounari replay (ended: press a key)" ] && break
    sleep 0.1
  done
  [ "$title" = "valounari replay (ended: press a key)" ] ||
    fail "$name: the replay did not end ('$title')"
  timeout 10 import -window "$window" "$work/$name/end.png" 2>/dev/null
  xdotool key Return
  if ! ended_within "$game_pid"; then
    fail "$name: a key did not close the ended replay"
    return
  fi
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "$name: status $status ($(cat "$work/$name/err"))"
  for snap in $snaps end; do
    local differing
    differing=$(compare -metric AE "$work/$name/$snap.png" "$work/headless/$snap.png" null: 2>&1)
    [ "$differing" = "0" ] || fail "$name: $snap differs from the headless picture ($differing)"
  done
}

# The player's keys do not reach the game: a size, moves and Enter typed into the replay.
during_sound() {
  sleep 0.3
  xdotool key --window "$1" --delay 50 9 Return 6 6 5 Escape ctrl+Pause
}
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null replay sound --replay-speed 4

# Held by Space at once: nothing happens until Space lets it go, and the title says so.
during_held() {
  xdotool key --window "$1" space
  sleep 0.2
  local title
  title=$(xdotool getwindowname "$1")
  [ "$title" = "valounari replay (replay held: Space resumes)" ] ||
    fail "held: the title reads '$title'"
  sleep 2
  [ -e "$work/held/title.png" ] && fail "held: the replay went on while held"
  xdotool key --window "$1" space
}
replay held --replay-speed 3 --mute

finish "window replay test"
