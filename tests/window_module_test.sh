#!/usr/bin/env bash
# The window's shared module: a headless run never loads SDL, the installed program finds its
# module relative to itself (linked whole, through valounari-dynamic), and a missing module, or a
# valounari-dynamic that cannot be run or is of another version, is reported with status 70.
#   bash tests/window_module_test.sh path/to/valounari   (the top of a build with the window)
set -u

program=$(realpath "${1:?usage: window_module_test.sh PROGRAM}")
build=$(dirname "$program")
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"

# Without a display the window reports error 5 on standard output and ends with status 0: that
# answer comes from inside the module, so it shows the module was loaded.
no_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    timeout 20 "$@" </dev/null
}

if readelf -d "$program" | grep -q 'NEEDED.*SDL'; then fail "the program links SDL itself"; fi
loaded=$(printf 'idle\nkey Space\nidle\ntype 5\\r\n' |
  LD_DEBUG=files "$program" --headless --keys - 2>&1 >/dev/null | grep -c 'file=.*SDL')
[ "$loaded" -eq 0 ] || fail "a headless run loaded SDL"

# Linked whole, the installed program executes valounari-dynamic only when its version note is
# this program's: a twin of another version beside the program (where the build tree has it,
# and which is looked at first) is passed over for the installed one, even stripped as packagers
# do; when no twin is right the last refused is named, with status 70. Run by hand, the twin
# needs no front door.
check_twins() {
  local installed=$1 twin=$2
  local version other beside report status
  version=$("$installed" --version | sed -n '1s/^valounari //p')
  other=$(printf '%s' "$version" | tr 0-9 1-90)
  beside=$(dirname "$installed")/valounari-dynamic
  # The note's owner, padded to four bytes, then the version: the same length in another.
  VL_OLD=$version VL_NEW=$other perl -0777 -pe 'BEGIN { $note = "valounari\0\0\0" }
    s/\Q$note$ENV{VL_OLD}\E\0/$note$ENV{VL_NEW}\0/ or die "no version note\n"' \
    "$twin" >"$work/other-version" || fail "no version note in $twin"
  chmod 755 "$work/other-version"
  report=$(no_display "$twin" 2>"$work/err")
  status=$?
  if [ "$status" -ne 0 ] || [[ "$report" != *"Appel de fonction interdit"* ]]; then
    fail "valounari-dynamic run by hand: status $status, '$report', $(cat "$work/err")"
  fi
  [ -x "$(command -v strip)" ] && strip "$twin"
  # valounari-dynamic of another version, and a program that carries no version note (a twin
  # from before the notes, or anything else left under that name).
  for stranger in "$work/other-version" /bin/true; do
    cp "$stranger" "$beside"
    report=$(no_display "$installed" 2>"$work/err")
    status=$?
    if [ "$status" -ne 0 ] || [[ "$report" != *"Appel de fonction interdit"* ]]; then
      fail "$stranger beside the program, the right twin installed: status $status, '$report'," \
        "$(cat "$work/err")"
    fi
  done
  cp "$work/other-version" "$twin"
  no_display "$installed" >"$work/out" 2>"$work/err"
  status=$?
  local reason="cannot open the window: $twin is not the window program of valounari $version"
  if [ "$status" -ne 70 ] || ! grep -qxF "valounari: $reason; tried:" "$work/err" ||
    ! grep -qxF "  $beside" "$work/err"; then
    fail "twins of other versions only: status $status, '$(cat "$work/err")'"
  fi
  rm -f "$beside"
}

# Installed under a prefix of its own, with the module under LIBDIR/valounari, not beside it.
if cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
  installed=$(find "$work/prefix" -name valounari -type f -perm -u+x | head -1)
  module=$(find "$work/prefix" -name valounari-window.so | head -1)
  if [ -z "$installed" ] || [ -z "$module" ]; then
    fail "the install lacks the program or its window module: $(find "$work/prefix" -type f)"
  elif [ "$(dirname "$module")" = "$(dirname "$installed")" ] ||
    [ "$(basename "$(dirname "$module")")" != valounari ]; then
    fail "the window module is installed at $module"
  else
    report=$(no_display "$installed" 2>"$work/err")
    status=$?
    if [ "$status" -ne 0 ] || [[ "$report" != *"Appel de fonction interdit"* ]]; then
      fail "installed program without a display: status $status, '$report', $(cat "$work/err")"
    fi
    # A copy of the program away from its files finds its window (the module, or for a program
    # linked whole valounari-dynamic) at the configured path only,
    # which a test prefix is not: it must say so.
    cp "$installed" "$work/alone"
    no_display "$work/alone" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 70 ] || ! grep -q "cannot open the window" "$work/err" ||
      ! grep -q -- "--headless" "$work/err"; then
      fail "program without its module: status $status, '$(cat "$work/err")'"
    fi
    twin=$(find "$work/prefix" -name valounari-dynamic -type f | head -1)
    if [ -n "$twin" ]; then check_twins "$installed" "$twin"; fi
  fi
else
  fail "cmake --install failed: $(cat "$work/install.log")"
fi

# Linked whole, the program opens its window by executing valounari-dynamic beside it: one that
# cannot be run is refused with the reason, as a missing module is.
if ! readelf -l "$program" | grep -q INTERP; then
  mkdir "$work/lone"
  cp "$program" "$work/lone/valounari"
  printf 'not a program\n' >"$work/lone/valounari-dynamic"
  for case in "644 Permission denied" "755 Exec format error"; do
    chmod "${case%% *}" "$work/lone/valounari-dynamic"
    no_display "$work/lone/valounari" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 70 ] ||
      ! grep -q "cannot open the window: $work/lone/valounari-dynamic: ${case#* }" "$work/err"; then
      fail "valounari-dynamic at mode ${case%% *}: status $status, '$(cat "$work/err")'"
    fi
  done
fi

# VALOUNARI_WINDOW_MODULE names the module to load: a file that is not one is refused.
printf 'not a module' >"$work/bad.so"
VALOUNARI_WINDOW_MODULE=$work/bad.so no_display "$program" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -ne 70 ] || ! grep -q "bad.so" "$work/err"; then
  fail "a broken module: status $status, '$(cat "$work/err")'"
fi
VALOUNARI_WINDOW_MODULE=$build/valounari-window.so no_display "$program" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the build's module named in VALOUNARI_WINDOW_MODULE: status $status"

finish "window module"
