#!/usr/bin/env bash
# The window under a virtual X server: keys go in through xdotool, and the window's picture is
# compared pixel for pixel with the headless machine's picture for the same keys.
#   bash tests/window_test.sh path/to/valounari
# Skips (status 77) when Xvfb, xdotool, xmodmap, xset or ImageMagick are missing.
set -u

program=$(realpath "${1:?usage: window_test.sh PROGRAM}")
here=$(dirname "$0")
# shellcheck source=tests/support/prelude.sh
source "$here/support/prelude.sh"

# With no display to be had the picture cannot be shown: error 5 on standard output, status 0.
report=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  timeout 20 "$program" </dev/null 2>/dev/null)
status=$?
if [ "$status" -ne 0 ] || [[ "$report" != *"Appel de fonction interdit dans module 7KQZ"* ]]; then
  echo "FAIL: without a display: status $status, output '$report'"
  exit 1
fi
need Xvfb xdotool xmodmap xset import compare -- tools/install-deps.sh check installs it

# The sound check measures the recorded click with the tool built beside the program.
measure_tone="$(dirname "$program")/valounari-measure-tone"
if [ ! -x "$measure_tone" ]; then
  echo "FAIL: $measure_tone is missing (build the valounari-measure-tone target)"
  exit 1
fi

# shellcheck source=tests/support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
# shellcheck source=tests/support/window_pictures.sh
source "$here/support/window_pictures.sh"
start_xvfb || skip "Xvfb did not start: $(cat "$work/xvfb.log")"

# The headless pictures: `headless NAME [OPTION]...` runs the key script on standard input with
# the snap files in $work and writes the final picture to $work/NAME.png.
headless() {
  local name=$1
  shift
  if ! (cd "$work" && "$program" --headless --keys - --screenshot "$name.png" "$@"); then
    echo "FAIL: headless run $1"
    exit 1
  fi
}

headless win <<'EOF'
idle
snap title.png
type x
idle
snap prompt.png
type 5\r
idle
snap board.png
type 84555568868866545655448
idle
snap before_win.png
type 6
EOF

headless rupture <<'EOF'
idle
type x
idle
type 5\r
idle
key Ctrl+Break
EOF

headless held_rupture <<'EOF'
idle
type x
idle
type 5\r
idle
key Ctrl+NumLock
wait 200
key 6
wait 200
key Ctrl+Break
EOF

# One move, and the click it sounds.
headless click --wav click.wav <<'EOF'
idle
type x
idle
type 5\r
idle
type 8
wait 300
EOF

# An answer the number reader refuses, typed with a character outside ASCII (é, 0x82).
headless accent <<'EOF'
idle
type x
idle
type \x82
idle
snap accent_typed.png
type \r
idle
EOF

# The first 15 moves of the win typed at once, for the run without a sound card.
headless ahead <<'EOF'
idle
type x
idle
type 5\r
idle
type 845555688688665
idle
EOF

headless printer_prompt <<'EOF'
idle
key Ctrl+PrtSc
idle
EOF

# One window run at a time: start_window NAME [options] starts it and finds its window.
# Standard input and output are /dev/null, as for a game started from the desktop: a file or a
# pipe there would count as redirected, and the program would not show its key prompt.
# The sound goes to $work/NAME.raw through SDL's disk driver; $audio_driver and $audio_file,
# when set, name another driver or file.
start_window() {
  name=$1
  shift
  SDL_AUDIODRIVER=${audio_driver:-disk} SDL_DISKAUDIOFILE=${audio_file:-$work/$name.raw} \
    "$program" --scale 1 "$@" </dev/null >/dev/null 2>"$work/$name.err" &
  game_pid=$!
  if ! find_window; then
    fail "$name: no window appeared ($(cat "$work/$name.err"))"
    return 1
  fi
  xdotool windowfocus --sync "$window"
}

# Waits (up to 10 s) for the program of the current run to end and checks its exit status.
expect_end() {
  local status
  if ! ended_within "$game_pid"; then
    fail "$name: still running"
    kill -9 "$game_pid"
  fi
  wait "$game_pid"
  status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "$name: exit status $status ($(cat "$work/$name.err"))"
}

