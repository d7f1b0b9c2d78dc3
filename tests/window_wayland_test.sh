#!/usr/bin/env bash
# The window on Wayland. On a compositor without input devices (weston's headless backend) SDL's
# Wayland video would crash (status 139, nothing said); the program says why there is no window
# and ends as without a display: error 5, status 0. On one with a keyboard (weston's X11 backend
# in a virtual X server, the program kept off X) a whole game is played, and its recording
# replays headless to the same win. Skips (status 77) without weston.
set -u
program=$1
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"
need weston -- tools/install-deps.sh check installs it
runtime="$work/run"
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=vl-test \
  >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$runtime/vl-test" ] && break
  sleep 0.1
done
[ -S "$runtime/vl-test" ] || skip "weston did not start: $(cat "$work/weston.log")"

# Wayland alone, and Wayland asked for by name.
for driver in "" wayland; do
  name=${driver:-default}
  env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=vl-test SDL_VIDEODRIVER="$driver" \
    SDL_AUDIODRIVER=dummy timeout 20 "$program" </dev/null >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$work/$name.err")"
  grep -q "the Wayland display vl-test has no keyboard" "$work/$name.err" ||
    fail "$name: no word of the missing keyboard: $(cat "$work/$name.err")"
  grep -q "Appel de fonction interdit" "$work/$name.out" ||
    fail "$name: no error 5 report: $(cat "$work/$name.out")"
done

kill "$weston_pid" 2>/dev/null
wait "$weston_pid" 2>/dev/null

# With a keyboard: weston in a window of a virtual X server, whose keys it hands to the program.
wayland_game() {
  start_xvfb || { skip_part "Xvfb did not start: the game on Wayland is not played"; return; }
  local wl_runtime="$work/run-x11"
  mkdir -m 700 "$wl_runtime"
  XDG_RUNTIME_DIR="$wl_runtime" weston --backend=x11-backend.so --shell=kiosk-shell.so \
    --socket=vl-keys --width=800 --height=600 >"$work/weston-x11.log" 2>&1 &
  local compositor_pid=$!
  on_exit "kill $compositor_pid 2>/dev/null; wait $compositor_pid 2>/dev/null"
  for _ in $(seq 100); do
    [ -S "$wl_runtime/vl-keys" ] && break
    sleep 0.1
  done
  # Its output is a window at the corner of the screen; with no window manager the keys go to the
  # window under the pointer.
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Weston Compositor' && break
    sleep 0.1
  done
  if ! xwininfo -root -tree 2>/dev/null | grep -q '"Weston Compositor'; then
    fail "weston's X11 output did not appear: $(tail -3 "$work/weston-x11.log")"
    return
  fi
  xdotool mousemove 400 300
  env -u DISPLAY XDG_RUNTIME_DIR="$wl_runtime" WAYLAND_DISPLAY=vl-keys SDL_VIDEODRIVER=wayland \
    SDL_AUDIODRIVER=dummy "$program" --record "$work/wayland.keys" </dev/null >/dev/null \
    2>"$work/wayland.err" &
  game_pid=$!
  # The recording is written as keys are played: a key shows there once the game has taken it.
  # Home ends the title and, sent again before the window had the keys, does nothing at the prompt.
  for _ in $(seq 40); do
    cat "$work"/wayland.keys* 2>/dev/null | grep -q '^key Home$' && break
    xdotool key Home
    sleep 0.5
  done
  sleep 1
  xdotool key 5 Return
  for _ in $(seq 40); do
    cat "$work"/wayland.keys* 2>/dev/null | grep -qF 'type \r' && break
    sleep 0.25
  done
  # The win of a size-5 board.
  xdotool key --delay 150 8 4 5 5 5 5 6 8 8 6 8 8 6 6 5 4 5 6 5 5 4 4 8 6
  if ! ended_within "$game_pid"; then
    fail "the game on Wayland did not end: $(cat "$work/wayland.err"; cat "$work"/wayland.keys*)"
    return
  fi
  wait "$game_pid"
  local status=$?
  [ "$status" -eq 0 ] || fail "the game on Wayland: exit status $status: $(cat "$work/wayland.err")"
  "$program" --headless --keys "$work/wayland.keys" --screen-text "$work/wayland.txt" \
    >/dev/null 2>&1 </dev/null
  grep -q "Vyhral jste!" "$work/wayland.txt" ||
    fail "the game played on Wayland does not replay to the win: $(cat "$work/wayland.keys")"
}
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwininfo >/dev/null; then
  # shellcheck source=tests/support/xvfb_session.sh
  source "$(dirname "$0")/support/xvfb_session.sh"
  wayland_game
else
  skip_part "Xvfb, xdotool or xwininfo is missing: the game on Wayland is not played"
fi
finish "window on Wayland"
