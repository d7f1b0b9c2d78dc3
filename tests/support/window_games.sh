# Games typed into the window with xdotool, shared by the tests that record them.
# shellcheck shell=bash

# `type_a_break`: the title's key, size 6, three moves, then Ctrl+Break in the play loop.
type_a_break() {
  xdotool key x
  sleep 0.5
  xdotool key 6 Return
  sleep 0.8
  xdotool key --delay 150 4 4 8
  xdotool key ctrl+Pause
}
