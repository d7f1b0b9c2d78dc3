#!/usr/bin/python3
"""The web page in WebKit (Safari's engine): WebKitGTK's MiniBrowser driven by WebKitWebDriver
under a virtual X server, playing a whole game with sound on.

    /usr/bin/python3 tests/web/webkit_test.py --site build-web --native build/valounari

Exits 77 when this host lacks WebKitWebDriver, the MiniBrowser or Xvfb.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test  # noqa: E402  (its server, the headless snaps and the page's helpers)
from selenium import webdriver  # noqa: E402

# Selenium's WebKitGTK driver still takes the older arguments, and warns about them.
warnings.filterwarnings("ignore", category=DeprecationWarning, module="selenium")

DRIVER = shutil.which("WebKitWebDriver")
BROWSERS = sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser"))


def virtual_display():
    """Starts Xvfb on a free display; returns (process, display name)."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number


class WebKitPageTest(web_test.PageHelpers, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb, display = virtual_display()
        os.environ["DISPLAY"] = display
        cls.server = web_test.Server(web_test.SITE)
        options = webdriver.WebKitGTKOptions()
        options.binary_location = BROWSERS[-1]
        options.add_argument("--automation")
        cls.browser = webdriver.WebKitGTK(executable_path=DRIVER, options=options)
        cls.work = tempfile.mkdtemp(prefix="valounari-webkit-")

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.close()
        cls.xvfb.terminate()
        cls.xvfb.wait()
        shutil.rmtree(cls.work, ignore_errors=True)

    def load(self, query=""):
        self.browser.get(self.server.url + "index.html" + query)

    def test_won_game_with_sound_shows_the_headless_pictures(self):
        snaps = web_test.headless_snaps(
            web_test.TO_BOARD_SNAPS + "type %s\n" % (web_test.WIN_MOVES + "6"), self.work)
        self.start_board(snaps=snaps)
        # Every move's click waits for its tone: with the clock standing still the game would
        # stop at the next move.
        self.play_moves(web_test.WIN_MOVES + "6", self.keys)
        self.until("ended", "the end of the game")
        self.assert_picture(snaps["final"], "outcome")
        self.assertEqual(self.hook("status"), 0)
        self.assertEqual(self.hook("ending"), "won")
        self.assertIn(self.hook("clockSource"), ("context", "stamp"), "sound never ran")
        self.assertGreater(self.hook("buffersPlayed"), 0)
        print("WebKit's output timestamp: %s" % self.hook("stampState"), file=sys.stderr)

    def test_the_title_sleeps_between_its_delays(self):
        self.assert_title_sleeps()

    def test_a_game_link_plays_to_the_headless_picture(self):
        # Unpacked by this browser's DecompressionStream.
        self.assert_link_plays(web_test.TO_BOARD_SNAPS + "type 84\n", "a game link")


def main():
    def missing():
        lacking = [name for name, found in (("WebKitWebDriver", DRIVER), ("MiniBrowser", BROWSERS),
                                            ("Xvfb", shutil.which("Xvfb"))) if not found]
        return "no %s here" % ", ".join(lacking) if lacking else None

    web_test.main(missing)


if __name__ == "__main__":
    main()
