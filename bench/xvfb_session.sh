# shellcheck shell=bash
# Sourced by the window benchmarks: a scratch folder $work, a virtual X server of their own on
# $DISPLAY, sound into a file (unless SDL_AUDIODRIVER says otherwise; SDL_DISKAUDIOFILE names it,
# a scratch file unless set), and a cleanup on exit that ends $game_pid and the server.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool"; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk}
export SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-$work/audio.raw}

# start_game [VAR=VALUE...]: starts the program at scale 1 (with VALOUNARI_ARGS), with those
# variables in its environment, and focuses its window; sets $game_pid and $window.
start_game() {
  # $program is set by the script that sources this file.
  # shellcheck disable=SC2086,SC2154
  env "$@" "$program" --scale 1 ${VALOUNARI_ARGS:-} </dev/null >/dev/null 2>"$work/err" &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^valounari$' | head -1)
  xdotool windowfocus --sync "$window"
}
