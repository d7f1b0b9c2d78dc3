#!/usr/bin/env bash
# --record under a virtual X server: games played in the window with xdotool are recorded, the
# recordings replayed headless, and each replay must end as the window did, on the same picture
# (the window keeps its last picture with --keep-picture, so that it can be captured).
#   bash tests/window_record_test.sh path/to/valounari
# Skips (status 77) when Xvfb, xdotool or ImageMagick are missing.
set -u

program=$(realpath "${1:?usage: window_record_test.sh PROGRAM}")
here=$(dirname "$0")
# shellcheck source=tests/support/prelude.sh
source "$here/support/prelude.sh"
need Xvfb xdotool import compare -- tools/install-deps.sh check installs it
# shellcheck source=tests/support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
# shellcheck source=tests/support/window_games.sh
source "$here/support/window_games.sh"
start_xvfb || skip "Xvfb did not start: $(cat "$work/xvfb.log")"

# record NAME [OUT [OPTION...]]: plays the keys of play_NAME in a recorded window (its standard
# output to OUT, /dev/null unless given, with the OPTIONs), captures the picture the window keeps
# at the end, then lets it go; the program must end with status 0.
record() {
  name=$1
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$program" --scale 1 --keep-picture "${@:3}" \
    --record "$work/$name.keys" </dev/null >"${2:-/dev/null}" 2>"$work/$name.err" &
  game_pid=$!
  if ! find_window; then
    fail "$name: no window appeared ($(cat "$work/$name.err"))"
    return 1
  fi
  xdotool windowfocus --sync "$window"
  sleep 1
  "play_$name"
  local title=""
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$window" 2>/dev/null)
    [ "$title" = "valounari (ended: press a key)" ] && break
    sleep 0.1
  done
  [ "$title" = "valounari (ended: press a key)" ] || fail "$name: the game did not end ('$title')"
  timeout 10 import -window "$window" "$work/$name.window.png" 2>/dev/null
  xdotool key space
  if ! ended_within "$game_pid"; then
    fail "$name: the ended game did not close on a key"
    kill -KILL "$game_pid"
  fi
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "$name: the window ended with status $status"
  [ -s "$work/$name.keys" ] || fail "$name: no recording was written"
}

# replay NAME ENDING: the recording, headless, must end with ENDING on the screen and with
# the window's last picture.
replay() {
  local name=$1 ending=$2
  "$program" --headless --keys "$work/$name.keys" --screenshot "$work/$name.replay.png" \
    --screen-text "$work/$name.txt" >"$work/$name.replay.out" 2>"$work/$name.replay.err"
  local status=$?
  [ "$status" -eq 0 ] || fail "$name: the replay ended with status $status"
  grep -q -- "$ending" "$work/$name.txt" ||
    fail "$name: the replay did not end with '$ending': $(grep -v '^$' "$work/$name.txt")"
  local differing
  differing=$(compare -metric AE "$work/$name.window.png" "$work/$name.replay.png" null: 2>&1)
  if [ "$differing" != "0" ]; then
    cp "$work/$name.keys" "/tmp/window_record_$name.keys" 2>/dev/null
    fail "$name: the replay's last picture differs from the window's ($differing pixels;" \
      "recording kept in /tmp/window_record_$name.keys)"
  fi
}

# A won game: the size typed with a correction, moves at a steady pace, a burst typed faster
# than their clicks sound, and the program held in the middle and let go by a key.
play_win() {
  xdotool key x
  sleep 0.5
  xdotool key 7 BackSpace 5 Return
  sleep 0.8
  xdotool key --delay 120 8 4 5 5 5 5 6 8
  xdotool type --delay 10 8688
  sleep 0.5
  xdotool key ctrl+alt+p
  sleep 0.3
  xdotool key x
  sleep 0.3
  xdotool key --delay 90 6 6 5 4 5 6 5 5 4 4 8 6
}

# The game of play_win with the arrows typing digits, grey ones and the keypad's (Num Lock off),
# the board's size typed with Down (5).
play_arrows() {
  xdotool key x
  sleep 0.5
  xdotool key Down Return
  sleep 0.8
  xdotool key --delay 120 Up Left Down Down KP_Down Down Right Up Up Right KP_Up Up
  xdotool key --delay 90 Right Right Down Left Down Right Down Down Left KP_Left Up Right
}

# A break in the play loop, its key prompt answered by a key.
play_break() {
  type_a_break
  sleep 1
  xdotool key Return
}

# The same with standard output to a file: the program leaves out its key prompt, and the
# recording says so, for its replay to leave it out too.
# The break ends the program at once then: no key to answer.
play_break_to_file() {
  type_a_break
}

# watch NAME: the recording played back in a window (--replay, four times as fast) must end on
# the picture the recorded window ended on.
watch() {
  local name=$1
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$program" --scale 1 --replay-speed 4 \
    --replay "$work/$name.keys" </dev/null >/dev/null 2>"$work/$name.watch.err" &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^valounari replay' | head -1)
  if [ -z "$window" ]; then
    fail "$name: no replay window appeared ($(cat "$work/$name.watch.err"))"
    return
  fi
  local title=""
  for _ in $(seq 200); do
    title=$(xdotool getwindowname "$window" 2>/dev/null)
    [ "$title" = "valounari replay (ended: press a key)" ] && break
    sleep 0.1
  done
  [ "$title" = "valounari replay (ended: press a key)" ] || fail "$name: the replay did not end"
  timeout 10 import -window "$window" "$work/$name.watched.png" 2>/dev/null
  xdotool windowfocus --sync "$window" key space
  if ! ended_within "$game_pid"; then
    fail "$name: the ended replay did not close on a key"
    kill -KILL "$game_pid"
  fi
  wait "$game_pid"
  game_pid=""
  local differing
  differing=$(compare -metric AE "$work/$name.window.png" "$work/$name.watched.png" null: 2>&1)
  [ "$differing" = "0" ] ||
    fail "$name: the replay in the window ends on another picture ($differing pixels)"
}

if record win; then
  replay win "Vyhral jste!"
  watch win
fi
if record arrows /dev/null --arrows-type-digits; then
  replay arrows "Vyhral jste!"
  grep -q "^key \(Up\|Down\|Left\|Right\)" "$work/arrows.keys" && fail "arrows: recorded as arrows"
fi
if record break; then replay break "\*Rupture\*"; fi
grep -qx redirected "$work/break.keys" && fail "break: a run on a terminal noted as redirected"
if record break_to_file "$work/break_to_file.out"; then
  grep -qx redirected "$work/break_to_file.keys" || fail "break_to_file: no redirected line"
  # "*Rupture*" goes to standard output then, and the screen keeps the board.
  replay break_to_file "Zadej obtiznost"
  grep -q "Appuyez" "$work/break_to_file.txt" && fail "break_to_file: the replay shows the prompt"
  [ "$(cat "$work/break_to_file.replay.out")" = "*Rupture*" ] ||
    fail "break_to_file: the replay wrote '$(cat "$work/break_to_file.replay.out")'"
fi

finish "window record test"
