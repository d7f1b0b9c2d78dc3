#!/usr/bin/env bash
# The window on a Wayland compositor without input devices (weston's headless backend): SDL's
# Wayland video would crash (status 139, nothing said); the program says why there is no window
# and ends as without a display: error 5, status 0. Skips (status 77) without weston.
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
on_exit 'kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null'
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
finish "window on Wayland without input"
