#!/usr/bin/python3
"""The web page in a real headless Chromium, played with real key events and pad clicks.

    /usr/bin/python3 tests/web/web_test.py --site build-web --native build/valounari

The page is served from 127.0.0.1. Keys go in through WebDriver (the browser's own input
pipeline, as a player's keys) at the moments a headless key script's `idle` would press them:
when the page's test hook says the program waits for a key with the queue empty and the canvas
shows its picture. The canvas (toDataURL, decoded) is then compared with the headless machine's
snap of the same moment.
"""

import argparse
import base64
import contextlib
import functools
import http.server
import io
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.select import Select

SITE = None
NATIVE = None
WIN_MOVES = "84555568868866545655448"  # a won size-5 game, without its last move, a 6
# The key script to a board of size 5 with the snaps that start_board checks on the way.
TO_BOARD_SNAPS = ("idle\nsnap title.png\ntype x\nidle\nsnap prompt.png\ntype 5\\r\nidle\n"
                  "snap board.png\n")
LOSS_MOVES = "58846456566564585458455886685"  # a lost size-5 game, refused moves among them
TIMEOUT = 30
FRAMES_PER_SECOND = 60  # a common display's
# Counts the timers the page sets, run before the page's own scripts.
COUNT_TIMERS = """
window.timersSet = 0;
const pageSetTimeout = window.setTimeout;
window.setTimeout = function (...args) { window.timersSet++; return pageSetTimeout.apply(this, args); };
"""
DOUBLE_RATE_TIMESTAMP = """
AudioContext.prototype.getOutputTimestamp = function () {
  const now = performance.now();
  if (this.stampStart === undefined) this.stampStart = now;
  return {contextTime: this.currentTime, performanceTime: this.stampStart + 2 * (now - this.stampStart)};
};
"""


class Server:
    """The site on 127.0.0.1; the module's .wasm can be held back to test an early key: while
    `wasm_held` is set, its request waits until the test clears it (at most TIMEOUT)."""

    def __init__(self, directory):
        self.wasm_held = False
        self.wasm_released = threading.Event()
        self.missing = set()  # names answered with 404
        self.cacheable = False  # for a test of the back/forward cache
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def do_GET(self):
                if self.path.split("?")[0].lstrip("/") in server.missing:
                    self.send_error(404)
                    return
                if self.path.split("?")[0].endswith(".wasm") and server.wasm_held:
                    server.wasm_released.wait(TIMEOUT)
                super().do_GET()

            def end_headers(self):
                # Every load asks for the module again; no-store would also keep the page out
                # of the back/forward cache.
                self.send_header("Cache-Control", "no-cache" if server.cacheable else "no-store")
                super().end_headers()

            def log_message(self, *args):
                pass

        handler = functools.partial(Handler, directory=directory)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def headless_snaps(script, workdir):
    """Runs the native headless machine on `script`; returns {name: RGB bytes} of its snaps and
    of its final picture (`final`)."""
    subprocess.run([NATIVE, "--headless", "--keys", "-", "--screenshot", "final.png"],
                   input=script.encode(), cwd=workdir, check=True, stdout=subprocess.DEVNULL)
    pictures = {}
    for name in os.listdir(workdir):
        if name.endswith(".png"):
            with Image.open(os.path.join(workdir, name)) as image:
                pictures[name[:-4]] = image.convert("RGB").tobytes()
            os.remove(os.path.join(workdir, name))
    return pictures


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--disable-dev-shm-usage", "--window-size=1024,900"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class PageHelpers:
    """What the tests do with the page, in any browser: the class sets `browser` and `server`
    and a `load`."""

    def hook(self, name):
        return self.browser.execute_script("return valounariPage.test.%s()" % name)

    def until(self, name, what):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if self.hook(name):
                return
            time.sleep(0.02)
        self.fail("timed out waiting for the page: %s" % what)

    def idle(self, what="the program waiting for a key"):
        self.until("idle", what)

    def keys(self, *keys):
        ActionChains(self.browser).send_keys(*keys).perform()

    def chord(self, modifiers, key):
        actions = ActionChains(self.browser)
        for m in modifiers:
            actions.key_down(m)
        actions.send_keys(key)
        for m in reversed(modifiers):
            actions.key_up(m)
        actions.perform()

    def canvas(self):
        url = self.browser.execute_script(
            "return document.getElementById('screen').toDataURL('image/png')")
        data = base64.b64decode(url.split(",", 1)[1])
        with Image.open(io.BytesIO(data)) as image:
            self.assertEqual(image.size, (640, 480))
            return image.convert("RGB").tobytes()

    def assert_picture(self, expected, what):
        actual = self.canvas()
        if actual != expected:
            differing = sum(1 for i in range(0, len(actual), 3)
                            if actual[i:i + 3] != expected[i:i + 3])
            self.fail("%s: %d pixels differ from the headless machine's" % (what, differing))

    def assert_page_stayed(self, focus="game"):
        state = self.browser.execute_script(
            "return [location.pathname, window.scrollX, window.scrollY, history.length,"
            " document.activeElement.id]")
        self.assertEqual(state[0], "/index.html")
        self.assertEqual(state[1:3], [0, 0], "the page scrolled")
        self.assertEqual(state[4], focus, "the focus is elsewhere")

    def play_moves(self, moves, send):
        for move in moves:
            self.idle("the board waiting for move %s" % move)
            send(move)

    def start_board(self, query="", snaps=None):
        """Loads the page and goes to a board of size 5; with `snaps` (of TO_BOARD_SNAPS), the
        title, the size prompt and the board are each checked against the headless picture."""
        self.load(query)
        for what, name, label, keys in (("the title", "title", "title", ("x",)),
                                        ("the size prompt", "prompt", "size prompt",
                                         ("5", Keys.ENTER)),
                                        ("the board", "board", "board", ())):
            self.idle(what)
            if snaps is not None:
                self.assert_picture(snaps[name], label)
            if keys:
                self.keys(*keys)

    def game_link(self, script):
        """The page's address carrying `script` as Share link writes it, packed here by zlib."""
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)  # raw deflate
        data = packer.compress(script.encode()) + packer.flush()
        return (self.server.url + "index.html#w1." +
                base64.urlsafe_b64encode(data).decode().rstrip("="))

    def assert_link_plays(self, script, what):
        """Opens a link carrying `script` in a page that runs a game: the script is watched to
        its end, on the headless machine's last picture."""
        snaps = headless_snaps(script, self.work)
        self.load()
        self.idle("the title")
        self.browser.get(self.game_link(script))
        self.until("ended", "the end of %s" % what)
        self.assert_picture(snaps["final"], what)
        self.assertEqual(self.browser.execute_script("return document.title"),
                         "valounari replay (ended)")

    def assert_title_sleeps(self, watched=False):
        """The title's delays are many and short (3501 in its last 0.7 s): the page sleeps
        through them, waking the program no more often than the display shows a frame, from
        the first circle to the title's key wait (`watched`: a script of just the title, whose
        replay ends there). Returns the frames of that span."""
        if watched:
            self.browser.get("about:blank")  # the link's page loaded afresh, its first circle
            self.browser.get(self.game_link("idle\n"))
        else:
            self.load()
        self.until("firstCircleAt", "the first circle")
        if watched:
            self.until("ended", "the end of the watched title")
        else:
            self.idle("the title's key wait")
        woken, title_ms = self.browser.execute_script(
            "return [valounariPage.test.wakeUps(),"
            " performance.now() - valounariPage.test.firstCircleAt()]")
        frames = title_ms * FRAMES_PER_SECOND / 1000
        self.assertGreater(woken, 0)
        self.assertLessEqual(woken, frames, "woken %d times in a title of %.0f ms" %
                             (woken, title_ms))
        return frames

    def rect(self, element_id):
        return self.browser.execute_script(
            "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [r.left, r.top, r.right, r.bottom]", element_id)