# At the key prompt after a break: the prompt empties the type-ahead queue after a short pause,
# so a key sent before that is dropped, as it should be. `key_to_end KEY` sends the key until the
# program ends (once a second, up to 10 times), then checks its end as expect_end does.
key_to_end() {
  for _ in $(seq 10); do
    xdotool key "$1"
    for _ in $(seq 10); do
      kill -0 "$game_pid" 2>/dev/null || break 2
      sleep 0.1
    done
  done
  expect_end
}

# The click of a move in the recording $1 (run $2): 37 Hz for 33 periods of the tone clock.
check_click() {
  local measured frequency length
  if ! measured=$("$measure_tone" "$1" 2>&1); then
    fail "$2: no click measured ($measured)"
    return 1
  fi
  echo "click ($2): $measured"
  read -r frequency _ length _ <<<"$measured"
  awk -v f="$frequency" -v l="$length" \
    'BEGIN { exit !(f >= 36.8 && f <= 37.2 && l >= 56.3 && l <= 56.9) }' ||
    fail "$2: the click is $measured, not 37.0 Hz for 56.6 ms"
}

to_board() {
  expect_picture title || return 1
  xdotool key x
  expect_picture prompt || return 1
  xdotool key 5 Return
  expect_picture board
}

# A whole game to a win. The Pause key, sent while the outcome's tones play, holds the program
# with the message on the screen; any key then lets it end.
if start_window win && to_board; then
  # The keypad's arrows (Num Lock off) are dropped by the game; its digits move the stone.
  # (xdotool sends whatever the named key needs, Num Lock or Shift, to type it.)
  xdotool key --delay 100 KP_Up KP_Right
  xdotool key Num_Lock
  xdotool key --delay 100 KP_8 KP_4 KP_5 KP_5
  xdotool key Num_Lock
  xdotool key --delay 100 5 5 6 8 8 6 8 8 6 6 5 4 5 6 5 5 4 4 8
  expect_picture before_win
  xdotool key 6
  sleep 0.15
  xdotool key Pause
  expect_picture win
  xdotool key space
  expect_end
  # The clicks of the moves reached the sound card.
  [ -n "$(tr -d '\000' <"$work/win.raw" | head -c 1)" ] || fail "win: the sound stayed silent"
fi

# The click of one move, as the sound card got it. SDL's disk driver writes the stream as it
# plays, from whenever the device opened: the tool finds the burst wherever it lies, and tells
# (by its status) when the click and the silence after it are in the file.
check_click "$work/click.wav" "headless"
if start_window click && to_board; then
  xdotool key 8
  expect_picture click
  for _ in $(seq 100); do
    "$measure_tone" "$work/click.raw" >/dev/null 2>&1 && break
    sleep 0.1
  done
  kill -TERM "$game_pid"
  expect_end
  check_click "$work/click.raw" "window"
fi

# No sound card to be had: SDL cannot load the sound driver, or its device does not open (the
# disk driver's file cannot be written). A note on standard error, and the game plays on with
# its tone clock on the monotonic timer. 15 moves typed at once are paced by their clicks, 32
# periods of the tone clock apart (about 0.8 s in all): the last picture cannot come sooner than
# the clicks allow, nor much later. The win's tones then play out on the same clock and the
# program ends by itself.
for fault in "nosuchdriver" "disk $work/no/such/folder/sound.raw"; do
  read -r driver file <<<"$fault"
  if audio_driver=$driver audio_file=$file start_window "nosound_$driver" && to_board; then
    grep -q "no sound" "$work/$name.err" ||
      fail "$name: the sound card opened, or no note said it did not ($(cat "$work/$name.err"))"
    started=$(date +%s%N)
    xdotool type --delay 0 845555688688665
    if expect_picture ahead; then
      elapsed_ms=$((($(date +%s%N) - started) / 1000000))
      echo "15 typed-ahead moves without a sound card ($driver): the last shown after $elapsed_ms ms"
      [ "$elapsed_ms" -ge 600 ] || fail "$name: 15 clicks took $elapsed_ms ms, under 0.6 s"
      [ "$elapsed_ms" -le 6000 ] || fail "$name: 15 clicks took $elapsed_ms ms, over 6 s"
    fi
    xdotool type --delay 0 45655448
    expect_picture before_win
    xdotool key 6
    expect_end
  fi
