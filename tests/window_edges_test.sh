#!/usr/bin/env bash
# The window's edges. Without a display: error 5, the key prompt read from the terminal or left
# out, a hint, status 0. Then, under a virtual X server with a window manager (openbox): the
# smallest size the window may be given, a scale too large for the screen, and every way the
# window can end besides the game's own end (another client, signals): status 0 each time.
#   bash tests/window_edges_test.sh path/to/valounari
# The X part skips (status 77) when Xvfb, openbox, xdotool, xprop, python3 or ImageMagick are missing.
set -u

program=$(realpath "${1:?usage: window_edges_test.sh PROGRAM}")
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/support/prelude.sh
source "$here/support/prelude.sh"

# No display at all: SDL would fall back to its offscreen driver and show the game to nobody.
# Standard output is a pipe here (redirected), so the report comes without the key prompt.
report=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 20 "$program" </dev/null 2>"$work/nodisplay.err")
status=$?
hint=$(cat "$work/nodisplay.err")
[ "$status" -eq 0 ] || fail "no display: exit status $status"
[[ "$report" == *"Appel de fonction interdit dans module 7KQZ"* ]] ||
  fail "no display: no error 5 report: '$report'"
[[ "$hint" == *"no display"*"--headless"* ]] || fail "no display: no hint on standard error: '$hint'"
# A display named but not there: said so, not "set DISPLAY".
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9797 SDL_AUDIODRIVER=dummy \
  timeout 20 "$program" </dev/null >/dev/null 2>"$work/gone.err"
hint=$(cat "$work/gone.err")
[[ "$hint" == *"no display"*"DISPLAY=:9797 cannot be reached"*"--headless"* ]] ||
  fail "unreachable DISPLAY: not said: '$hint'"
# Asked for by name, the offscreen driver is used: the game runs, seen by nobody, until ended.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$program" </dev/null >/dev/null 2>&1 &
offscreen_pid=$!
sleep 1
if kill -0 "$offscreen_pid" 2>/dev/null; then
  kill -TERM "$offscreen_pid"
  wait "$offscreen_pid"
  status=$?
  [ "$status" -eq 0 ] || fail "offscreen asked for: exit status $status after SIGTERM"
else
  wait "$offscreen_pid"
  fail "offscreen asked for: the program ended by itself (status $?)"
fi
# A recording that cannot be written is refused before the window opens.
message=$("$program" --record /nonexistent/folder/game.keys </dev/null 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] && [[ "$message" == *"/nonexistent/folder/game.keys: No such file"* ]] ||
  fail "record: an unwritable recording gave status $status and '$message'"
# On a terminal (a pseudo-terminal of python's): the prompt reads its key there.
if command -v python3 >/dev/null 2>&1; then
  python3 "$here/support/no_display_prompt.py" "$program" || failures=$((failures + 1))
else
  skip_part "python3 is not installed: the prompt on a terminal is not tested"
fi

need Xvfb openbox xdotool xprop python3 import compare -- tools/install-deps.sh check installs it
# shellcheck source=tests/support/xvfb_session.sh
source "$here/support/xvfb_session.sh"
start_xvfb || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# start_window NAME [OPTION]...: starts the program with no sound card (or with SDL's audio driver
# $audio_driver writing to $audio_file) and finds its window.
start_window() {
  name=$1
  shift
  SDL_AUDIODRIVER=${audio_driver:-dummy} SDL_DISKAUDIOFILE=${audio_file:-/dev/null} \
    "$program" "$@" </dev/null >/dev/null 2>"$work/$name.err" &
  game_pid=$!
  if ! find_window; then
    fail "$name: no window appeared ($(cat "$work/$name.err"))"
    return 1
  fi
}

# Ends the current run with SIGTERM and checks that it ended with status 0.
end_window() {
  kill -TERM "$game_pid"
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "$name: exit status $status after SIGTERM"
}

size_of() {
  xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'
}