class WebPageTest(PageHelpers, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(SITE)
        cls.browser = start_browser()
        cls.work = tempfile.mkdtemp(prefix="valounari-web-")

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.close()

    def setUp(self):
        self.server.wasm_held = False
        self.server.wasm_released.set()
        self.server.missing = set()
        self.server.cacheable = False

    # --- the page ---
    @contextlib.contextmanager
    def injected(self, script):
        """Runs `script` in every page loaded meanwhile, before the page's own."""
        if script is None:
            yield
            return
        added = self.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                             {"source": script})
        try:
            yield
        finally:
            self.browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                         {"identifier": added["identifier"]})

    def load(self, query=""):
        self.browser.get(self.server.url + "index.html" + query)
        self.browser.get_log("browser")  # what an earlier page left

    def assert_no_page_errors(self):
        errors = [entry["message"] for entry in self.browser.get_log("browser")
                  if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    # --- the tests ---
    def test_won_game_shows_the_headless_pictures(self):
        snaps = headless_snaps(
            TO_BOARD_SNAPS + "type %s\nidle\nsnap before_win.png\ntype 6\n" % WIN_MOVES, self.work)
        # The browser's own output timestamp, and one as WebKit's: its performanceTime at twice
        # the rate of performance.now(), which stood the clock still.
        for name, timestamp, sources, stamp in (
                ("the browser's timestamp", None, ("context", "stamp"), ("untried", "trusted")),
                ("a timestamp at twice the rate", DOUBLE_RATE_TIMESTAMP, ("context",), ("bad",))):
            with self.subTest(name), self.injected(timestamp):
                self.start_board(snaps=snaps)
                self.play_moves(WIN_MOVES, self.keys)
                self.idle("the last move")
                self.assert_picture(snaps["before_win"], "board before the winning move")
                self.keys("6")
                self.until("ended", "the end of the game")
                self.assert_picture(snaps["final"], "outcome")
                self.assertEqual(self.hook("status"), 0)
                self.assertEqual(self.hook("consoleText"), "")
                # The first key let sound start: machine time came from the audio clock, and
                # the clicks and the outcome tone were scheduled on it.
                self.assertIn(self.hook("clockSource"), sources)
                self.assertIn(self.hook("stampState"), stamp)
                self.assertGreater(self.hook("buffersPlayed"), 0)
                self.assert_page_stayed(focus="again")
                self.assert_no_page_errors()

    def test_break_shows_rupture_and_the_key_prompt_in_the_console_panel(self):
        snaps = headless_snaps("idle\ntype x\nidle\ntype 5\\r\nidle\nkey Ctrl+Break\nidle\n"
                               "snap prompt.png\ntype x\n", self.work)
        for name, modifiers, key in (("Ctrl+Pause", [Keys.CONTROL], Keys.PAUSE),
                                     ("Ctrl+Alt+B", [Keys.CONTROL, Keys.ALT], "b")):
            with self.subTest(name):
                self.start_board()
                self.chord(modifiers, key)
                self.idle("the key prompt")
                self.assertEqual(self.hook("consoleText"),
                                 "*Rupture*\nAppuyez sur une touche pour retourner au syst\u00e8me")
                self.assert_picture(snaps["prompt"], "key prompt")
                self.assertFalse(self.hook("ended"))
                self.keys("x")
                self.until("ended", "the end after the key prompt")
                self.assert_picture(snaps["final"], "the end after a break")
                self.assert_no_page_errors()

    def test_the_title_sleeps_between_its_delays(self):
        for name, watched in (("a game", False), ("a script watched", True)):
            with self.subTest(name), self.injected(COUNT_TIMERS):
                frames = self.assert_title_sleeps(watched)
                timers = self.browser.execute_script("return window.timersSet")
                self.assertLessEqual(timers, frames, "%d timers set in the title" % timers)
                self.assert_no_page_errors()

    def test_a_key_in_the_titles_delays_acts_at_their_end(self):
        # The page keeps its keys back while the program sleeps through a run of delays: they
        # must still reach it, as a key that ends the title and as the break.
        snaps = headless_snaps("idle\ntype x\nidle\nsnap prompt.png\n", self.work)
        self.browser.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "deny"})
        for name, modifiers, key, console in (
                ("a key", [], "x", ""),
                ("Ctrl+Pause", [Keys.CONTROL], Keys.PAUSE,
                 "*Rupture*\nAppuyez sur une touche pour retourner au syst\u00e8me")):
            with self.subTest(name):
                self.load()
                self.until("keysHeld", "the program sleeping through its keys")
                self.chord(modifiers, key)
                self.idle("the key wait after the title")
                self.assertEqual(self.hook("consoleText"), console)
                if not console:
                    self.assert_picture(snaps["prompt"], "the size prompt")
                    picture, _ = self.replayed(self.save_game())
                    self.assert_picture(picture, "the saved game replayed headless")
                self.assert_no_page_errors()

    def test_answer_typed_with_a_character_outside_ascii(self):
        snaps = headless_snaps("idle\ntype x\nidle\ntype \\x82\nidle\nsnap typed.png\ntype \\r\n"
                               "idle\nsnap refused.png\n", self.work)
        self.load()
        self.idle("the title")
        self.keys("x")
        self.idle("the size prompt")
        self.keys("\u00e9")
        self.idle("the typed answer")
        self.assert_picture(snaps["typed"], "é typed into the size prompt")
        self.keys(Keys.ENTER)
        self.idle("the refused answer")
        self.assert_picture(snaps["refused"], "the answer refused")
        self.assert_no_page_errors()

    def test_pause_holds_the_game_until_a_key_which_is_swallowed(self):
        snaps = headless_snaps("idle\ntype x\nidle\ntype 5\\r\nidle\nsnap board.png\n"
                               "key Ctrl+NumLock\nidle\nkey 6\nidle\nsnap released.png\n"
                               "key 6\nidle\nsnap moved.png\n", self.work)
        self.assertEqual(snaps["released"], snaps["board"])  # the releasing key is swallowed
        self.assertNotEqual(snaps["released"], snaps["moved"])
        self.start_board()
        self.assertEqual(self.browser.title, "valounari")
        self.keys(Keys.PAUSE)
        self.idle("the held program")
        self.assertEqual(self.browser.title, "valounari (held)")
        self.keys("6")  # releases the program and is swallowed
        self.idle("the board after the release")
        self.assertEqual(self.browser.title, "valounari")
        self.assert_picture(snaps["released"], "board after the releasing key")
        self.keys("6")
        self.idle("the move")
        self.assert_picture(snaps["moved"], "the move after the release")
        self.assert_no_page_errors()

    def test_printer_copy_in_its_panel(self):
        # Ctrl+Alt+R stands for Ctrl+PrtSc: it switches the copy on and, as a key in the
        # queue, ends the title's wait.
        printer = os.path.join(self.work, "printer.txt")
        subprocess.run([NATIVE, "--headless", "--keys", "-", "--printer", printer],
                       input=b"idle\nkey Ctrl+PrtSc\nidle\ntype 5\\r\nidle\n", check=True,
                       stdout=subprocess.DEVNULL)
        with open(printer, encoding="utf-8") as f:
            expected = f.read().replace("\r", "")
        self.assertIn("Zadej obtiznost", expected)
        self.load()
        self.assertFalse(self.browser.find_element(By.ID, "printer").is_displayed())
        self.idle("the title")
        self.chord([Keys.CONTROL, Keys.ALT], "r")
        self.idle("the size prompt")
        self.keys("5", Keys.ENTER)
        self.idle("the board")
        self.assertTrue(self.browser.find_element(By.ID, "printer").is_displayed())
        self.assertEqual(self.browser.title, "valounari (printer copy on)")
        self.assertEqual(self.hook("printerText"), expected)
        self.assertEqual(self.hook("consoleText"), "")
        self.assert_no_page_errors()

    def test_won_game_on_the_on_screen_pad(self):
        snaps = headless_snaps("idle\ntype x\nidle\ntype 5\\r\nidle\ntype %s6\n" % WIN_MOVES,
                               self.work)
        self.load("?pad")
        pad = {b.get_attribute("data-code"): b for b in
               self.browser.find_elements(By.CSS_SELECTOR, "#pad .arrows button, #pad .digits "
                                          "button, #pad .anykey")}
        arrows = {b.get_attribute("data-key"): b for b in
                  self.browser.find_elements(By.CSS_SELECTOR, "#pad .arrows button:not(.anykey)")}
        self.assertEqual(sorted(arrows), ["4", "5", "6", "8"])
        self.idle("the title")
        pad["Space"].click()
        self.idle("the size prompt")
        pad["Digit5"].click()
        pad["Enter"].click()
        self.play_moves(WIN_MOVES + "6", lambda move: arrows[move].click())
        self.until("ended", "the end of the game")
        self.assert_picture(snaps["final"], "outcome of the game on the pad")
        self.assertEqual(self.hook("status"), 0)
        self.assert_no_page_errors()

    def test_keys_pressed_before_the_module_has_loaded(self):
        snaps = headless_snaps("idle\nsnap title.png\ntype x\nidle\nsnap prompt.png\n", self.work)
        self.server.wasm_held = True
        self.server.wasm_released.clear()
        self.load()
        self.assertFalse(self.hook("running"))
        self.keys(Keys.BACKSPACE, Keys.SPACE, Keys.ARROW_DOWN, Keys.PAGE_DOWN, Keys.F5, "8",
                  Keys.ENTER)
        self.chord([Keys.CONTROL], Keys.PAUSE)
        self.assertFalse(self.hook("running"))
        self.server.wasm_released.set()
        self.idle("the title")
        self.assert_picture(snaps["title"], "title after early keys")
        self.keys("x")
        self.idle("the size prompt")
        self.assert_picture(snaps["prompt"], "size prompt after early keys")
        self.assert_page_stayed()
        self.assert_no_page_errors()

    def test_sound_rests_in_silence_and_wakes_for_the_next_move(self):
        self.start_board()
        self.keys("8")
        self.idle("the first move")
        deadline = time.monotonic() + 5
        while self.hook("buffersPlayed") == 0 and time.monotonic() < deadline:
            time.sleep(0.02)
        played = self.hook("buffersPlayed")
        self.assertGreater(played, 0, "the click was not scheduled")
        self.assertEqual(self.hook("audioState"), "running")
        # A few seconds of silence: the AudioContext is suspended, time goes on from
        # performance.now() without a jump back.
        deadline = time.monotonic() + 10
        while self.hook("audioState") != "suspended" and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.hook("audioState"), "suspended")
        self.assertEqual(self.hook("clockSource"), "perf")
        self.keys("4")
        self.idle("the second move")
        deadline = time.monotonic() + 5
        while self.hook("buffersPlayed") == played and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertGreater(self.hook("buffersPlayed"), played, "the second click was lost")
        self.assertEqual(self.hook("audioState"), "running")
        self.assertIn(self.hook("clockSource"), ("context", "stamp"))
        self.assert_no_page_errors()

    def test_keys_reach_the_game_only_while_it_has_the_focus(self):
        snaps = headless_snaps("idle\nsnap title.png\ntype x\nidle\nsnap prompt.png\n",
                               self.work)
        self.load()
        self.idle("the title")
        self.browser.execute_script("document.activeElement.blur()")
        self.keys("x", Keys.ENTER)
        time.sleep(0.5)
        self.assertTrue(self.hook("idle"))
        self.assert_picture(snaps["title"], "title after keys the game did not have")
        self.browser.find_element(By.ID, "screen").click()  # the focus back
        self.assertEqual(self.browser.execute_script("return document.activeElement.id"), "game")
        self.keys("x")
        self.idle("the size prompt")
        self.assert_picture(snaps["prompt"], "size prompt")
        self.assert_no_page_errors()

    def test_play_again_starts_a_fresh_game(self):
        snaps = headless_snaps("idle\nsnap title.png\n", self.work)
        self.start_board()
        self.chord([Keys.CONTROL, Keys.ALT], "b")
        self.idle("the key prompt")
        self.keys("x")
        self.until("ended", "the end")
        notice = self.browser.find_element(By.ID, "notice")
        self.assertTrue(notice.is_displayed())
        self.browser.find_element(By.ID, "again").click()
        self.idle("the title of the new game")
        self.assertFalse(notice.is_displayed())
        self.assertEqual(self.hook("consoleText"), "")
        self.assert_picture(snaps["title"], "title of the new game")
        self.assert_no_page_errors()

    def test_the_notice_beside_the_board_says_how_the_game_ended(self):
        # The keypad's Enter (WebDriver's ENTER) then starts the next game.
        cases = (("won", WIN_MOVES + "6", "Vyhral jste!"),
                 ("lost", LOSS_MOVES, "Prohral jste."),
                 ("break", None, "*Rupture*"))
        snaps = headless_snaps("idle\nsnap title.png\n", self.work)
        for kind, moves, text in cases:
            with self.subTest(kind):
                self.start_board()
                if moves:
                    self.play_moves(moves, self.keys)
                else:
                    self.chord([Keys.CONTROL, Keys.ALT], "b")
                    self.idle("the key prompt")
                    self.keys("x")
                self.until("ended", "the end")
                self.assertEqual(self.hook("ending"), kind)
                notice = self.browser.find_element(By.ID, "notice")
                self.assertTrue(notice.is_displayed())
                self.assertIn(text, notice.text)
                self.browser.execute_async_script(  # the layout after the notice came
                    "requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
                # What shows of the board: the canvas within its stage (which scrolls).
                canvas, stage = self.rect("screen"), self.rect("stage")
                board = [max(canvas[0], stage[0]), max(canvas[1], stage[1]),
                         min(canvas[2], stage[2]), min(canvas[3], stage[3])]
                box = self.rect("notice")
                self.assertTrue(box[1] >= board[3] or box[3] <= board[1] or box[0] >= board[2]
                                or box[2] <= board[0], "the notice covers the board")
                self.keys(Keys.ENTER)
                self.idle("the title of the next game")
                self.assertFalse(notice.is_displayed())
                self.assert_picture(snaps["title"], "title of the next game")

    def test_coming_back_to_the_page_is_a_new_game(self):
        snaps = headless_snaps("idle\nsnap title.png\n", self.work)
        self.server.cacheable = True
        self.start_board()
        self.chord([Keys.CONTROL, Keys.ALT], "b")
        self.idle("the key prompt")
        self.keys("x")
        self.until("ended", "the end")
        self.browser.execute_script("window.sameDocument = true")
        self.browser.get(self.server.url + "valounari.css")
        self.browser.back()
        if not self.browser.execute_script("return window.sameDocument === true"):
            self.skipTest("the browser did not keep the page in its back/forward cache")
        self.idle("the title of a new game")
        self.assertFalse(self.browser.find_element(By.ID, "notice").is_displayed())
        self.assert_picture(snaps["title"], "title after coming back")

    def test_new_game_in_the_middle_of_one(self):
        snaps = headless_snaps("idle\nsnap title.png\n", self.work)
        self.start_board()
        self.keys("8")
        self.idle("the first move")
        self.browser.find_element(By.ID, "new-game").click()
        self.idle("the title of the new game")
        self.assert_picture(snaps["title"], "title of the new game")
        self.assertEqual(self.browser.execute_script("return document.activeElement.id"), "game")
        self.assert_no_page_errors()

    def test_faults_that_keep_the_game_from_running_say_what_to_do(self):
        # (what goes wrong, the file the server lacks, a script run before the page's, the
        # notice's button and a text of what to do)
        cases = (("missing", "valounari.wasm", None, "Reload", "Reload the page"),
                 ("missing", "valounari.js", None, "Reload", "Reload the page"),
                 ("wasm", None, "delete window.WebAssembly;", None, "WebAssembly"),
                 ("file", None, None, None, "http.server"))
        for kind, missing, script, action, advice in cases:
            with self.subTest(kind=kind, missing=missing), self.injected(script):
                self.server.missing = {missing} if missing else set()
                if kind == "file":
                    self.browser.get("file://" + os.path.join(SITE, "index.html"))
                else:
                    self.load()
                deadline = time.monotonic() + TIMEOUT
                while not self.hook("loadFault") and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertEqual(self.hook("loadFault"), kind)
                notice = self.browser.find_element(By.ID, "notice")
                self.assertNotIn("fault of its own", notice.text)
                self.assertIn(advice, notice.text)
                again = self.browser.find_element(By.ID, "again")
                if action:
                    self.assertEqual(again.text, action)
                else:
                    self.assertFalse(again.is_displayed())
                self.server.missing = set()

    def test_the_sound_button_says_what_sound_does_and_the_choice_is_kept(self):
        self.browser.get(self.server.url + "index.html")
        self.browser.execute_script("localStorage.clear()")
        self.load()
        mute = self.browser.find_element(By.ID, "mute")
        self.idle("the title")
        self.assertEqual(mute.get_attribute("data-sound"), "waiting")
        self.keys("x")
        self.idle("the size prompt")
        deadline = time.monotonic() + 5
        while mute.get_attribute("data-sound") != "on" and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(mute.text, "Sound on")
        mute.click()
        self.assertEqual(mute.text, "Sound off")
        self.load()
        mute = self.browser.find_element(By.ID, "mute")
        self.assertEqual(mute.text, "Sound off")
        self.assertEqual(mute.get_attribute("aria-pressed"), "false")
        mute.click()
        self.load()
        self.assertEqual(self.browser.find_element(By.ID, "mute").get_attribute("data-sound"),
                         "waiting")

    def test_phone_sizes_show_the_picture_large_and_crisp_and_the_pad_inside(self):
        # (CSS width, height, density, pad shown)
        cases = ((844, 390, 3, True), (390, 844, 3, True), (320, 568, 2, True),
                 (360, 740, 3, True), (1280, 800, 1, False), (768, 1024, 2, False))
        snaps = headless_snaps("idle\ntype x\nidle\ntype 5\\r\nidle\nsnap board.png\n", self.work)
        board = Image.frombytes("RGB", (640, 480), snaps["board"])
        self.load()
        viewport = self.browser.execute_script(
            "return document.querySelector('meta[name=viewport]').content")
        self.assertNotIn("user-scalable", viewport)  # pinch zoom stays the player's
        self.assertNotIn("maximum-scale", viewport)
        try:
            for width, height, ratio, with_pad in cases:
                with self.subTest(size="%dx%d@%d" % (width, height, ratio)):
                    self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                        "width": width, "height": height, "deviceScaleFactor": ratio,
                        "mobile": True})
                    self.start_board("?pad" if with_pad else "?nopad")
                    time.sleep(0.1)
                    left, top, right, bottom = self.rect("screen")
                    stage = self.rect("stage")
                    shown_w = round((right - left) * ratio)
                    shown_h = round((bottom - top) * ratio)
                    # Never under one screen pixel per game pixel; as large as fits, or a
                    # whole step of most of that.
                    largest = min((stage[2] - stage[0]) * ratio / 640,
                                  (stage[3] - stage[1]) * ratio / 480)
                    self.assertGreaterEqual(shown_w, 640)
                    self.assertGreaterEqual(shown_h, 480)
                    if largest >= 1:
                        self.assertGreaterEqual(shown_w, 0.8 * 640 * largest - 1)
                        self.assertLessEqual(shown_w, 640 * largest + 1)
                    # Crisp: the screen shows the canvas scaled nearest-neighbour.
                    shot = self.browser.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
                    with Image.open(io.BytesIO(base64.b64decode(shot["data"]))) as image:
                        x0, y0 = round(left * ratio), round(top * ratio)
                        shown = image.convert("RGB").crop((x0, y0, x0 + shown_w, y0 + shown_h))
                    expected = board.resize((shown_w, shown_h), Image.NEAREST)
                    self.assert_nearest(shown, expected, board)
                    # Touch targets, and the pad and the bar inside the screen.
                    for button in self.browser.find_elements(By.CSS_SELECTOR, "button"):
                        if button.is_displayed():
                            size = button.size
                            self.assertGreaterEqual(min(size["width"], size["height"]), 44,
                                                    button.text)
                    for element_id in ("pad", "controls") if with_pad else ("controls",):
                        box = self.rect(element_id)
                        self.assertGreaterEqual(box[0], 0, element_id)
                        self.assertLessEqual(box[2], width, element_id)
                        self.assertLessEqual(box[3], height, element_id)
        finally:
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def assert_nearest(self, shown, expected, source):
        """`shown` equals `expected` (the source scaled nearest-neighbour), but for pixels near
        a boundary between source pixels, where the browser may round the other way: those must
        be a source pixel within one screen pixel, never a blend."""
        if shown.tobytes() == expected.tobytes():
            return
        w, h = shown.size
        sx, sy = 640 / w, 480 / h
        got, want, src = shown.load(), expected.load(), source.load()
        wrong = 0
        for y in range(h):
            for x in range(w):
                if got[x, y] == want[x, y]:
                    continue
                near = {src[min(639, max(0, int((x + dx) * sx))), min(479, max(0, int((y + dy) * sy)))]
                        for dx in (-0.5, 0, 0.5, 1, 1.5) for dy in (-0.5, 0, 0.5, 1, 1.5)}
                if got[x, y] not in near:
                    wrong += 1
        self.assertEqual(wrong, 0, "pixels not from the canvas scaled nearest-neighbour")

    def test_a_second_visit_plays_offline(self):
        snaps = headless_snaps("idle\nsnap title.png\ntype x\nidle\nsnap prompt.png\n", self.work)
        self.load()
        self.idle("the title")
        self.browser.execute_async_script(
            "const done = arguments[0];"
            "navigator.serviceWorker.ready.then(() => done(true));")
        self.browser.execute_cdp_cmd("Network.enable", {})
        self.browser.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        try:
            self.load()
            self.idle("the title, offline")
            self.assert_picture(snaps["title"], "title offline")
            self.keys("x")
            self.idle("the size prompt, offline")
            self.assert_picture(snaps["prompt"], "size prompt offline")
            # Watching, with its own scripts, offline too.
            self.browser.get(self.game_link("idle\ntype x\nidle\n"))
            self.until("ended", "the end of a game link, offline")
            self.assert_picture(snaps["prompt"], "a game link's last picture offline")
        finally:
            self.browser.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def test_bar_buttons_are_reached_with_tab_and_keep_their_keys_from_the_game(self):
        snaps = headless_snaps("idle\nsnap title.png\n", self.work)
        self.load()
        self.idle("the title")
        self.assertEqual(self.browser.find_element(By.TAG_NAME, "h1").text, "valounari")
        self.assertEqual(self.browser.find_element(By.ID, "console").get_attribute("role"), "log")
        # From the heading (a click there starts the Tab order from it), as from the browser's
        # own bar.
        self.browser.find_element(By.TAG_NAME, "h1").click()
        self.keys(Keys.TAB)
        self.assertEqual(self.browser.execute_script("return document.activeElement.id"),
                         "new-game")
        self.keys(Keys.TAB, Keys.TAB)
        self.assertEqual(self.browser.execute_script("return document.activeElement.id"),
                         "pad-toggle")
        pad = self.browser.find_element(By.ID, "pad")
        shown = pad.is_displayed()
        self.keys(Keys.SPACE)
        self.assertNotEqual(pad.is_displayed(), shown)
        self.assertTrue(self.hook("idle"))
        self.assert_picture(snaps["title"], "title after keys for the bar")

    # --- the page's controls beside the keyboard ---
    def shot(self):
        """The latest screenshot's picture as RGB bytes, or None."""
        url = self.browser.execute_async_script(
            "valounariControls.test.lastShot().then(arguments[arguments.length - 1])")
        if url is None:
            return None
        with Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))) as image:
            self.assertEqual(image.size, (640, 480))
            return image.convert("RGB").tobytes()

    def until_shots(self, count, what):
        """Waits until the page has taken `count` screenshots (made or still being made)."""
        deadline = time.monotonic() + TIMEOUT
        while self.browser.execute_script("return valounariControls.test.shots()") < count:
            if time.monotonic() > deadline:
                self.fail("timed out waiting for the page: %s" % what)
            time.sleep(0.02)

    def test_screenshots_save_the_picture_and_ctrl_alt_s_never_reaches_the_game(self):
        snaps = headless_snaps("idle\nsnap title.png\ntype x\nidle\nsnap prompt.png\n", self.work)
        self.browser.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "deny"})
        self.load()
        self.idle("the title")
        self.assertIsNone(self.shot())
        self.chord([Keys.CONTROL, Keys.ALT], "s")
        self.until_shots(1, "Ctrl+Alt+S taken as a screenshot")
        self.assertEqual(self.shot(), snaps["title"], "the screenshot is not the title")
        self.assertTrue(self.hook("idle"))
        self.assert_picture(snaps["title"], "the title after Ctrl+Alt+S, which must not end it")
        self.keys("x")
        self.idle("the size prompt")
        self.browser.find_element(By.ID, "screenshot").click()
        self.until_shots(2, "the Screenshot button's screenshot")
        self.assertEqual(self.shot(), snaps["prompt"], "the button's screenshot")
        self.assert_page_stayed()
        self.assert_no_page_errors()

    def replayed(self, script):
        """Runs the native headless machine on a saved key script: (its final picture, status)."""
        path = os.path.join(self.work, "saved.keys")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        done = subprocess.run([NATIVE, "--headless", "--keys", path, "--screenshot", "saved.png"],
                              cwd=self.work, stdout=subprocess.DEVNULL)
        with Image.open(os.path.join(self.work, "saved.png")) as image:
            picture = image.convert("RGB").tobytes()
        os.remove(os.path.join(self.work, "saved.png"))
        return picture, done.returncode

    def save_game(self):
        self.browser.find_element(By.ID, "save-game").click()
        script = self.browser.execute_script("return valounariControls.test.lastSave()")
        self.assertIsNotNone(script, "Save game gave no key script")
        return script

    def test_save_game_replays_headless_to_the_same_pictures_and_ending(self):
        self.browser.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "deny"})
        self.load()
        self.idle("the title")
        # Time goes by between the keys, and Pause holds the game until a key it swallows: the
        # script must say when each key acted.
        time.sleep(0.3)
        self.keys("x")
        self.idle("the size prompt")
        self.keys("1", Keys.BACKSPACE, "5")
        time.sleep(0.2)
        self.keys(Keys.ENTER)
        self.idle("the board")
        half = len(WIN_MOVES) // 2
        self.play_moves(WIN_MOVES[:half], self.keys)
        self.chord([Keys.CONTROL, Keys.ALT], "p")
        time.sleep(0.2)
        self.keys("q")
        self.idle("the board after the pause")
        mid_game = self.save_game()
        self.assertTrue(mid_game.startswith("# "), mid_game[:80])
        self.assertIn("\nwait ", mid_game)
        picture, _ = self.replayed(mid_game)
        self.assert_picture(picture, "the board when it was saved, replayed headless")
        self.play_moves(WIN_MOVES[half:] + "6", self.keys)
        self.until("ended", "the end of the game")
        self.assertEqual(self.hook("status"), 0)
        final = self.save_game()
        self.assertTrue(final.startswith(mid_game.rsplit("wait ", 1)[0]), "the saved game changed")
        picture, status = self.replayed(final)
        self.assert_picture(picture, "the outcome, replayed headless")
        self.assertEqual(status, 0, "the replay ended otherwise")
        self.assert_page_stayed()
        self.assert_no_page_errors()

    def test_the_arrows_type_the_moves_when_chosen_and_the_choice_is_kept(self):
        arrows = {"8": Keys.UP, "4": Keys.LEFT, "5": Keys.DOWN, "6": Keys.RIGHT}
        snaps = headless_snaps("idle\ntype x\nidle\ntype 5\\r\nidle\nsnap board.png\n"
                               "type %s6\n" % WIN_MOVES, self.work)
        self.browser.get(self.server.url + "index.html")
        self.browser.execute_script("localStorage.clear()")
        self.load()
        toggle = self.browser.find_element(By.ID, "arrows")
        self.assertEqual(toggle.get_attribute("aria-pressed"), "false")
        self.assertIn("size prompt", toggle.get_attribute("title"))
        # Off, the board ignores them, as the old program did.
        self.start_board()
        self.keys(Keys.UP, Keys.LEFT)
        self.idle("the board after the arrows")
        self.assert_picture(snaps["board"], "the board after arrows that are off")
        toggle = self.browser.find_element(By.ID, "arrows")  # start_board loaded the page
        toggle.click()
        self.assertEqual(toggle.get_attribute("aria-pressed"), "true")
        self.load()
        self.assertTrue(self.browser.execute_script("return valounariControls.test.arrowsOn()"))
        self.idle("the title")
        self.keys("x")
        self.idle("the size prompt")
        self.keys(Keys.DOWN, Keys.ENTER)  # 5, at the prompt too
        self.idle("the board")
        self.assert_picture(snaps["board"], "the board of size 5 typed with Down")
        self.play_moves(WIN_MOVES + "6", lambda move: self.keys(arrows[move]))
        self.until("ended", "the end of the game")
        self.assert_picture(snaps["final"], "outcome of the game on the arrows")
        self.browser.execute_script("localStorage.clear()")
        self.assert_no_page_errors()

    FAKE_GAMEPAD = """
        window.fakePad = {index: 0, id: 'fake', mapping: 'standard', connected: true,
                          buttons: Array.from({length: 17}, () => ({pressed: false, value: 0})),
                          axes: [0, 0, 0, 0]};
        Object.defineProperty(navigator, 'getGamepads',
                              {value: () => [window.fakePad], configurable: true});
    """

    def test_a_gamepad_plays_the_game(self):
        snaps = headless_snaps("idle\ntype x\nidle\ntype 5\\r\nidle\ntype %s6\n" % WIN_MOVES,
                               self.work)
        buttons = {"8": 12, "4": 14, "5": 13, "6": 15}
        stick = {"8": (1, -0.9), "4": (0, -0.9), "5": (1, 0.9), "6": (0, 0.9)}

        def button(number):
            for pressed in ("true", "false"):
                self.browser.execute_script(
                    "fakePad.buttons[%d] = {pressed: %s, value: %s ? 1 : 0}"
                    % (number, pressed, pressed))
                time.sleep(0.1)  # a few frames: the page looks once a frame

        def push(axis, value):
            for v in (value, 0.3 * value, 0):  # 0.3: still inside, no second press
                self.browser.execute_script("fakePad.axes[%d] = %f" % (axis, v))
                time.sleep(0.1)

        with self.injected(self.FAKE_GAMEPAD):
            self.load()
            self.idle("the title")
            self.assertEqual(self.browser.execute_script(
                "return valounariControls.test.gamepads()"), 1)
            button(2)  # X: the any key
            self.idle("the size prompt")
            button(13)  # the d-pad's down types 5
            button(0)  # A: Enter
            half = len(WIN_MOVES) // 2
            self.play_moves(WIN_MOVES[:half], lambda move: button(buttons[move]))
            self.play_moves(WIN_MOVES[half:] + "6", lambda move: push(*stick[move]))
            self.until("ended", "the end of the game")
            self.assert_picture(snaps["final"], "outcome of the game on the gamepad")
            self.assertEqual(self.hook("status"), 0)
            self.assert_no_page_errors()

    # --- watching a key script, and links ---
    def watch_file(self, script, name="game.keys"):
        """Opens `script` (text or bytes) through the page's file input, as the chooser does."""
        path = os.path.join(self.work, name)
        with open(path, "wb") as f:
            f.write(script if isinstance(script, bytes) else script.encode())
        self.browser.find_element(By.ID, "open-file").send_keys(path)

    def link_for(self, script):
        """The page's address carrying `script`, as Share link makes it."""
        fragment = self.browser.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "valounariLink.encode(new TextEncoder().encode(arguments[0])).then(done)", script)
        return self.server.url + "index.html" + fragment

    def snap(self, name):
        url = self.hook_arg("snap", name)
        self.assertIsNotNone(url, "the page has no snap %s (it has %s)"
                             % (name, self.hook("snapNames")))
        with Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))) as image:
            return image.convert("RGB").tobytes()

    def hook_arg(self, name, argument):
        return self.browser.execute_script(
            "return valounariPage.test.%s(arguments[0])" % name, argument)

    def assert_replay(self, snaps, names, what):
        """Waits for the watched script's end; its snaps and the last picture must be the
        headless machine's."""
        self.until("ended", "the end of %s" % what)
        for name in names:
            actual, expected = self.snap(name + ".png"), snaps[name]
            if actual != expected:
                differing = sum(1 for i in range(0, len(actual), 3)
                                if actual[i:i + 3] != expected[i:i + 3])
                self.fail("%s, %s: %d pixels differ from the headless machine's"
                          % (what, name, differing))
        self.assert_picture(snaps["final"], "%s: the last picture" % what)
        self.assertIn("The replay has ended", self.browser.find_element(By.ID, "notice").text)

    WATCHED = TO_BOARD_SNAPS + "type %s\nidle\nsnap moves.png\ntype %s\nidle\nsnap before_win.png\n" \
        "type 6\n" % (WIN_MOVES[:4], WIN_MOVES[4:])
    WATCHED_SNAPS = ("title", "prompt", "board", "moves", "before_win")

    def test_a_script_opened_plays_in_real_time_to_the_headless_pictures_and_keys_stay_out(self):
        snaps = headless_snaps(self.WATCHED, self.work)
        self.load()
        self.idle("the title of a game")
        self.watch_file(self.WATCHED)
        deadline = time.monotonic() + TIMEOUT
        while self.browser.title != "valounari replay" and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(self.browser.title, "valounari replay")
        self.assertIn("Watching \u201cgame.keys\u201d", self.browser.find_element(By.ID, "status").text)
        # The player's keys, pad and gamepad do not reach the game: the pictures stay the script's.
        self.keys("x", "9", Keys.ENTER, "4")
        self.browser.execute_script("valounariPage.standIn('Digit5', '5', true);"
                                    "valounariPage.standIn('Digit5', '5', false)")
        started = time.monotonic()
        self.assert_replay(snaps, self.WATCHED_SNAPS, "the script opened")
        # Real time: the script's waits and the game's own pace, about 5 s.
        self.assertGreater(time.monotonic() - started, 3.0)
        self.assertEqual(self.hook("ending"), "won")
        # Save game gives the script watched, not the player's keys (none).
        self.browser.find_element(By.ID, "save-game").click()
        self.assertEqual(self.browser.execute_script("return valounariControls.test.lastSave()"),
                         self.WATCHED)
        # The last picture stays until the player chooses: a key other than Enter changes nothing.
        self.keys("8")
        time.sleep(0.2)
        self.assert_picture(snaps["final"], "the last picture after a key")
        self.assertEqual(self.browser.find_element(By.ID, "again").text, "Play a game")
        self.keys(Keys.ENTER)
        self.idle("the title of a game played")
        self.assertEqual(self.browser.title, "valounari")
        self.assert_no_page_errors()

    def test_hold_resume_and_speed(self):
        snaps = headless_snaps(self.WATCHED, self.work)
        self.load()
        self.watch_file(self.WATCHED)
        self.until("replayTime", "the replay to start")
        deadline = time.monotonic() + TIMEOUT
        while self.hook("replayTime") < 1800 and time.monotonic() < deadline:
            time.sleep(0.02)
        # Space holds: machine time and the picture stand still, and the title says so.
        self.keys(Keys.SPACE)
        held_at = self.hook("replayTime")
        picture = self.canvas()
        time.sleep(0.8)
        self.assertEqual(self.hook("replayTime"), held_at)
        self.assertEqual(self.canvas(), picture, "a held replay moved")
        self.assertEqual(self.browser.title, "valounari replay (replay held: Space resumes)")
        hold = self.browser.find_element(By.ID, "replay-hold")
        self.assertEqual(hold.text, "Resume")
        # The bar's button resumes; sixteen times as fast it ends on the same pictures.
        hold.click()
        self.assertEqual(self.browser.title, "valounari replay")
        # The pad's key holds and resumes as Space does; it reaches no game.
        self.browser.find_element(By.ID, "pad-toggle").click()
        any_key = self.browser.find_element(By.CSS_SELECTOR, "#pad .anykey")
        any_key.click()
        self.assertEqual(hold.text, "Resume", "the pad's key did not hold the replay")
        any_key.click()
        self.assertEqual(hold.text, "Hold", "the pad's key did not resume the replay")
        Select(self.browser.find_element(By.ID, "replay-speed")).select_by_value("16")
        started = time.monotonic()
        self.assert_replay(snaps, self.WATCHED_SNAPS, "the replay held, resumed and sped up")
        self.assertLess(time.monotonic() - started, 2.5, "sixteen times as fast took long")
        self.assert_no_page_errors()

    def test_a_link_plays_the_game_it_carries_and_share_link_makes_one(self):
        snaps = headless_snaps(self.WATCHED, self.work)
        self.load()
        self.browser.get(self.link_for(self.WATCHED))
        self.assert_replay(snaps, self.WATCHED_SNAPS, "the link")
        self.assertIn("#w1.", self.browser.current_url)
        # Share link from a game played to its board: the link plays it to the same board.
        board = headless_snaps(TO_BOARD_SNAPS + "type 84\nidle\nsnap board2.png\n", self.work)
        self.start_board()
        self.keys("8", "4")
        self.idle("the board after two moves")
        self.assert_picture(board["board2"], "the board played")
        self.browser.find_element(By.ID, "share").click()
        self.until_script("return valounariWatch.test.lastLink()", "the link to be made")
        link = self.browser.execute_script("return valounariWatch.test.lastLink()")
        shown = self.browser.find_element(By.ID, "share-link")
        self.assertTrue(shown.is_displayed())
        self.assertEqual(shown.get_attribute("value"), link)
        self.assertEqual(self.browser.current_url, link, "the address is the link")
        self.load()  # elsewhere first: the same address again would not load anew
        self.browser.get(link)
        self.until("ended", "the end of the shared game")
        self.assert_picture(board["board2"], "the shared game's last picture")
        # A game played after it is no longer the link's.
        self.keys(Keys.ENTER)
        self.idle("a new game's title")
        self.assertNotIn("#", self.browser.current_url)
        self.assert_no_page_errors()

    def test_a_window_recording_played_from_a_link_shows_the_headless_pictures(self):
        recording = os.path.join(self.work, "window.keys")
        made = subprocess.run(["bash", os.path.join(os.path.dirname(__file__),
                                                    "window_recording.sh"), NATIVE, recording],
                              capture_output=True, text=True, timeout=120)
        if made.returncode == 77:
            self.skipTest("no window recording here: " + made.stdout.strip())
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        with open(recording) as f:
            script = f.read()
        self.assertIn("\nredirected\n", script)
        snaps = headless_snaps(script, self.work)
        self.load()
        self.browser.get(self.link_for(script))
        self.until("ended", "the end of the window's game")
        self.assert_picture(snaps["final"], "the window's game in the page")
        # Recorded with its output redirected: broken off without the key prompt.
        self.assertEqual(self.hook("ending"), "break")
        self.assertNotIn("Appuyez", self.hook("consoleText"))
        self.assert_no_page_errors()

    def until_script(self, script, what):
        deadline = time.monotonic() + TIMEOUT
        while not self.browser.execute_script(script):
            if time.monotonic() > deadline:
                self.fail("timed out waiting for %s" % what)
            time.sleep(0.02)

    def test_bad_files_and_links_say_what_is_wrong_and_the_game_goes_on(self):
        large = (b"#" * 63 + b"\n") * 16385  # a line more than 1 MiB
        file_said = "The file \u201cbad.keys\u201d cannot be watched:"
        link_said = "This link\u2019s game cannot be played:"
        # (how it comes, what it carries, what the page must say first, and then)
        cases = (
            ("file", b"", file_said, "It is empty."),
            ("file", b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", file_said,
             "It is not a key script: it holds binary data."),
            ("file", b"idle\ntype x\nkey Foo\n", file_said, "Line 3: unknown key 'Foo'."),
            ("file", b"This is a letter,\nnot a key script.\n", file_said, "Line 1: "),
            ("file", b"# nothing but a comment\n", file_said, "It holds nothing to play"),
            ("file", b"wait 90000000\n", file_said, "Line 1: wait needs a number of milliseconds"),
            ("file", large, file_said, "at most 1024 KiB"),
            ("link", "#w1.AAAA", link_said, "It is damaged (cut short or altered)"),
            ("link", "#w1.ab$c", link_said, "It is damaged (letters"),
            ("link", "#w7.abcd", link_said, "later version of the page (w7)"),
            ("link", "#w0.", link_said, "It carries no game."),
            ("link", "#w0." + base64.urlsafe_b64encode(b"key Nope\n").decode().rstrip("="),
             link_said, "Line 1: unknown key 'Nope'."),
            ("link", "#somebody-elses-fragment", "This address is no link to a game:",
             "is not one that the page makes"),
        )
        snaps = headless_snaps("idle\nsnap title.png\ntype x\nidle\nsnap prompt.png\n", self.work)
        for how, carried, heading, said in cases:
            with self.subTest(how=how, said=said):
                self.load()
                self.idle("the title")
                if how == "file":
                    self.watch_file(carried, "bad.keys")
                else:
                    self.browser.get(self.server.url + "index.html" + carried)
                note = self.browser.find_element(By.ID, "watch-note")
                deadline = time.monotonic() + TIMEOUT
                while not note.is_displayed() and time.monotonic() < deadline:
                    time.sleep(0.02)
                self.assertTrue(note.is_displayed(), "no message")
                self.assertEqual(self.browser.find_element(By.ID, "watch-note-text").text, heading)
                self.assertIn(said, note.text)
                # The page goes on: a game to play, with its own pictures.
                self.idle("the title after the message")
                self.assertEqual(self.browser.title, "valounari")
                self.assert_picture(snaps["title"], "the title after the message")
                self.keys("x")
                self.idle("the size prompt after the message")
                self.assert_picture(snaps["prompt"], "the size prompt after the message")
                self.browser.find_element(By.ID, "watch-note-close").click()
                self.assertFalse(note.is_displayed())
                self.assert_no_page_errors()

    def test_a_file_dropped_on_the_page_is_watched(self):
        script = TO_BOARD_SNAPS + "type 84\nidle\nsnap moves.png\n"
        snaps = headless_snaps(script, self.work)
        self.load()
        self.idle("the title")
        self.browser.execute_script("""
            const data = new DataTransfer();
            data.items.add(new File([arguments[0]], 'dropped.keys', {type: 'text/plain'}));
            const over = new DragEvent('dragover', {dataTransfer: data, bubbles: true,
                                                    cancelable: true});
            document.getElementById('screen').dispatchEvent(over);
            window.dropTaken = !document.getElementById('screen').dispatchEvent(
                new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
        """, script)
        self.assertTrue(self.browser.execute_script("return window.dropTaken"),
                        "the page left the drop to the browser")
        self.assertEqual(self.browser.title, "valounari replay")
        self.assert_replay(snaps, ("title", "prompt", "board", "moves"), "the file dropped")
        self.assert_no_page_errors()


def main(missing=None):
    """Runs the tests of the calling script on the site and native program its arguments name;
    `missing`, when given, says what the browser needs that this host lacks (None: nothing), and
    the tests are then skipped (status 77)."""
    global SITE, NATIVE
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True, help="the folder `make web` filled")
    parser.add_argument("--native", required=True, help="the native valounari, for --headless")
    args, rest = parser.parse_known_args()
    lacking = missing() if missing else None
    if lacking:
        print("%s: skipped, %s" % (os.path.basename(sys.argv[0]), lacking), file=sys.stderr)
        sys.exit(77)
    SITE = os.path.abspath(args.site)
    NATIVE = os.path.abspath(args.native)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
