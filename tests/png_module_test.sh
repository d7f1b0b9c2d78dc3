#!/usr/bin/env bash
# The PNG writer's shared module: the program does not link libpng, a run that writes no picture
# does not load it, a picture written loads it and comes out a PNG, and a module that cannot be
# loaded fails the picture (status 2, the reason on standard error) without stopping the game.
# The program linked whole has libpng built in and writes its pictures itself; the module is then
# valounari-dynamic's, tested through it.
#   bash tests/png_module_test.sh path/to/valounari
set -u

program=$(realpath "${1:?usage: png_module_test.sh PROGRAM}")
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"
is_png() { [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }
loads() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -c 'file=.*libpng.*generating link map'; }

printf 'wait 1\n' >"$work/plain.keys"
printf 'wait 1\nsnap %s\n' "$work/snap.png" >"$work/snap.keys"
if ! readelf -l "$program" | grep -q INTERP; then
  # Whole: a module named or not, the pictures are its own.
  VALOUNARI_PNG_MODULE=$work/missing.so "$program" --headless --keys "$work/snap.keys" \
    --screenshot "$work/shot.png" || fail "the program linked whole: status $?"
  is_png "$work/snap.png" && is_png "$work/shot.png" ||
    fail "the program linked whole wrote no PNG"
  rm -f "$work/snap.png" "$work/shot.png"
  program=$(dirname "$program")/valounari-dynamic
  [ -x "$program" ] || finish "png module (no program here loads it)"
fi

if readelf -d "$program" | grep -q 'NEEDED.*png'; then fail "the program links libpng itself"; fi
[ "$(loads "$program" --headless --keys "$work/plain.keys")" -eq 0 ] ||
  fail "a run that writes no picture loaded libpng"
[ "$(loads "$program" --headless --keys "$work/plain.keys" --screenshot "$work/shot.png")" -eq 1 ] ||
  fail "a screenshot did not load libpng once"
is_png "$work/shot.png" || fail "the screenshot is not a PNG"
"$program" --headless --keys "$work/snap.keys" || fail "a snap: status $?"
is_png "$work/snap.png" || fail "the snap is not a PNG"

# VALOUNARI_PNG_MODULE names the module: a file that is not one, and one that is not there.
printf 'not a module' >"$work/bad.so"
for module in "$work/bad.so" "$work/missing.so"; do
  rm -f "$work/snap.png" "$work/shot.png"
  VALOUNARI_PNG_MODULE=$module "$program" --headless --keys "$work/snap.keys" \
    --screenshot "$work/shot.png" --screen-text "$work/shot.txt" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] || fail "$module: status $status"
  grep -q "^valounari: line 2: $work/snap.png: cannot load the PNG writer" "$work/err" ||
    fail "$module: the snap's failure is not reported: $(cat "$work/err")"
  grep -q "^valounari: $work/shot.png: cannot load the PNG writer" "$work/err" ||
    fail "$module: the screenshot's failure is not reported: $(cat "$work/err")"
  [ -e "$work/snap.png" ] || [ -e "$work/shot.png" ] && fail "$module: a picture was written"
  [ -s "$work/shot.txt" ] || fail "$module: the other outputs were not written"
done

finish "png module"
