#!/usr/bin/env bash
# The X server going away under the window (its connection lost) is the closing of the window:
# the program ends through its normal end with status 0, not through Xlib's exit with status 1.
# Usage: window_server_gone_test.sh PROGRAM. Skips (status 77) without Xvfb or xdotool.
set -u
program=$1
here=$(dirname "$0")
# shellcheck source=tests/support/prelude.sh
source "$here/support/prelude.sh"
need Xvfb xdotool -- tools/install-deps.sh check installs it
# shellcheck source=tests/support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
for run in 1 2 3; do
  rm -f "$work/display"
  start_xvfb || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
  SDL_AUDIODRIVER=dummy "$program" >"$work/out" 2>"$work/err" </dev/null &
  game_pid=$!
  # The window is up and the title drawn (its circles take about 2.3 s): then the server goes.
  if ! timeout 20 xdotool search --sync --name '^valounari' >/dev/null 2>&1; then
    fail "run $run: no window appeared: $(cat "$work/err")"
    finish "window server gone"
  fi
  sleep 3
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  if ! ended_within "$game_pid"; then
    fail "run $run: still running 10 s after the X server went"
    kill -KILL "$game_pid"
  fi
  wait "$game_pid"
  status=$?
  game_pid=""
  if [ "$status" -ne 0 ]; then
    fail "run $run: status $status after the X server went: $(cat "$work/err")"
  fi
done
# The server gone while the window is still being made (SDL's connection is open, the window not
# yet shown; --fullscreen takes longer): said, status 0, never Xlib's silent status 1.
for case in 0.02: 0.02:--fullscreen 0.05:--fullscreen 0.08:--fullscreen; do
  delay=${case%%:*}
  flags=${case#*:}
  rm -f "$work/display"
  start_xvfb || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
  # shellcheck disable=SC2086
  SDL_AUDIODRIVER=dummy "$program" $flags >"$work/out" 2>"$work/err" </dev/null &
  game_pid=$!
  sleep "$delay"
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  if ! ended_within "$game_pid"; then
    fail "$case: still running 10 s after the X server went"
    kill -KILL "$game_pid"
  fi
  wait "$game_pid"
  status=$?
  game_pid=""
  [ "$status" -eq 0 ] ||
    fail "$case: status $status when the X server went early: '$(cat "$work/err")'"
done
finish "window server gone (three runs, and four while the window was being made)"
