#!/usr/bin/env bash
# The generators that run during the build (font, window icon, the speaker's step table) are
# built for the build machine in a cross build: configured as one (CMAKE_SYSTEM_NAME given; this
# host's compiler stands in for the cross compiler), they are built by the build machine's
# compiler outside CMake's targets and make the same files as the program's own build.
#   bash tests/build_tools_test.sh path/to/build/valounari
set -uo pipefail
program=$(realpath "${1:?usage: build_tools_test.sh PROGRAM}")
build=$(dirname "$program")
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"

targets=(vl_font vl_step_table_source)
generated=(font_data.cpp step_table_data.cpp)
if [ -f "$build/generated/window_icon.cpp" ]; then
  targets+=(vl_icon)
  generated+=(window_icon.cpp)
fi
if ! cmake -S "$root" -B "$work/cross" -DCMAKE_SYSTEM_NAME=Linux -DVL_TESTS=OFF \
    -DVL_WINDOW="$([ ${#targets[@]} -gt 2 ] && echo ON || echo OFF)" >"$work/configure.log" 2>&1 ||
  ! cmake --build "$work/cross" -j2 --target "${targets[@]}" >"$work/build.log" 2>&1; then
  cat "$work/configure.log" "$work/build.log"
  fail "the cross-configured build of the generated sources"
  finish "build tools"
fi
for tool in make_font make_step_table $([ ${#targets[@]} -gt 2 ] && echo make_icon); do
  [ -x "$work/cross/build-tools/$tool" ] || fail "$tool was not built as a build machine's tool"
done
for file in "${generated[@]}"; do
  cmp -s "$work/cross/generated/$file" "$build/generated/$file" ||
    fail "$file differs from the program's build"
done
finish "build tools"
