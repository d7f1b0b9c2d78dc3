#!/usr/bin/env bash
# The X server going away under the window (its connection lost) is the closing of the window:
# the program ends through its normal end with status 0, not through Xlib's exit with status 1.
# Usage: window_server_gone_test.sh PROGRAM. Skips (status 77) without Xvfb or xdotool.
set -u
program=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done
# shellcheck source=tests/support/xvfb_session.sh
source "$(dirname "$0")/../tests/support/xvfb_session.sh"
failures=0
for run in 1 2 3; do
  rm -f "$work/display"
  start_xvfb || { echo "SKIP: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 77; }
  SDL_AUDIODRIVER=dummy "$program" >"$work/out" 2>"$work/err" </dev/null &
  game_pid=$!
  # The window is up and the title drawn (its circles take about 2.3 s): then the server goes.
  if ! timeout 20 xdotool search --sync --name '^valounari' >/dev/null 2>&1; then
    echo "FAIL: run $run: no window appeared: $(cat "$work/err")"
    exit 1
  fi
  sleep 3
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  if ! ended_within "$game_pid"; then
    echo "FAIL: run $run: still running 10 s after the X server went"
    kill -KILL "$game_pid"
    failures=$((failures + 1))
  fi
  wait "$game_pid"
  status=$?
  game_pid=""
  if [ "$status" -ne 0 ]; then
    echo "FAIL: run $run: status $status after the X server went: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
done
# The server gone while the window is still being made (SDL's connection is open, the window not
# yet shown; --fullscreen takes longer): said, status 0, never Xlib's silent status 1.
for case in 0.02: 0.02:--fullscreen 0.05:--fullscreen 0.08:--fullscreen; do
  delay=${case%%:*}
  flags=${case#*:}
  rm -f "$work/display"
  start_xvfb || { echo "SKIP: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 77; }
  # shellcheck disable=SC2086
  SDL_AUDIODRIVER=dummy "$program" $flags >"$work/out" 2>"$work/err" </dev/null &
  game_pid=$!
  sleep "$delay"
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  if ! ended_within "$game_pid"; then
    echo "FAIL: $case: still running 10 s after the X server went"
    kill -KILL "$game_pid"
    failures=$((failures + 1))
  fi
  wait "$game_pid"
  status=$?
  game_pid=""
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $case: status $status when the X server went early: '$(cat "$work/err")'"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "ok: every run ended with status 0 when the X server went, early or late"
