#!/usr/bin/python3
"""The web page in Firefox ESR, headless, driven through Firefox's own remote protocol
(Marionette: length-prefixed JSON over TCP, no separate driver), playing a whole game with
sound on (heard where the host has an audio output).

    /usr/bin/python3 tests/web/firefox_test.py --site build-web --native build/valounari

Exits 77 when this host has no Firefox.
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test  # noqa: E402  (its server, the headless snaps and the page's helpers)

FIREFOX = shutil.which("firefox-esr") or shutil.which("firefox")
PREFERENCES = {
    "marionette.port": 0,  # any free port, written to the profile's MarionetteActivePort
    "media.autoplay.default": 0,  # sound after the first key, as a player's
    "media.autoplay.block-webaudio": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "app.update.disabledForTesting": True,
}


class Marionette:
    """Just enough of the protocol for these tests, with the calls the page's helpers make."""

    def __init__(self, profile):
        self.profile = profile
        with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as f:
            for name, value in PREFERENCES.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self.process = subprocess.Popen(
            [FIREFOX, "--marionette", "--headless", "--no-remote", "--profile", profile],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "MarionetteActivePort")
        deadline = time.monotonic() + web_test.TIMEOUT
        while not os.path.exists(port_file):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("Firefox did not start its remote protocol")
            time.sleep(0.1)
        time.sleep(0.1)
        with open(port_file, encoding="utf-8") as f:
            port = int(f.read().strip())
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=web_test.TIMEOUT)
        self.buffer = b""
        self.next_id = 0
        self.receive()  # the greeting
        self.call("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {}}})

    def receive(self):
        while b":" not in self.buffer:
            self.buffer += self.socket.recv(65536)
        length, rest = self.buffer.split(b":", 1)
        while len(rest) < int(length):
            rest += self.socket.recv(65536)
        self.buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def call(self, command, parameters):
        self.next_id += 1
        data = json.dumps([0, self.next_id, command, parameters]).encode()
        self.socket.sendall(b"%d:%s" % (len(data), data))
        while True:
            reply = self.receive()
            if reply[0] == 1 and reply[1] == self.next_id:
                break
        if reply[2]:
            raise RuntimeError("%s: %s" % (command, reply[2]))
        return reply[3]

    def get(self, url):
        self.call("WebDriver:Navigate", {"url": url})

    # Marionette's scripts see the page's window but not its scripts' top-level names
    # (valounariPage): the script runs in the page as a script element, its result handed
    # back as JSON in an attribute.
    RUN_IN_PAGE = """
const root = document.documentElement, element = document.createElement('script');
element.textContent = "document.documentElement.setAttribute('data-test-result', " +
    "JSON.stringify([(function () {" + arguments[0] + "}).apply(null, " + arguments[1] + ")]))";
root.appendChild(element);
element.remove();
const result = root.getAttribute('data-test-result');
root.removeAttribute('data-test-result');
return result === null ? null : JSON.parse(result)[0];
"""

    def execute_script(self, script, *args):
        return self.call("WebDriver:ExecuteScript", {
            "script": self.RUN_IN_PAGE, "args": [script, json.dumps(list(args))]})["value"]

    def send_keys(self, *keys):
        actions = []
        for key in keys:
            for character in key:
                actions += [{"type": "keyDown", "value": character},
                            {"type": "keyUp", "value": character}]
        self.call("WebDriver:PerformActions",
                  {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})
        self.call("WebDriver:ReleaseActions", {})

    def quit(self):
        try:
            self.call("Marionette:Quit", {"flags": ["eForceQuit"]})
        except (OSError, RuntimeError):
            pass
        self.socket.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class FirefoxPageTest(web_test.PageHelpers, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="valounari-firefox-")
        cls.server = web_test.Server(web_test.SITE)
        profile = os.path.join(cls.work, "profile")
        os.mkdir(profile)
        cls.browser = Marionette(profile)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def load(self, query=""):
        self.browser.get(self.server.url + "index.html" + query)

    def keys(self, *keys):
        self.browser.send_keys(*keys)

    def test_won_game_with_sound_shows_the_headless_pictures(self):
        snaps = web_test.headless_snaps(
            web_test.TO_BOARD_SNAPS + "type %s\n" % (web_test.WIN_MOVES + "6"), self.work)
        self.start_board(snaps=snaps)
        self.play_moves(web_test.WIN_MOVES + "6", self.keys)
        self.until("ended", "the end of the game")
        self.assert_picture(snaps["final"], "outcome")
        self.assertEqual(self.hook("status"), 0)
        self.assertEqual(self.hook("ending"), "won")
        # Where Firefox has an audio output the game's time came from it; where it has none
        # (a headless host without a sound server), the page says that sound is blocked.
        sound = self.browser.execute_script("return document.getElementById('mute').dataset.sound")
        if sound == "on":
            self.assertIn(self.hook("clockSource"), ("context", "stamp"))
            self.assertGreater(self.hook("buffersPlayed"), 0)
        else:
            self.assertEqual(sound, "blocked")
            self.assertEqual(self.hook("clockSource"), "perf")
        print("Firefox's sound: %s" % sound, file=sys.stderr)

    def test_the_title_sleeps_between_its_delays(self):
        self.assert_title_sleeps()

    def test_a_game_link_plays_to_the_headless_picture(self):
        # Unpacked by this browser's DecompressionStream.
        self.assert_link_plays(web_test.TO_BOARD_SNAPS + "type 84\n", "a game link")


def main():
    web_test.main(lambda: None if FIREFOX else "no Firefox here")


if __name__ == "__main__":
    main()
