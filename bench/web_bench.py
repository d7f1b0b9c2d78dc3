#!/usr/bin/python3
"""Figures of the web page, in a headless Chromium on this machine:

    /usr/bin/python3 bench/web_bench.py --site build-web [--runs 5] [--idle-seconds 10]
                                        [--screenshot docs/web.png]

- the bytes the page loads, as served and gzip-compressed (gzip -9);
- the time from the start of the page load to the first title circle on the canvas;
- the CPU time of the renderer process (and of Chromium's other processes) while the game waits
  for a move, sound started;
- the timers the page sets, the times it wakes the program and the CPU time of Chromium's
  processes while the title draws, from its first circle to its key wait;
- key-to-canvas latency over the moves of a won size-5 game: from the key event's time stamp to
  the canvas drawn with its picture (the frame that shows it), with and without a frame loop
  running, beside a reference page measured in the same run.
"""

import argparse
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import web_test  # noqa: E402  (its server and browser)
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def idle(browser, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if browser.execute_script("return valounariPage.test.idle()"):
            return
        time.sleep(0.01)
    raise RuntimeError("the page never waited for a key")


def press(browser, *keys):
    ActionChains(browser).send_keys(*keys).perform()


def sizes(site):
    print("## What the page loads\n")
    print("| File | Bytes | gzip -9 |")
    print("|---|---|---|")
    total = packed = 0
    # Every file of the site is the page's (a list of names would miss one added later), but
    # for the build's own folder.
    names = []
    for folder, subfolders, files in os.walk(site):
        if folder == site and "cmake" in subfolders:
            subfolders.remove("cmake")
        names += [os.path.relpath(os.path.join(folder, n), site) for n in files]
    for name in sorted(names):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        z = len(gzip.compress(data, 9))
        total += len(data)
        packed += z
        print("| %s | %d | %d |" % (name, len(data), z))
    print("| **total** | **%d** (%.1f KiB) | **%d** (%.1f KiB) |\n" %
          (total, total / 1024, packed, packed / 1024))


def first_circle(browser, url, runs):
    times = []
    for _ in range(runs):
        browser.get(url)
        deadline = time.monotonic() + 30
        t = 0
        while not t and time.monotonic() < deadline:
            t = browser.execute_script("return valounariPage.test.firstCircleAt()")
            time.sleep(0.01)
        times.append(t)
    print("## Page load to the first title circle\n")
    print("%d loads: min %.1f ms, median %.1f ms, max %.1f ms\n" %
          (runs, min(times), statistics.median(times), max(times)))


def chromium_processes():
    """{pid: kind} of every Chromium process of this user."""
    found = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                # Chromium's child processes rewrite theirs into one line.
                argv = f.read().replace(b"\0", b" ").split()
        except OSError:
            continue
        if not argv or not argv[0].endswith(b"chromium"):
            continue
        kind = "browser"
        for a in argv:
            if a.startswith(b"--type="):
                kind = a[len(b"--type="):].decode()
                if kind == "utility":
                    for b in argv:
                        if b.startswith(b"--utility-sub-type="):
                            kind = b[len(b"--utility-sub-type="):].decode().split(".")[-1]
        found[int(pid)] = kind
    return found


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def measure_cpu(what, source, seconds):
    processes = chromium_processes()
    before = {pid: cpu_ticks(pid) for pid in processes}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    after = {pid: cpu_ticks(pid) for pid in processes if os.path.exists("/proc/%d" % pid)}
    print("## CPU %s (%.0f s, machine time from the %s clock)\n" % (what, elapsed, source))
    print("| Process | CPU |")
    print("|---|---|")
    by_kind = {}
    for pid, kind in processes.items():
        by_kind.setdefault(kind, 0)
        by_kind[kind] += after.get(pid, before[pid]) - before[pid]
    for kind, ticks in sorted(by_kind.items()):
        if ticks:
            print("| %s | %.2f %% of a core |" % (kind, 100.0 * ticks / CLOCK_TICKS / elapsed))
    print()


def idle_cpu(browser, url, seconds):
    browser.get(url)
    idle(browser)
    time.sleep(1)
    measure_cpu("at the title's key wait, before any key (no sound yet)",
                browser.execute_script("return valounariPage.test.clockSource()"), seconds)
    press(browser, "x")
    idle(browser)
    press(browser, "5", Keys.ENTER)
    idle(browser)
    press(browser, "8")  # one move, and its click
    idle(browser)
    time.sleep(1)
    measure_cpu("in the first 3 s after a move, the AudioContext running",
                browser.execute_script("return valounariPage.test.clockSource()"), 3)
    time.sleep(3)  # by now the silence has suspended the AudioContext
    measure_cpu("while the game waits for a move, the AudioContext suspended in the silence",
                browser.execute_script("return valounariPage.test.clockSource()"), seconds)


def title_cpu(browser, url, runs):
    script = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                     {"source": web_test.COUNT_TIMERS})
    rows = []
    try:
        for _ in range(runs):
            browser.get(url)
            while not browser.execute_script("return valounariPage.test.firstCircleAt()"):
                time.sleep(0.01)
            processes = chromium_processes()
            before = {pid: cpu_ticks(pid) for pid in processes}
            counts = "return [window.timersSet, valounariPage.test.wakeUps(), performance.now()]"
            timers, woken, at = browser.execute_script(counts)
            time.sleep(2.5)  # most of the title, unwatched: a look every 10 ms costs CPU too
            idle(browser)
            timers_after, woken_after, at_after = browser.execute_script(counts)
            by_kind = {}
            for pid, kind in processes.items():
                after = cpu_ticks(pid) if os.path.exists("/proc/%d" % pid) else before[pid]
                by_kind[kind] = by_kind.get(kind, 0) + after - before[pid]
            seconds = (at_after - at) / 1000
            rows.append((seconds, timers_after - timers, woken_after - woken,
                         100.0 * by_kind.get("renderer", 0) / CLOCK_TICKS / seconds,
                         100.0 * by_kind.get("browser", 0) / CLOCK_TICKS / seconds))
    finally:
        browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                {"identifier": script["identifier"]})
    print("## While the title draws (first circle to key wait, no sound yet)\n")
    print("| Load | Length | Timers set | Program woken | Renderer | Browser |")
    print("|---|---|---|---|---|---|")
    for i, (seconds, timers, woken, renderer, main) in enumerate(rows):
        print("| %d | %.2f s | %d | %d | %.1f %% of a core | %.1f %% |" %
              (i + 1, seconds, timers, woken, renderer, main))
    print()


