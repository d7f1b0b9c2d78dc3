#!/usr/bin/env bash
# The whole program against a hostile host: standard output closed, full or a pipe nobody
# reads, standard error closed, and SIGTERM while the program waits for its key script.
# $1: the program.
set -u
program=$1
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"
# Two moves, their clicks, a break, then keys that would move on if the break had not ended the game.
cat >"$work/break.keys" <<'KEYS'
idle
key Space
idle
type 5\r
idle
type 66
idle
wait 500
key Ctrl+Break
type 666
KEYS

# Runs the redirected break game with standard output as given by "$@" (a redirection applied
# by eval) and checks that it ended at the break with status 0 and its other outputs intact.
check_break_run() {
  local name=$1 redirection=$2
  rm -f "$work/screen.txt" "$work/tones.log"
  eval "timeout 20 \"\$program\" --headless --redirected --keys \"\$work/break.keys\" \
    --screen-text \"\$work/screen.txt\" --tone-log \"\$work/tones.log\" $redirection"
  local status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  grep -q '? 5$' "$work/screen.txt" 2>/dev/null || fail "$name: the size prompt is not on the screen"
  # A lost console text must not turn up in a file that took the closed descriptor's place.
  if grep -q 'Rupture' "$work/screen.txt" 2>/dev/null; then
    fail "$name: the break's console text went into the screen text file"
  fi
  local clicks
  clicks=$(grep -c ' on 32248$' "$work/tones.log" 2>/dev/null)
  [ "$clicks" = 2 ] || fail "$name: $clicks clicks in the tone log, not the 2 before the break"
  tail -n 1 "$work/tones.log" 2>/dev/null | grep -q ' off$' || fail "$name: the speaker was left on"
}

check_break_run "standard output closed" '>&-'
check_break_run "standard output full" '>/dev/full'

# A pipe with its reading end closed: every write fails with EPIPE (and raises SIGPIPE).
mkfifo "$work/fifo"
# shellcheck disable=SC2094 # both ends on purpose: the read end is closed next
exec 4<>"$work/fifo" 5>"$work/fifo"
exec 4<&-
check_break_run "standard output a pipe nobody reads" '>&5'
exec 5>&-

# Standard output and standard error both closed for the start-up text and a usage error.
NO87='sans coprocesseur' timeout 20 "$program" --headless --keys "$work/break.keys" \
  --screen-text "$work/screen.txt" >&- 2>&-
status=$?
[ "$status" -eq 0 ] || fail "NO87 echo with closed output: exit status $status"
grep -q '^\*Rupture\*$' "$work/screen.txt" || fail "NO87 echo with closed output: no break on screen"
timeout 20 "$program" --bogus >&- 2>&-
status=$?
[ "$status" -eq 2 ] || fail "bad option with closed outputs: exit status $status, not 2"

# --help and --version to a full disk: said, status 2, as GNU tools do; to a pipe that keeps it, 0.
for option in --help --version; do
  timeout 20 "$program" "$option" >/dev/full 2>"$work/full.err"
  status=$?
  [ "$status" -eq 2 ] || fail "$option >/dev/full: exit status $status, not 2"
  grep -q '^valounari: standard output: No space left on device$' "$work/full.err" ||
    fail "$option >/dev/full: said '$(cat "$work/full.err")'"
  timeout 20 "$program" "$option" | head -c 1 >/dev/null
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "$option into a pipe: exit status ${PIPESTATUS[0]}"
done

# SIGTERM while the program reads its key script from a pipe that stays open. It has started
# nothing yet (no screen, no sound), so it may die of the signal as any filter does, or end
# with status 0; it must not crash, hang, or write outputs from a half-read script.
mkfifo "$work/keys"
sleep 30 >"$work/keys" &
writer=$!
"$program" --headless --keys - --screen-text "$work/term.txt" <"$work/keys" &
pid=$!
sleep 0.5
kill -TERM "$pid"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  fail "SIGTERM while reading the key script: still running after 10 s"
  kill -KILL "$pid"
fi
wait "$pid"
status=$?
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
[ "$status" -eq 0 ] || [ "$status" -eq 143 ] ||
  fail "SIGTERM while reading the key script: exit status $status"
[ ! -e "$work/term.txt" ] || [ "$status" -eq 0 ] ||
  fail "SIGTERM while reading the key script: killed, yet it wrote its screen text"

finish "faults"
