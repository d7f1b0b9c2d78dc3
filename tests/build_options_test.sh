#!/usr/bin/env bash
# The game alone configures with neither GoogleTest nor Google Benchmark to be found; with the
# tests on, the missing GoogleTest is an error. The window needs libX11 (its X connection's
# watch): without it a window build is an error, a build without the window is not. Configure only: the build itself is the rest of
# CI's (and the Debian package's, which builds with VL_TESTS=OFF).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"
no_test_libraries=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON
                   -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

if ! cmake -S "$root" -B "$work/game" -DVL_TESTS=OFF "${no_test_libraries[@]}" \
    >"$work/game.log" 2>&1; then
  cat "$work/game.log"
  fail "the game alone does not configure without the test libraries"
elif grep -rqs "gtest\|benchmark::" "$work/game/build.ninja" "$work/game/Makefile" \
    "$work/game/CMakeFiles/valounari.dir/link.txt"; then
  fail "the game's build still names a test library"
fi
if cmake -S "$root" -B "$work/tests" -DVL_TESTS=ON "${no_test_libraries[@]}" \
    >"$work/tests.log" 2>&1; then
  fail "the tests configure without GoogleTest"
fi
if cmake -S "$root" -B "$work/no-x11" -DVL_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON \
    >"$work/no-x11.log" 2>&1; then
  fail "the window configures without libX11"
fi
if ! cmake -S "$root" -B "$work/no-window" -DVL_TESTS=OFF -DVL_WINDOW=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON >"$work/no-window.log" 2>&1; then
  cat "$work/no-window.log"
  fail "the game without the window does not configure without libX11"
fi
finish "build options"
