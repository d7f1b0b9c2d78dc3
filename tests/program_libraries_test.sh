#!/usr/bin/env bash
# The shared libraries the program asks for. Linked whole, none: no loader, no library needed.
# Linked against the shared libraries (the sanitizers' builds, the packages, and beside the whole
# program the valounari-dynamic that opens the window): the C library (and the C++ run-time where
# it is not linked in); never the maths library, libpng or zlib, which a headless run would then
# load and relocate before anything else, only to leave them unused.
#   bash tests/program_libraries_test.sh path/to/valounari
set -u

program=$(realpath "${1:?usage: program_libraries_test.sh PROGRAM}")
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"

need readelf -- "binutils"
printf 'wait 1\n' >"$work/plain.keys"

check_dynamic() {
  local needed loaded shared_cxx library
  needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -n "$needed" ] || fail "$1: readelf lists no library the program needs"
  for library in $needed; do
    case $library in
      libc.so.* | ld-linux*.so.* | libstdc++.so.* | libgcc_s.so.* | lib[atu]san.so.* | libubsan.so.*) ;;
      *) fail "$1 needs $library" ;;
    esac
  done
  # What a headless run that writes no file loads, as the dynamic loader reports it.
  loaded=$(LD_DEBUG=files "$1" --headless --keys "$work/plain.keys" 2>&1 >/dev/null |
    sed -n 's/.*file=\([^ ]*\) \[0\];  generating link map.*/\1/p')
  # The shared C++ run-time (the sanitizers' builds) needs libm itself.
  shared_cxx=$(printf '%s\n' "$loaded" | grep -c 'libstdc++')
  for library in $loaded; do
    case $library in
      libpng* | libz.so.*) fail "a headless run of $1 loaded $library" ;;
      libm.so.*) [ "$shared_cxx" -gt 0 ] || fail "a headless run of $1 loaded $library" ;;
    esac
  done
}

if readelf -l "$program" | grep -q 'INTERP'; then
  check_dynamic "$program"
else
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -z "$needed" ] || fail "the program linked whole needs $needed"
  "$program" --headless --keys "$work/plain.keys" >/dev/null || fail "a headless run: status $?"
  dynamic=$(dirname "$program")/valounari-dynamic
  if [ -e "$dynamic" ]; then check_dynamic "$dynamic"; fi
fi

finish "program libraries"
