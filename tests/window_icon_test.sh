#!/usr/bin/env bash
# The window carries the icon drawn from the title: under a virtual X server its _NET_WM_ICON is
# the 64 x 64 hicolor icon, pixel for pixel.
#   bash tests/window_icon_test.sh path/to/valounari
# Skips (status 77) when Xvfb, xdotool, xprop or ImageMagick are missing.
set -u
program=$(realpath "${1:?usage: window_icon_test.sh PROGRAM}")
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in Xvfb xdotool xprop convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (tools/install-deps.sh check installs it)"
    exit 77
  fi
done
# shellcheck source=tests/support/xvfb_session.sh
source "$root/tests/support/xvfb_session.sh"
# The game goes first, while its display is still there; one that does not end on SIGTERM is
# named (the window's own tests judge that) and killed, so this test never hangs.
cleanup() {
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null
    if ! ended_within "$game_pid"; then
      echo "NOTE: the program had not ended 10 s after SIGTERM; killed"
      kill -9 "$game_pid"
    fi
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

if ! start_xvfb; then
  echo "SKIP: Xvfb did not start: $(cat "$work/xvfb.log")"
  exit 77
fi

SDL_AUDIODRIVER=dummy "$program" </dev/null >/dev/null 2>"$work/game.err" &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name '^valounari$' | head -1)
if [ -z "$window" ]; then
  echo "FAIL: no window: $(cat "$work/game.err")"
  exit 1
fi
xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$work/icon.txt"
# The hicolor icon as X's ARGB words, after the width and height.
{
  printf "64\n64\n"
  convert "$root/docs/icons/64x64/apps/valounari.png" -depth 8 RGBA:- | od -An -v -tu1 -w4 |
    awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
} | paste -sd, | sed 's/,/, /g' >"$work/want.txt"
shown=$(sed -n 's/^_NET_WM_ICON = //p' "$work/icon.txt")
if [ -z "$shown" ]; then
  echo "FAIL: the window has no icon: $(cat "$work/icon.txt")"
  exit 1
fi
if [ "$shown" != "$(cat "$work/want.txt")" ]; then
  echo "FAIL: the window's icon is not docs/icons' 64 x 64: starts '${shown:0:40}'"
  exit 1
fi
echo "window icon: all checks passed"
