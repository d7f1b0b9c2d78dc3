#!/usr/bin/env bash
# The window carries the icon drawn from the title: under a virtual X server its _NET_WM_ICON is
# the 64 x 64 hicolor icon, pixel for pixel.
#   bash tests/window_icon_test.sh path/to/valounari
# Skips (status 77) when Xvfb, xdotool, xprop or ImageMagick are missing.
set -u
program=$(realpath "${1:?usage: window_icon_test.sh PROGRAM}")
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support/prelude.sh
source "$root/tests/support/prelude.sh"
need Xvfb xdotool xprop convert -- tools/install-deps.sh check installs it
# shellcheck source=tests/support/xvfb_session.sh
source "$root/tests/support/xvfb_session.sh"
start_xvfb || skip "Xvfb did not start: $(cat "$work/xvfb.log")"

SDL_AUDIODRIVER=dummy "$program" </dev/null >/dev/null 2>"$work/game.err" &
game_pid=$!
find_window || { fail "no window: $(cat "$work/game.err")"; finish "window icon"; }
xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$work/icon.txt"
# The hicolor icon as X's ARGB words, after the width and height.
{
  printf "64\n64\n"
  convert "$root/docs/icons/64x64/apps/valounari.png" -depth 8 RGBA:- | od -An -v -tu1 -w4 |
    awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
} | paste -sd, | sed 's/,/, /g' >"$work/want.txt"
shown=$(sed -n 's/^_NET_WM_ICON = //p' "$work/icon.txt")
if [ -z "$shown" ]; then
  fail "the window has no icon: $(cat "$work/icon.txt")"
elif [ "$shown" != "$(cat "$work/want.txt")" ]; then
  fail "the window's icon is not docs/icons' 64 x 64: starts '${shown:0:40}'"
fi
finish "window icon"
