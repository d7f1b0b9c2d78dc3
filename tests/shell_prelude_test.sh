#!/usr/bin/env bash
# The shell tests' prelude: what a test that cannot run, fails or passes exits with, with and
# without VL_REQUIRE_ALL_TESTS (CI), and that its scratch folder and exit steps go at the end.
#   bash tests/shell_prelude_test.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support/prelude.sh
source "$here/support/prelude.sh"

# run_case BODY [VAR=VALUE...]: a test made of the prelude and BODY, run in a shell of its own;
# sets $status and $output.
run_case() {
  local body=$1
  shift
  printf 'source "%s/support/prelude.sh"\necho "work=$work"\n%s\n' "$here" "$body" >"$work/case.sh"
  output=$(env -u VL_REQUIRE_ALL_TESTS "$@" bash "$work/case.sh" 2>&1)
  status=$?
}

# (what, body, status without VL_REQUIRE_ALL_TESTS, status with it)
cases=(
  "passes|finish case|0|0"
  "fails|fail one; fail two; finish case|1|1"
  "skips|skip no such tool; fail not reached|77|1"
  "skips after a failure|fail first; skip late|1|1"
  "needs a missing tool|need no-such-tool-here -- a hint; finish case|77|1"
  "needs tools that are there|need bash env -- a hint; finish case|0|0"
  "skips a part|skip_part one part; finish case|0|1"
  "lacks a right no package gives|skip_unprivileged no mount; fail not reached|77|77"
  "lacks a right after a failure|fail first; skip_unprivileged no mount|1|1"
)
for row in "${cases[@]}"; do
  IFS='|' read -r what body plain required <<<"$row"
  run_case "$body"
  [ "$status" -eq "$plain" ] || fail "$what: status $status, not $plain: $output"
  run_case "$body" VL_REQUIRE_ALL_TESTS=1
  [ "$status" -eq "$required" ] ||
    fail "$what under VL_REQUIRE_ALL_TESTS=1: status $status, not $required: $output"
done

# The exit steps run last first, then the scratch folder goes, whatever the way out.
for ending in "finish case" "skip gone" "exit 3"; do
  run_case "touch \"\$work/kept\"
on_exit 'echo first given'
on_exit 'echo last given; [ -e \"\$work/kept\" ] && echo work still there'
$ending"
  case_work=$(sed -n 's/^work=//p' <<<"$output")
  [ -n "$case_work" ] && [ ! -e "$case_work" ] || fail "$ending: $case_work is left behind"
  steps=$(grep -E '^(first|last) given|work still' <<<"$output" | paste -sd,)
  [ "$steps" = "last given,work still there,first given" ] ||
    fail "$ending: the exit steps ran as '$steps'"
done
finish "shell prelude"
