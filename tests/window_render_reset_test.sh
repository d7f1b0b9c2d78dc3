#!/usr/bin/env bash
# The window after SDL resets its renderer, under a virtual X server. X never does, so a stand-in
# driver is preloaded (tests/support/render_reset_shim.c): it paints over the window, takes the
# textures away on a device reset, and sends SDL's event. The window must then show the game's
# picture again, whole, and go on showing the game's pictures, in play and after the end; and
# exposed after a picture that could not be put in the texture, show that picture.
#   bash tests/window_render_reset_test.sh path/to/valounari
# Skips (status 77) when Xvfb, xdotool, ImageMagick, a C compiler or SDL2's headers are missing.
set -u

program=$(realpath "${1:?usage: window_render_reset_test.sh PROGRAM}")
here=$(dirname "$0")
# shellcheck source=tests/support/prelude.sh
source "$here/support/prelude.sh"
need Xvfb xdotool import compare cc sdl2-config -- tools/install-deps.sh check installs it
sdl_flags=$(sdl2-config --cflags)
# shellcheck disable=SC2086 # the flags are words
if ! cc -shared -fPIC -o "$work/render_reset_shim.so" $sdl_flags \
  "$here/support/render_reset_shim.c" -ldl 2>"$work/cc.log"; then
  echo "FAIL: the stand-in driver does not build: $(cat "$work/cc.log")"
  exit 1
fi
# shellcheck source=tests/support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
# shellcheck source=tests/support/window_pictures.sh
source "$here/support/window_pictures.sh"
start_xvfb || skip "Xvfb did not start: $(cat "$work/xvfb.log")"

# The pictures of the same keys, headless; the last one is the break's, which the window keeps.
if ! (cd "$work" && "$program" --headless --keys - --screenshot rupture.png) <<'KEYS'; then
idle
snap title.png
type x
idle
snap prompt.png
type 5\r
idle
snap board.png
type 8
idle
snap one.png
type 4
idle
snap two.png
type 5
idle
snap three.png
key Ctrl+Break
KEYS
  echo "FAIL: the headless run"
  exit 1
fi

# `reset KIND PICTURE`: the stand-in driver resets (device or targets) within a second; the
# window must then show PICTURE again.
reset() {
  trigger "$1" || return 1
  expect_picture "$2" || fail "$1 reset: the window did not show the picture again"
}

# `trigger KIND`: the stand-in driver takes KIND at the main thread's next look at its events.
trigger() {
  echo "$1" >"$work/reset.new" && mv "$work/reset.new" "$work/reset"
  for _ in $(seq 50); do
    [ -e "$work/reset" ] || return 0
    sleep 0.1
  done
  fail "$1: the program never looked at its events (was the driver preloaded?)"
  return 1
}

# `start_game NAME`: the program in a window, with the stand-in driver, as $game_pid and $window.
start_game() {
  name=$1
  # The ASan runtime must come first among the libraries unless told otherwise.
  VL_RESET_TRIGGER="$work/reset" LD_PRELOAD="$work/render_reset_shim.so" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    "$program" --scale 1 --keep-picture </dev/null >/dev/null 2>"$work/$name.err" &
  game_pid=$!
  if ! find_window; then
    echo "FAIL: no window appeared ($(cat "$work/$name.err"))"
    exit 1
  fi
  xdotool windowfocus --sync "$window"
}

# `wait_locks_failed`: true once locks have failed since the trigger "lock" and no more has for a
# second (the program is waiting for a key, its pictures all refused), within 30 s.
wait_locks_failed() {
  local count=0 last=-1
  for _ in $(seq 30); do
    count=$(stat -c %s "$work/reset.failed" 2>/dev/null || echo 0)
    [ "$count" -gt 0 ] && [ "$count" = "$last" ] && return 0
    last=$count
    sleep 1
  done
  return 1
}

start_game reset

if expect_picture title && xdotool key x && expect_picture prompt &&
  xdotool key 5 Return && expect_picture board; then
  # One move: only the rows of the two squares were expanded again, in the texture about to go.
  xdotool key 8
  expect_picture one
  reset targets one
  reset device one
  # The new texture takes the rows that change from then on.
  xdotool key 4
  expect_picture two
  # While the texture cannot be locked a move's picture never reaches it: the window exposed
  # once it can must show that picture, not the older one the texture still holds.
  if trigger lock; then
    xdotool key 5
    if wait_locks_failed; then
      if trigger expose; then
        expect_picture three || fail "exposed after a failed lock: the window did not show it"
      fi
    else
      fail "no lock failed after a move"
    fi
  fi
  xdotool key ctrl+Pause
  expect_picture rupture
  # The key prompt empties the type-ahead queue after a short pause: a key sent before that is
  # dropped, so send one until the program is over and the window keeps its last picture.
  title=""
  for _ in $(seq 10); do
    xdotool key Return
    for _ in $(seq 10); do
      title=$(xdotool getwindowname "$window" 2>/dev/null)
      [ "$title" = "valounari (ended: press a key)" ] && break 2
      sleep 0.1
    done
  done
  if [ "$title" = "valounari (ended: press a key)" ]; then
    reset device rupture
  else
    fail "the game did not end on a key at its prompt ('$title')"
  fi
fi

xdotool key space
if ! ended_within "$game_pid"; then
  fail "still running after a key on the kept picture"
  kill -9 "$game_pid"
fi
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "exit status $status ($(cat "$work/$name.err"))"

# The same from the first picture on: exposed once the texture can be locked, the window shows
# the title it never had, not the black of its start.
rm -f "$work/reset.failed"
echo lock >"$work/reset"
start_game first
if wait_locks_failed; then
  if trigger expose; then
    expect_picture title || fail "exposed after the first locks failed: no title in the window"
  fi
else
  fail "no lock failed from the start"
fi
kill "$game_pid"
ended_within "$game_pid" || kill -9 "$game_pid"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "closed by SIGTERM: exit status $status ($(cat "$work/$name.err"))"
finish "window render reset test"
