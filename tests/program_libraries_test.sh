#!/usr/bin/env bash
# The shared libraries the program itself asks for: the C library (and the C++ run-time where it
# is not linked in); never the maths library, libpng or zlib, which a headless run would then
# load and relocate before anything else, only to leave them unused.
#   bash tests/program_libraries_test.sh path/to/valounari
set -u

program=$(realpath "${1:?usage: program_libraries_test.sh PROGRAM}")
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"

need readelf -- "binutils"
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf lists no library the program needs"
for library in $needed; do
  case $library in
    libc.so.* | ld-linux*.so.* | libstdc++.so.* | libgcc_s.so.* | lib[atu]san.so.* | libubsan.so.*) ;;
    *) fail "the program needs $library" ;;
  esac
done
# What a headless run that writes no file loads, as the dynamic loader reports it.
printf 'wait 1\n' >"$work/plain.keys"
loaded=$(LD_DEBUG=files "$program" --headless --keys "$work/plain.keys" 2>&1 >/dev/null |
  sed -n 's/.*file=\([^ ]*\) \[0\];  generating link map.*/\1/p')
# The shared C++ run-time (the sanitizers' builds) needs libm itself.
shared_cxx=$(printf '%s\n' "$loaded" | grep -c 'libstdc++')
for library in $loaded; do
  case $library in
    libpng* | libz.so.*) fail "a headless run loaded $library" ;;
    libm.so.*) [ "$shared_cxx" -gt 0 ] || fail "a headless run loaded $library" ;;
  esac
done

finish "program libraries"
