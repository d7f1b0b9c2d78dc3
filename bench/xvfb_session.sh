# shellcheck shell=bash
# Sourced by the window benchmarks: the X session of tests/support/xvfb_session.sh, started, and sound
# into a file (unless SDL_AUDIODRIVER says otherwise; SDL_DISKAUDIOFILE names it, a scratch file
# unless set).
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool"; exit 2; }
done

# shellcheck source=tests/support/xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/xvfb_session.sh"
start_xvfb || { echo "Xvfb did not start: $(cat "$work/xvfb.log")"; exit 2; }

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk}
export SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-$work/audio.raw}

# start_game [VAR=VALUE...]: starts the program at scale 1 (with VALOUNARI_ARGS), with those
# variables in its environment, and focuses its window; sets $game_pid and $window.
start_game() {
  # $program is set by the script that sources this file.
  # shellcheck disable=SC2086,SC2154
  env "$@" "$program" --scale 1 ${VALOUNARI_ARGS:-} </dev/null >/dev/null 2>"$work/err" &
  game_pid=$!
  find_window
  xdotool windowfocus --sync "$window"
}
