#!/usr/bin/env bash
# A signal that ends the program while it writes an output: it ends by the signal, the file of
# that name from an earlier run is untouched and nothing is left beside it. Also when a picture
# was written first (the PNG writer's module is loaded then), and for every signal that ends a
# program by default. A file size limit (SIGXFSZ) is a failed write: a message and status 2.
# $1: the program.
set -u
program=$1
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"
# An hour of machine time before the title's key: a WAV of 345 MB, long enough to be caught
# in the middle of its writing.
printf 'wait 3600000\nkey Space\n' >"$work/hour.keys"

# Whether process $1 is writing the WAV: its temporary, named or not, holds more than 64 KiB.
writing_wav() {
  local fd target
  for fd in /proc/"$1"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    case $target in
      "$work"/*) ;;
      *) continue ;;
    esac
    case $target in
      *sound.wav.valounari-unfinished* | *'(deleted)') ;;
      *) continue ;;
    esac
    [ "$(stat -L -c %s "$fd" 2>/dev/null || echo 0)" -gt 65536 ] && return 0
  done
  return 1
}

for case in TERM:143 INT:130 HUP:129 QUIT:131 USR1:138 USR2:140 ALRM:142 TERM-after-picture:143; do
  signal=${case%%:*}
  expected=${case##*:}
  extra=()
  if [ "$signal" = TERM-after-picture ]; then
    signal=TERM
    extra=(--screenshot "$work/picture.png")
  fi
  rm -rf "$work/out"
  mkdir "$work/out"
  printf 'the sound of an earlier run' >"$work/out/sound.wav"
  # INT is ignored by a shell's background jobs unless the job sets it itself; start the program
  # with every signal at its default, as a terminal would.
  (trap - INT QUIT; exec "$program" --headless --keys "$work/hour.keys" "${extra[@]}" \
    --wav "$work/out/sound.wav") &
  pid=$!
  seen=no
  for _ in $(seq 1000); do
    if writing_wav "$pid"; then
      seen=yes
      break
    fi
    sleep 0.01
  done
  [ "$seen" = yes ] || fail "$case: the WAV was never seen being written"
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq "$expected" ] || fail "$case: exit status $status, not $expected"
  [ "$(cat "$work/out/sound.wav")" = 'the sound of an earlier run' ] ||
    fail "$case: the old sound.wav was changed"
  leftovers=$(ls -A "$work/out" | grep -v '^sound\.wav$')
  [ -z "$leftovers" ] || fail "$case: left beside sound.wav: $leftovers"
done

# A file size limit of 1 MiB: the WAV cannot be written; the program says so.
rm -rf "$work/out"
mkdir "$work/out"
printf 'the sound of an earlier run' >"$work/out/sound.wav"
(ulimit -f 1024; exec "$program" --headless --keys "$work/hour.keys" --wav "$work/out/sound.wav") \
  2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "file size limit: exit status $status, not 2"
grep -q "sound.wav: File too large" "$work/err" || fail "file size limit: said $(cat "$work/err")"
[ "$(cat "$work/out/sound.wav")" = 'the sound of an earlier run' ] ||
  fail "file size limit: the old sound.wav was changed"
[ "$(ls -A "$work/out")" = sound.wav ] || fail "file size limit: left $(ls -A "$work/out")"

finish "output signals"