# With SDL's own choice of sound and no sound card (as on a CI machine), the program says once
# that there is no sound, and ALSA's library adds no lines of its own.
env -u SDL_AUDIODRIVER "$program" </dev/null >/dev/null 2>"$work/no-sound-card.err" &
game_pid=$!
name=no-sound-card
if find_window; then
  sleep 1
  end_window
  if grep -q '^valounari: no sound' "$work/no-sound-card.err"; then
    ! grep -q '^ALSA lib' "$work/no-sound-card.err" ||
      fail "no sound card: ALSA's own lines on standard error: $(cat "$work/no-sound-card.err")"
    [ "$(grep -c 'no sound' "$work/no-sound-card.err")" -eq 1 ] ||
      fail "no sound card: said more than once: $(cat "$work/no-sound-card.err")"
  else
    skip_part "this host has sound: the no-sound-card message is not tested"
  fi
else
  fail "no sound card: no window appeared ($(cat "$work/no-sound-card.err"))"
fi

# The window manager knows the smallest size, and keeps the window from going below it.
if start_window minimum --scale 1; then
  # SDL may set the hint a moment after the window is mapped: looked for until a deadline.
  for _ in $(seq 50); do
    hints=$(xprop -id "$window" WM_NORMAL_HINTS 2>/dev/null)
    [[ "$hints" == *"minimum size: 640 by 480"* ]] && break
    sleep 0.1
  done
  [[ "$hints" == *"minimum size: 640 by 480"* ]] ||
    fail "minimum: the window manager was not told the smallest size: $hints"
  xdotool windowsize "$window" 300 200
  sleep 0.5
  [ "$(size_of)" = "640x480" ] || fail "minimum: the window shrank to $(size_of)"
  end_window
fi

# On a 1024 x 768 screen only scale 1 fits: --scale 4 is cut down to it, with a note.
if start_window scale --scale 4; then
  sleep 0.3
  [ "$(size_of)" = "640x480" ] || fail "scale: --scale 4 gave a window of $(size_of)"
  grep -q -- "--scale 4 does not fit the screen; using 1" "$work/scale.err" ||
    fail "scale: no note on standard error ($(cat "$work/scale.err"))"
  end_window
fi

# Waits (up to 10 s) for the current run to end by itself; checks status 0 and that nothing but
# the expected notes came on standard error.
expect_clean_end() {
  local status
  if ! ended_within "$game_pid"; then
    fail "$name: still running 10 s after $1"
    kill -KILL "$game_pid"
  fi
  wait "$game_pid"
  status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "$name: exit status $status after $1 ($(cat "$work/$name.err"))"
  if grep -q '^X \|Xlib\|XIO' "$work/$name.err"; then
    fail "$name: an X message after $1: $(cat "$work/$name.err")"
  fi
}

# Another X client destroys the window, or cuts the program's connection: the window closes.
# Both right after the window appeared (while the title draws) and later, at the title's wait.
for how in windowclose windowkill; do
  for when in 0 1.5; do
    if start_window "${how}_$when" --scale 1; then
      sleep "$when"
      xdotool "$how" "$window"
      expect_clean_end "xdotool $how"
    fi
  done
done

# SIGHUP (the terminal went away) at the title ends as a close does.
if start_window sighup --scale 1; then
  kill -HUP "$game_pid"
  expect_clean_end SIGHUP
fi

# Sums the voluntary context switches of the program's audio thread (SDL's, named SDLAudio...).
audio_switches() {
  local task n=0
  for task in /proc/"$game_pid"/task/*; do
    if [[ "$(cat "$task/comm" 2>/dev/null)" == SDLAudio* ]]; then
      n=$((n + $(sed -n 's/^voluntary_ctxt_switches:\s*//p' "$task/status")))
    fi
  done
  echo "$n"
}

