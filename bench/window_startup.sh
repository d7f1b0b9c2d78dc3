#!/usr/bin/env bash
# Start-up of the window: the time from exec to the first title circle on the screen. Starts its
# own Xvfb, finds where the window shows the picture in one run, then in each timed run starts the
# program and reads that pixel of the screen (the rightmost point of the first circle, colour 1)
# until it turns blue.
#   bash bench/window_startup.sh path/to/valounari [RUNS]
# SDL_AUDIODRIVER picks the sound output (default: disk, into a temporary file); extra program
# options go in VALOUNARI_ARGS.
set -eu

program=$(realpath "${1:?usage: window_startup.sh PROGRAM [RUNS]}")
runs=${2:-20}
# shellcheck source=bench/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"
command -v python3 >/dev/null || { echo "needs python3"; exit 2; }

# Where the picture's pixel (381, 246) is on the screen: the window's place at scale 1.
start_game
# shellcheck disable=SC2154  # $window is set by start_game
eval "$(xdotool getwindowgeometry --shell "$window")"
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""

# shellcheck disable=SC2086
python3 - "$runs" "$((X + 381))" "$((Y + 246))" "$program" --scale 1 ${VALOUNARI_ARGS:-} <<'PY'
import ctypes, os, signal, statistics, subprocess, sys, time

runs, x, y, command = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
ZPixmap, AllPlanes = 2, 0xFFFFFFFF

def pixel():
    image = x11.XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap)
    data = ctypes.c_void_p.from_address(image + 16).value  # XImage.data
    value = ctypes.c_uint32.from_address(data).value & 0xFFFFFF
    x11.XFree(data)
    x11.XFree(image)
    return value

times = []
for _ in range(runs):
    while pixel() != 0:  # the last run's window is gone
        time.sleep(0.01)
    start = time.monotonic()
    game = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    while pixel() != 0x0000AA and time.monotonic() - start < 20:
        pass
    times.append((time.monotonic() - start) * 1000)
    game.send_signal(signal.SIGTERM)
    game.wait()
times.sort()
print("exec to the first title circle on the screen over %d runs: min %.1f ms, median %.1f ms, "
      "max %.1f ms" % (runs, times[0], statistics.median(times), times[-1]))
PY