done

# SIGTERM while the game waits in its tone queue: 20 moves typed at once (what the type-ahead
# queue cannot hold is dropped with a beep) keep it clicking for about 0.8 s; the signal comes
# in the middle, and the program ends with status 0 within 2 s.
if start_window term_tone && to_board; then
  xdotool type --delay 0 84555568868866545655
  sleep 0.4
  kill -TERM "$game_pid"
  signalled=$(date +%s%N)
  for _ in $(seq 40); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
  done
  waited_ms=$((($(date +%s%N) - signalled) / 1000000))
  if kill -0 "$game_pid" 2>/dev/null; then
    fail "term_tone: still running $waited_ms ms after SIGTERM"
  else
    echo "SIGTERM while clicking: ended within $waited_ms ms"
  fi
  expect_end
fi

# A character outside ASCII goes by the layout: a spare key code carries é, SDL reports the
# text, and the line editor gets byte 0x82 and echoes it. The number reader refuses the answer
# with "Recommencer depuis le d\x82but". The key is mapped here, while the game is connected (the
# server drops the change when its last client leaves), and stays mapped: left to itself xdotool
# maps one only for the moment of its key press, and a busy SDL read the key after the map was
# restored and got no text.
if start_window accent && expect_picture title; then
  spare=$(xmodmap -pke | awk 'NF == 3 { print $2; exit }')
  xmodmap -e "keycode $spare = eacute Eacute"
  xdotool key x
  expect_picture prompt
  LC_ALL=C.UTF-8 xdotool type 'é'
  expect_picture accent_typed
  xdotool key Return
  expect_picture accent
  kill -TERM "$game_pid"
  expect_end
fi

# Ctrl+Break in the play loop: "*Rupture*" and the key prompt on the screen.
if start_window rupture && to_board; then
  xdotool key ctrl+Pause
  expect_picture rupture
  key_to_end space
fi

# The substitutes: Ctrl+Alt+P holds the program, a key releases it (and is swallowed: the
# stone does not move), Ctrl+Alt+B breaks.
if start_window held_rupture && to_board; then
  xdotool key ctrl+alt+p
  sleep 0.2
  xdotool key 6
  sleep 0.2
  xdotool key ctrl+alt+b
  expect_picture held_rupture
  key_to_end Return
fi

# Keys already down when the window opens are no presses: Ctrl+Break held while the program
# starts, the server repeating it all the while, leaves the title alone; once it is up, keys count
# again. A client stays connected meanwhile: a server with none resets and forgets held keys.
xdotool search --sync --name '^no window has this name$' >/dev/null 2>&1 &
holder_pid=$!
sleep 0.5
xset r on
xdotool keydown ctrl+Pause
if start_window held_before_start && expect_picture title; then
  # Well past the server's repeat delay: a repeat taken for a press would have broken the game.
  sleep 2
  expect_picture title && xdotool keyup ctrl+Pause && xdotool key x && expect_picture prompt
  kill -TERM "$game_pid"
  expect_end
fi
xdotool keyup ctrl+Pause
kill "$holder_pid"
wait "$holder_pid" 2>/dev/null

# Ctrl+Alt+R switches the printer copy on (and, as Ctrl+PrtSc does, ends the title's wait);
# SIGTERM then ends the program at once, with status 0.
if start_window printer --printer "$work/printer.txt" && expect_picture title; then
  xdotool key ctrl+alt+r
  expect_picture printer_prompt
  kill -TERM "$game_pid"
  expect_end
  grep -q "Ukolem teto hry" "$work/printer.txt" 2>/dev/null ||
    fail "printer: the instructions were not copied to the printer file"
fi

finish "window test"