# The sound parks after a second of silence: SDL's audio thread sleeps inside the callback. At
# the title's key wait, once the thread has stopped switching, another client destroys the
# window, cuts the connection, or a SIGTERM comes: the parked callback must let the device close.
for how in windowclose windowkill TERM; do
  if start_window "parked_$how" --scale 1; then
    parked=""
    last=$(audio_switches)
    for _ in $(seq 40); do
      sleep 0.5
      now=$(audio_switches)
      if [ "$now" -gt 0 ] && [ "$now" = "$last" ]; then
        parked=yes
        break
      fi
      last=$now
    done
    [ -n "$parked" ] || fail "parked_$how: the audio thread never stopped waking ($now switches)"
    if [ "$how" = TERM ]; then kill -TERM "$game_pid"; else xdotool "$how" "$window"; fi
    expect_clean_end "$how with the sound parked"
  fi
done

# SIGTERM and SIGINT before SDL is even up: as soon as the program has blocked them (seen in
# /proc), before it has a window. The signal waits for the window's signal thread.
for signal in TERM INT; do
  name="early_$signal"
  SDL_AUDIODRIVER=dummy "$program" --scale 1 </dev/null >/dev/null 2>"$work/$name.err" &
  game_pid=$!
  for _ in $(seq 5000); do
    blocked=$(sed -n 's/^SigBlk:\s*//p' "/proc/$game_pid/status" 2>/dev/null)
    [ -n "$blocked" ] && (((0x$blocked & 0x4003) == 0x4003)) && break
  done
  kill "-$signal" "$game_pid"
  expect_clean_end "an early SIG$signal"
done

