#!/usr/bin/env bash
# A game recorded by the real window under a virtual X server, for the page to play back: the
# title's key, size 6, three moves and Ctrl+Break (type_a_break), with the standard output going
# to a file (so the recording carries `redirected`). Writes the recording to OUT.
#   bash tests/web/window_recording.sh path/to/valounari OUT
# Status 77 when Xvfb or xdotool is missing, or the window cannot start here.
set -u

program=$(realpath "${1:?usage: window_recording.sh PROGRAM OUT}")
out=${2:?usage: window_recording.sh PROGRAM OUT}
here=$(dirname "$0")/..
# shellcheck source=tests/support/prelude.sh
source "$here/support/prelude.sh"
need Xvfb xdotool -- tools/install-deps.sh check installs them
# shellcheck source=tests/support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
# shellcheck source=tests/support/window_games.sh
source "$here/support/window_games.sh"
start_xvfb || skip "Xvfb did not start: $(cat "$work/xvfb.log")"

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$program" --scale 1 --record "$work/game.keys" \
  </dev/null >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
find_window || skip "no window appeared: $(cat "$work/game.err")"
xdotool windowfocus --sync "$window"
sleep 1
type_a_break
if ! ended_within "$game_pid"; then
  fail "the window did not end after the break"
  exit 1  # the exit steps end it
fi
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the window ended with status $status: $(cat "$work/game.err")"
grep -qx redirected "$work/game.keys" || fail "the recording has no redirected line"
cp "$work/game.keys" "$out"
[ "$failures" -eq 0 ]
