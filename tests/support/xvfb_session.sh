# shellcheck shell=bash
# Sourced by the window tests and benchmarks, after tests/support/prelude.sh (sourced here when it
# was not): on exit, ends $game_pid, $wm_pid and the X server (whichever are set). Then
# `start_xvfb` starts a virtual X server on a display of its own and exports DISPLAY; it
# returns 1 when the server did not start, with the reason in $work/xvfb.log.
if ! declare -F on_exit >/dev/null; then
  # shellcheck source=tests/support/prelude.sh
  source "$(dirname "${BASH_SOURCE[0]}")/prelude.sh"
fi
xvfb_pid=""
wm_pid=""
game_pid=""
# The game goes first, while its display is still there; one that does not end on SIGTERM is
# named (the window's own tests judge that) and killed, so that no test hangs here.
stop_x_session() {
  if [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && ! ended_within "$game_pid"; then
    echo "NOTE: the program had not ended 10 s after SIGTERM; killed"
    kill -9 "$game_pid" 2>/dev/null
  fi
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
}
on_exit stop_x_session

start_xvfb() {
  # Xvfb picks a free display number and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}

# `ended_within PID`: waits up to 10 s for process PID to end; fails when it is still running.
ended_within() {
  local _
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$1" 2>/dev/null
}

# `find_window`: waits up to 20 s for the program's window to show and sets $window to its id;
# fails when none did.
find_window() {
  window=$(timeout 20 xdotool search --sync --name '^valounari$' | head -1)
  [ -n "$window" ]
}
