"""The key prompt without a display, on a terminal: the program runs in a pseudo-terminal with no
DISPLAY, reports error 5, asks for a key, reads it from the terminal in raw mode, and gives the
terminal back as it found it, whether a key, SIGTERM, or a signal that kills it (Ctrl+\, SIGUSR1)
ends the wait. With standard input away
from the terminal nothing could answer the prompt: it is left out and the program ends at once.
    python3 no_display_prompt.py PROGRAM
"""
import os
import pty
import select
import signal
import sys
import termios
import time

PROGRAM = sys.argv[1]
PROMPT = "Appuyez sur une touche pour retourner au syst\u00e8me".encode()
REPORT = b"Appel de fonction interdit dans module 7KQZ"
failures = []


def read_until(fd, wanted, seconds):
    out = b""
    deadline = time.monotonic() + seconds
    while wanted not in out and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
    return out


def wait_child(pid, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        time.sleep(0.05)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    return None


ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
ENV["SDL_AUDIODRIVER"] = "dummy"


def run(name, answer):
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(PROGRAM, [PROGRAM], ENV)
    before = termios.tcgetattr(fd)
    out = read_until(fd, PROMPT, 20)
    if REPORT not in out or PROMPT not in out:
        failures.append(f"{name}: no report and prompt on the terminal: {out!r}")
    # The prompt's short pause, then the wait reads the terminal in raw mode.
    time.sleep(0.5)
    during = termios.tcgetattr(fd)
    if during[3] & (termios.ICANON | termios.ECHO):
        failures.append(f"{name}: the terminal is not in raw mode while the prompt waits")
    time.sleep(0.3)
    # What ends the wait, and the signal that ends the program (none: exit status 0).
    killed_by = None
    if answer == "key":
        os.write(fd, b"x")
    elif answer == "Ctrl+\\":
        os.write(fd, bytes([before[6][termios.VQUIT][0]]))
        killed_by = signal.SIGQUIT
    else:
        os.kill(pid, getattr(signal, answer))
        killed_by = None if answer == "SIGTERM" else getattr(signal, answer)
    rest = read_until(fd, b"\0", 5)
    status = wait_child(pid, 10)
    if status is None:
        failures.append(f"{name}: still running 10 s after the {answer}")
    elif killed_by is not None:
        if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != killed_by:
            failures.append(f"{name}: ended with wait status {status}, not by {killed_by!r}")
    elif not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        failures.append(f"{name}: ended with wait status {status}, not exit status 0")
    if b"x" in rest:
        failures.append(f"{name}: the key was echoed: {rest!r}")
    # On Linux the master side reports the terminal's settings.
    after = termios.tcgetattr(fd)
    if after[3] != before[3] or after[0] != before[0]:
        failures.append(f"{name}: the terminal was not given back as it was")
    os.close(fd)


def run_without_terminal_input():
    pid, fd = pty.fork()
    if pid == 0:
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.execve(PROGRAM, [PROGRAM], ENV)
    out = read_until(fd, b"\0", 10)
    status = wait_child(pid, 10)
    if REPORT not in out or PROMPT in out:
        failures.append(f"input from /dev/null: not the report alone: {out!r}")
    if status is None or not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        failures.append(f"input from /dev/null: wait status {status}, not exit status 0")
    os.close(fd)


run_without_terminal_input()
run("key", "key")
run("SIGTERM", "SIGTERM")
run("Ctrl+\\", "Ctrl+\\")
run("SIGUSR1", "SIGUSR1")
for failure in failures:
    print("FAIL: no display prompt " + failure)
sys.exit(1 if failures else 0)