# Waits (up to 10 s) until the window's title is $1.
expect_title() {
  local title=""
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$window" 2>/dev/null)
    [ "$title" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$name: the title is '$title', not '$1'"
}

# The title tells when the program is held and when the printer copy is on.
if start_window title --scale 1 --printer "$work/printer.txt"; then
  sleep 1
  xdotool key ctrl+alt+r
  expect_title "valounari (printer copy on)"
  xdotool key ctrl+alt+p
  expect_title "valounari (held, printer copy on)"
  xdotool key space
  expect_title "valounari (printer copy on)"
  xdotool key ctrl+alt+r
  expect_title "valounari"
  end_window
fi

# --volume scales the sound: the click of one move, recorded by SDL's disk driver, at full
# volume and at half of it. The click's peak (its overshoot at the edges) depends on where its
# edges fall between two samples, which differs from run to run; its level, the value most of
# its samples hold, does not, and is what two runs are compared by.
peak() {
  python3 -c 'import array, sys
a = array.array("h"); a.frombytes(open(sys.argv[1], "rb").read())
print(max((abs(x) for x in a), default=0))' "$1"
}
level() {
  python3 -c 'import array, collections, sys
a = array.array("h"); a.frombytes(open(sys.argv[1], "rb").read())
levels = collections.Counter(abs(x) for x in a if x).most_common(1)
print(levels[0][0] if levels else 0)' "$1"
}
# Each key waits for the picture it answers (the headless machine's, up to 30 s each), and the
# run ends once the click and the silence after it are in the recording (up to 10 s), or, at 0 %,
# half a second after the move is shown: a busy machine must not cut the run before the click.
measure_tone="$(dirname "$program")/valounari-measure-tone"
printf '%s\n' idle 'snap v_title.png' 'type x' idle 'snap v_prompt.png' 'type 5\r' idle \
  'snap v_board.png' 'type 8' idle |
  (cd "$work" && "$program" --headless --keys - --screenshot v_moved.png >/dev/null)
shows() {
  for _ in $(seq 150); do
    timeout 10 import -window "$window" "$work/vshot.png" 2>/dev/null &&
      [ "$(compare -metric AE "$work/$1.png" "$work/vshot.png" null: 2>&1)" = "0" ] && return 0
    sleep 0.2
  done
  fail "$name: the window never showed $1.png"
  return 1
}
for volume in 100 50 0; do
  if audio_driver=disk audio_file="$work/volume_$volume.raw" \
    start_window "volume_$volume" --scale 1 --volume "$volume"; then
    if shows v_title && xdotool key x && shows v_prompt && xdotool key 5 Return && shows v_board &&
      xdotool key 8 && shows v_moved; then
      if [ "$volume" -eq 0 ]; then
        sleep 0.5
      else
        for _ in $(seq 100); do
          "$measure_tone" "$work/volume_$volume.raw" >/dev/null 2>&1 && break
          sleep 0.1
        done
      fi
    fi
    end_window
  fi
done
full=$(peak "$work/volume_100.raw")
none=$(peak "$work/volume_0.raw")
full_level=$(level "$work/volume_100.raw")
half_level=$(level "$work/volume_50.raw")
echo "click peaks: $full at 100 %, $none at 0 %; levels: $full_level at 100 %, $half_level at 50 %"
[ "$full" -gt 10000 ] || fail "volume: the click at full volume peaks at only $full"
[ $((half_level * 2 - full_level)) -ge -2 ] && [ $((half_level * 2 - full_level)) -le 2 ] ||
  fail "volume: the click at 50 % has the level $half_level, not half of $full_level"
[ "$none" -eq 0 ] || fail "volume: the sound at 0 % is not silent (peak $none)"

# --keep-picture: after a lost game the window stays, with the last picture, until a key.
if command -v import >/dev/null && command -v compare >/dev/null; then
  printf 'idle\ntype x\nidle\ntype 5\\r\nidle\ntype 45668844\n' |
    "$program" --headless --keys - --screenshot "$work/lost.png" >/dev/null
  if start_window keep --scale 1 --keep-picture; then
    sleep 1
    xdotool key x
    sleep 0.5
    xdotool key 5 Return
    sleep 0.5
    xdotool key --delay 150 4 5 6 6 8 8 4 4
    expect_title "valounari (ended: press a key)"
    sleep 0.5
    kill -0 "$game_pid" 2>/dev/null || fail "keep: the program did not wait with the picture"
    timeout 10 import -window "$window" "$work/kept.png" 2>/dev/null
    differing=$(compare -metric AE "$work/lost.png" "$work/kept.png" null: 2>&1)
    [ "$differing" = "0" ] || fail "keep: the kept picture is not the lost game's ($differing)"
    xdotool key space
    expect_clean_end "a key after the kept picture"
  fi
fi

# Ctrl+Alt+S saves the picture in the pictures folder, a new file each time, and the game never
# sees the key: at the title, which any key would end, the title stays.
if command -v import >/dev/null && command -v compare >/dev/null; then
  printf 'idle\nsnap title.png\n' | (cd "$work" && "$program" --headless --keys - >/dev/null)
  same_as() {
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]
  }
  if XDG_PICTURES_DIR="$work/pictures" start_window screenshot --scale 1; then
    for _ in $(seq 100); do
      timeout 10 import -window "$window" "$work/shot.png" 2>/dev/null && same_as "$work/title.png" "$work/shot.png" && break
      sleep 0.2
    done
    xdotool key ctrl+alt+s
    sleep 0.3
    xdotool key ctrl+alt+s
    # Waits (up to 10 s) for the two saves: each file is renamed into place whole.
    for _ in $(seq 100); do
      shots=("$work"/pictures/valounari-*.png)
      [ "${#shots[@]}" -ge 2 ] && break
      sleep 0.1
    done
    if [ "${#shots[@]}" -ne 2 ] || [ ! -f "${shots[0]}" ]; then
      fail "screenshot: ${#shots[@]} files in the pictures folder, not 2: ${shots[*]}"
    else
      for shot in "${shots[@]}"; do
        same_as "$work/title.png" "$shot" || fail "screenshot: $shot is not the title's picture"
      done
    fi
    timeout 10 import -window "$window" "$work/shot.png" 2>/dev/null
    same_as "$work/title.png" "$work/shot.png" || fail "screenshot: the game saw the key"
    end_window
  fi
fi

finish "window edges test"
