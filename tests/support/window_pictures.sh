# shellcheck shell=bash
# shellcheck disable=SC2154 # $work, $window, $game_pid and $name are the sourcing test's
# Sourced by the window tests, after tests/support/xvfb_session.sh. `expect_picture NAME` waits
# (up to 30 s) until the window $window of the program $game_pid (run $name, its standard error
# in $work/$name.err) shows exactly the picture in $work/NAME.png; fails when it never does, or
# when the program ends first. The last capture is kept in /tmp for a look.
expect_picture() {
  local differing="" kept
  kept="/tmp/$(basename "$0" .sh)_$1.png"
  for _ in $(seq 150); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      fail "the program ended before its window showed $1.png ($(tail -1 "$work/$name.err"))"
      return 1
    fi
    if timeout 10 import -window "$window" "$work/shot.png" 2>/dev/null; then
      differing=$(compare -metric AE "$work/$1.png" "$work/shot.png" null: 2>&1)
      [ "$differing" = "0" ] && return 0
    fi
    sleep 0.2
  done
  cp "$work/shot.png" "$kept" 2>/dev/null
  fail "window never showed $1.png ($differing pixels differ; last shot in $kept)"
  return 1
}
