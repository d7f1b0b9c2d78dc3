#!/usr/bin/env bash
# The game alone configures with neither GoogleTest nor Google Benchmark to be found; with the
# tests on, the missing GoogleTest is an error. Configure only: the build itself is the rest of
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
finish "build options"
