# shellcheck shell=bash
# Sourced first by every shell test:
# - $work, a scratch folder removed on exit, after the steps given to `on_exit`;
# - `fail MESSAGE`: one failure, counted, the test goes on;
# - `skip REASON`: the host lacks what the test needs; ends the test with status 77, which CTest
#   reports as skipped. With VL_REQUIRE_ALL_TESTS=1 (CI, which installs everything) a skip is a
#   failure instead, and so is a skip after a failure already counted;
# - `skip_unprivileged REASON`: the host refuses a right the test needs (mounting, say), which no
#   package installs: status 77 even under VL_REQUIRE_ALL_TESTS=1;
# - `skip_part REASON`: one part of the test cannot run here; the rest goes on (a failure too
#   under VL_REQUIRE_ALL_TESTS=1);
# - `need TOOL... -- HINT`: `skip` unless every TOOL is on PATH;
# - `finish NAME`: the summary line and the test's status.
work=$(mktemp -d)
failures=0
exit_steps=()

on_exit() { exit_steps+=("$*"); }

run_exit_steps() {
  local step
  local i
  for ((i = ${#exit_steps[@]} - 1; i >= 0; i--)); do
    step=${exit_steps[i]}
    eval "$step" || true
  done
  rm -rf "$work"
}
trap run_exit_steps EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

skip() {
  if [ "${VL_REQUIRE_ALL_TESTS:-0}" = 1 ]; then
    echo "FAIL: cannot run here, and VL_REQUIRE_ALL_TESTS=1: $*"
    exit 1
  fi
  echo "SKIP: $*"
  [ "$failures" -eq 0 ] || exit 1
  exit 77
}

skip_unprivileged() {
  echo "SKIP: $*"
  [ "$failures" -eq 0 ] || exit 1
  exit 77
}

skip_part() {
  if [ "${VL_REQUIRE_ALL_TESTS:-0}" = 1 ]; then
    fail "cannot run here, and VL_REQUIRE_ALL_TESTS=1: $*"
  else
    echo "SKIP: $*"
  fi
}

need() {
  local tools=() tool
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    tools+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] && shift
  for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null 2>&1 ||
      skip "$tool is not installed${1:+ ($*)}"
  done
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$1: $failures failure(s)"
    exit 1
  fi
  echo "$1: all checks passed"
  exit 0
}
