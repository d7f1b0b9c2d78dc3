#!/usr/bin/env bash
# The game alone configures with neither GoogleTest nor Google Benchmark to be found; with the
# tests on, the missing GoogleTest is an error. The window needs libX11 (its X connection's
# watch): without it a window build is an error, a build without the window is not. Configure only: the build itself is the rest of
# CI's (and the Debian package's, which builds with VL_TESTS=OFF).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
no_test_libraries=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON
                   -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
failures=0

if ! cmake -S "$root" -B "$scratch/game" -DVL_TESTS=OFF "${no_test_libraries[@]}" \
    >"$scratch/game.log" 2>&1; then
  cat "$scratch/game.log"
  echo "FAIL: the game alone does not configure without the test libraries"
  failures=$((failures + 1))
elif grep -rqs "gtest\|benchmark::" "$scratch/game/build.ninja" "$scratch/game/Makefile" \
    "$scratch/game/CMakeFiles/valounari.dir/link.txt"; then
  echo "FAIL: the game's build still names a test library"
  failures=$((failures + 1))
fi
if cmake -S "$root" -B "$scratch/tests" -DVL_TESTS=ON "${no_test_libraries[@]}" \
    >"$scratch/tests.log" 2>&1; then
  echo "FAIL: the tests configure without GoogleTest"
  failures=$((failures + 1))
fi
if cmake -S "$root" -B "$scratch/no-x11" -DVL_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON \
    >"$scratch/no-x11.log" 2>&1; then
  echo "FAIL: the window configures without libX11"
  failures=$((failures + 1))
fi
if ! cmake -S "$root" -B "$scratch/no-window" -DVL_TESTS=OFF -DVL_WINDOW=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON >"$scratch/no-window.log" 2>&1; then
  cat "$scratch/no-window.log"
  echo "FAIL: the game without the window does not configure without libX11"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "build options: all checks passed"
exit $((failures > 0))
