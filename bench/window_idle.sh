#!/usr/bin/env bash
# CPU the window costs while the player thinks: the game waits for a key and nothing moves.
# Starts its own Xvfb, walks with xdotool to the wait named by PLACE, then reads the process's
# CPU time from /proc over a quiet stretch, with each thread's share, its wake-ups, and the
# resident memory and thread count at the end.
#   bash bench/window_idle.sh path/to/valounari [SECONDS] [PLACE]
# PLACE: play (the play loop's key wait, the default), title (the title's key wait) or prompt
# (the size prompt). SDL_AUDIODRIVER picks the sound output (default: disk, into a temporary
# file, whose callbacks come as a sound card's would until the stream parks in silence); --mute
# in VALOUNARI_ARGS measures the timer; SDL_RENDER_DRIVER picks the renderer.
set -eu

program=$(realpath "${1:?usage: window_idle.sh PROGRAM [SECONDS] [PLACE]}")
seconds=${2:-20}
place=${3:-play}
case "$place" in play | title | prompt) ;; *) echo "PLACE is play, title or prompt"; exit 2 ;; esac
# shellcheck source=bench/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"
# shellcheck disable=SC2119
start_game
sleep 5  # the title, then its key wait
if [ "$place" != title ]; then
  xdotool key x
  sleep 1  # the size prompt
fi
if [ "$place" = play ]; then
  xdotool key 5 Return
  sleep 2  # the board is drawn; from here the game waits for a move
fi

# One line per thread: id, nanoseconds on the CPU, context switches (each a wake-up), name.
threads() {
  for task in /proc/"$game_pid"/task/*; do
    echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat")" \
      "$(awk '/ctxt_switches/ { n += $2 } END { print n }' "$task/status")" \
      "$(tr ' ' _ <"$task/comm")"
  done | sort
}
threads >"$work/before"
start=$(date +%s.%N)
sleep "$seconds"
threads >"$work/after"
end=$(date +%s.%N)
rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$game_pid/status")
count=$(find "/proc/$game_pid/task" -mindepth 1 -maxdepth 1 | wc -l)
join "$work/before" "$work/after" | awk -v s="$start" -v e="$end" -v place="$place" \
  -v rss="$rss" -v count="$count" '
  { ns = $5 - $2; wakes = $6 - $3; total += ns; all += wakes
    if (ns > 0 || wakes > 0) line[++n] = sprintf("  thread %-16s %6.3f %%, %6.1f wake-ups/s", $4,
                                                100 * ns / 1e9 / (e - s), wakes / (e - s)) }
  END {
    where = place == "play" ? "the play loop\x27s" : \
            place == "title" ? "the title\x27s" : "the size prompt\x27s"
    printf "window idle at %s key wait: %.3f %% of one core over %.1f s, %.1f wake-ups/s; " \
           "%.1f MB resident, %d threads\n", where, 100 * total / 1e9 / (e - s), e - s,
           all / (e - s), rss / 1024, count
    for (i = 1; i <= n; ++i) print line[i]
  }'