LatencyRounds = 4

# A page that animates (as on a display that refreshes): a frame requested every frame.
FRAME_LOOP = "(function loop() { requestAnimationFrame(loop); })();"

# The reference: a page whose key handler asks for the frame itself and draws a whole picture
# in it, the least a canvas page can do; the same samples as the game's page keeps.
REFERENCE_PAGE = """<!doctype html><meta charset="utf-8"><title>reference</title>
<canvas id="c" width="640" height="480" tabindex="0"></canvas><script>
const c = document.getElementById('c'), g = c.getContext('2d', {alpha: false});
const image = g.createImageData(640, 480), samples = [];
let keyAt = null, n = 0;
c.addEventListener('keydown', (e) => {
  e.preventDefault();
  if (keyAt !== null) return;
  keyAt = e.timeStamp;
  image.data.fill(++n & 255);
  requestAnimationFrame(() => {
    g.putImageData(image, 0, 0);
    samples.push(performance.now() - keyAt);
    keyAt = null;
  });
});
c.focus();
window.reference = {latencies: () => samples.slice()};
</script>"""


def summary(samples):
    return "min %.1f ms, median %.1f ms, mean %.1f ms, max %.1f ms" % (
        min(samples), statistics.median(samples), statistics.mean(samples), max(samples))


def game_latency(browser, url, screenshot=None):
    browser.get(url)
    idle(browser)
    press(browser, "x")
    idle(browser)
    press(browser, "5", Keys.ENTER)
    idle(browser)
    moves = web_test.WIN_MOVES
    before = len(browser.execute_script("return valounariPage.test.latencies()"))
    for i, move in enumerate(moves):
        time.sleep(0.15)  # the click before has ended: the move draws at once
        press(browser, move)
        idle(browser)
        if screenshot and i == 8:
            browser.save_screenshot(screenshot)
    return browser.execute_script("return valounariPage.test.latencies()")[before:]


def reference_latency(browser, url, presses):
    browser.get(url)
    for _ in range(presses):
        time.sleep(0.15)
        press(browser, "8")
    time.sleep(0.1)
    return browser.execute_script("return reference.latencies()")


def in_turn(browser, url, reference_url, screenshot=None):
    """Rounds of the page and of the reference taken in turn: where a key falls in the frame,
    and what else the machine does meanwhile, decide much of a latency, so neither gets the
    luckier phase or the quieter minute."""
    page, reference = [], []
    for i in range(LatencyRounds):
        page += game_latency(browser, url, screenshot if i == 0 else None)
        reference += reference_latency(browser, reference_url, len(web_test.WIN_MOVES))
    return page, reference


def latency(browser, url, reference_url, screenshot):
    page, reference = in_turn(browser, url, reference_url, screenshot)
    rows = [("the page, nothing animating", page), ("reference page, nothing animating", reference)]
    script = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                     {"source": FRAME_LOOP})
    try:
        page, reference = in_turn(browser, url, reference_url)
        rows.append(("the page, frames running", page))
        rows.append(("reference page, frames running", reference))
    finally:
        browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                {"identifier": script["identifier"]})
    print("## Key-to-canvas latency (moves of a won size-5 game, 150 ms apart)\n")
    print("From the key event's time stamp to the frame that draws its picture.\n")
    print("| Page | Samples | Latency |")
    print("|---|---|---|")
    for name, samples in rows:
        print("| %s | %d | %s |" % (name, len(samples), summary(samples)))
    print()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=10)
    parser.add_argument("--screenshot", help="also save the page, at the board, to this PNG")
    args = parser.parse_args()
    site = os.path.abspath(args.site)
    sizes(site)
    server = web_test.Server(site)
    reference = tempfile.mkdtemp(prefix="valounari-reference-")
    with open(os.path.join(reference, "index.html"), "w", encoding="utf-8") as f:
        f.write(REFERENCE_PAGE)
    reference_server = web_test.Server(reference)
    browser = web_test.start_browser()
    try:
        browser.set_window_size(700, 720)
        url = server.url + "index.html"
        first_circle(browser, url, args.runs)
        title_cpu(browser, url, args.runs)
        idle_cpu(browser, url, args.idle_seconds)
        latency(browser, url, reference_server.url + "index.html", args.screenshot)
    finally:
        browser.quit()
        server.close()
        reference_server.close()
        shutil.rmtree(reference, ignore_errors=True)


if __name__ == "__main__":
    main()
