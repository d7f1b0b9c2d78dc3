#!/usr/bin/env bash
# Outputs on a full file system: a small tmpfs that this test mounts (as root; skipped with
# status 77 where mounting is not allowed). Every output that does not fit is reported as
# "path: reason" with status 2, keeps the file of an earlier run and leaves no temporary file;
# the outputs that fit are written whole. The printer copy is appended whole or not at all.
# $1: the program.
set -u
program=$(readlink -f "$1")
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"
disk="$work/disk"
mkdir "$disk"
mount -t tmpfs -o size=2m tmpfs "$disk" 2>/dev/null ||
  skip_unprivileged "cannot mount a tmpfs here (needs root)"
on_exit 'umount "$disk" 2>/dev/null'
outputs=(--screenshot "$disk/p.png" --screen-text "$disk/s.txt" --tone-log "$disk/t.log"
  --wav "$disk/w.wav" --printer "$disk/printer.txt")

# An earlier run: a lost game of size 5, its outputs kept aside to compare with.
printf 'idle\nkey Ctrl+PrtSc\nkey Space\nidle\ntype 5\\r\nidle\ntype 45668844\n' >"$work/lost.keys"
"$program" --headless --keys "$work/lost.keys" "${outputs[@]}" >/dev/null 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 0 ] || fail "first run: exit status $status: $(cat "$work/err")"
# The printer file filled up to a whole page, so that no copy fits at its end once full.
size=$(stat -c %s "$disk/printer.txt")
head -c $(((4096 - size % 4096) % 4096)) /dev/zero | tr '\0' '.' >>"$disk/printer.txt"
mkdir "$work/old"
cp -a "$disk"/. "$work/old/"

# A different game (two moves and a break) that would change every output.
printf 'idle\nkey Space\nidle\ntype 5\\r\nidle\nkey Ctrl+PrtSc\ntype 66\nidle\nwait 500\nkey Ctrl+Break\nidle\nkey X\n' \
  >"$work/break.keys"

# Checks the outputs named in "$@" against the earlier run's, and that no temporary is left.
check_kept() {
  local name=$1
  shift
  for file in "$@"; do
    cmp -s "$disk/$file" "$work/old/$file" || fail "$name: $file is not the earlier run's"
    grep -qF "valounari: $disk/$file: No space left on device" "$work/err" ||
      fail "$name: no 'path: reason' message for $file: $(cat "$work/err")"
  done
  local leftovers
  leftovers=$(find "$disk" -name '.*' -type f)
  [ -z "$leftovers" ] || fail "$name: temporary files left: $leftovers"
}

# Full: nothing fits.
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null
"$program" --headless --keys "$work/break.keys" "${outputs[@]}" >/dev/null 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 2 ] || fail "full disk: exit status $status, not 2"
check_kept "full disk" p.png s.txt t.log w.wav printer.txt

# Room for the small outputs but not for the sound: the WAV is refused whole, not cut short
# under a header that claims more.
rm "$disk/filler"
used=$(du -sk "$disk" | cut -f1)
dd if=/dev/zero of="$disk/filler" bs=1k count=$((2048 - used - 300)) 2>/dev/null
"$program" --headless --keys "$work/break.keys" "${outputs[@]}" >/dev/null 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 2 ] || fail "room for some: exit status $status, not 2"
check_kept "room for some" w.wav
grep -q 'Rupture' "$disk/s.txt" || fail "room for some: the screen text is not the new run's"
cmp -s "$disk/t.log" "$work/old/t.log" && fail "room for some: the tone log is not the new run's"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "room for some: more than the WAV failed: $(cat "$work/err")"

# A file its user may not write stays refused, though the directory would let a new file take
# its place.
rm -f "$disk/filler"
mkdir "$disk/shared"
chmod 1777 "$disk/shared"
printf 'not yours\n' >"$disk/shared/s.txt"
chmod 644 "$disk/shared/s.txt"
# Only where user nobody can run the program (its directory may be closed to others).
if command -v setpriv >/dev/null &&
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$program" --version >/dev/null 2>&1; then
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$program" --headless \
    --screen-text "$disk/shared/s.txt" >/dev/null 2>"$work/err" </dev/null
  status=$?
  [ "$status" -eq 2 ] || fail "not writable: exit status $status, not 2"
  grep -qF "valounari: $disk/shared/s.txt: Permission denied" "$work/err" ||
    fail "not writable: no 'path: reason' message: $(cat "$work/err")"
  [ "$(cat "$disk/shared/s.txt")" = 'not yours' ] || fail "not writable: the file was replaced"
fi

finish "full disk"
