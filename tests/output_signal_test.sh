#!/usr/bin/env bash
# SIGTERM, SIGINT or SIGHUP while the program writes an output: it ends by the signal, the file
# of that name from an earlier run is untouched and the temporary file is gone.
# $1: the program.
set -u
program=$1
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"
# An hour of machine time before the title's key: a WAV of 345 MB, long enough to be caught
# in the middle of its writing.
printf 'wait 3600000\nkey Space\n' >"$work/hour.keys"

for signal in TERM INT HUP; do
  rm -f "$work"/.sound.wav.*
  printf 'the sound of an earlier run' >"$work/sound.wav"
  # INT is ignored by a shell's background jobs unless the job sets it itself; start the program
  # with every signal at its default, as a terminal would.
  (trap - INT; exec "$program" --headless --keys "$work/hour.keys" --wav "$work/sound.wav") &
  pid=$!
  temporary=""
  for _ in $(seq 1000); do
    temporary=$(find "$work" -maxdepth 1 -name '.sound.wav.*' -size +64k | head -n 1)
    [ -n "$temporary" ] && break
    sleep 0.01
  done
  [ -n "$temporary" ] || fail "SIG$signal: no temporary file seen beside sound.wav"
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  case $signal in
    TERM) expected=143 ;;
    INT) expected=130 ;;
    HUP) expected=129 ;;
  esac
  [ "$status" -eq "$expected" ] || fail "SIG$signal: exit status $status, not $expected"
  [ "$(cat "$work/sound.wav")" = 'the sound of an earlier run' ] ||
    fail "SIG$signal: the old sound.wav was changed"
  leftovers=$(find "$work" -maxdepth 1 -name '.sound.wav.*')
  [ -z "$leftovers" ] || fail "SIG$signal: the temporary file was left: $leftovers"
done

finish "output signals"
