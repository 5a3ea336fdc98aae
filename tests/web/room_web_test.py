#!/usr/bin/python3
"""Room matches with the browser build through a real quellor-server on
127.0.0.1, which serves the site (--web) and the rooms over WebSocket.

  room_web_test.py SITE QUELLOR QUELLOR-SERVER DATA-DIR

- browser against desktop: the page's title screen creates a room (O, then
  N) and shows its code; the desktop game (its own Xvfb) joins with --online
  CODE; player 2 (the desktop) fires until the round is won; both logs name
  the same step, winner, scores and state hash, and the F1 screenshots of
  both are the same but for the texts, which each draws with its own fonts.
  The desktop leaves; the page says that player 2 has left, and its match
  closes with the relayed path and a measured round trip.
  A page with ?watch=CODE then plays the match from its start to the same
  round line and picture (but for the score bar, which says who watches),
  and the players hear of it.
- two browsers: one creates a room on the title screen, the other opens the
  page with ?room= and a code of no room (refused in words), then with
  ?room=CODE; the same duel and checks, the screenshots the same
  but for the line saying which player each side plays; the joiner's
  browser then ends, and the creator says that player 2 has left.

Prints one line per check and "N passed, N failed" last; exits 1 on a
failure. Every wait is bounded and a failure says which step hung.
"""

import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

import websocket

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Timeout  # noqa: E402
from checks import Checks  # noqa: E402

START_LIMIT = 90
STEP_LIMIT = 30
DUEL_LIMIT = 90

ROUND_RE = re.compile(r"Round over after [0-9]+ steps: player [12] has won, scores [0-9]+:[0-9]+, "
                      r"state hash [0-9a-f]{16}!")
CODE_RE = re.compile(r"Room code: ([2-9A-HJ-NP-Z]{6})")
# Each side says which player it plays in these rows, under the round's winner.
OWN_PLAYER_ROWS = [(340, 390)]
# The rows of every text on the screen at a round's end (game/Layout.h): the
# round's lines and the score bar. The browser draws text with its own font
# rasteriser, the desktop with SDL_ttf: their letters differ in a few pixels,
# so a browser's picture is compared with a desktop's outside them (the
# scores are compared in the logs).
TEXT_ROWS = [(245, 335), (340, 390), (565, 600)]
RELAY_LINE = "Reached the other player through the match server's relay!"
RELAYED_CLOSING = "Path to the other player: relayed through the match server!"
FIGURES_RE = re.compile(r"Network match: [0-9]+ steps played on both sides, 0 malformed packets "
                        r"dropped\. Relayed\. Round trip ([0-9]+) ms, .*!")


def wait(condition, what, limit):
    deadline = time.monotonic() + limit
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout("waited %d s in vain for %s" % (limit, what))
        time.sleep(0.1)


def eventually(condition, limit):
    """Whether condition holds within limit seconds."""
    try:
        wait(condition, "", limit)
        return True
    except Timeout:
        return False


def read_bmp(path):
    """The picture of a 24- or 32-bit BMP file: (width, height, rows of RGB
    bytes, top row first), or None."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM" or len(data) < 54:
        return None
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits not in (24, 32) or width <= 0 or height == 0:
        return None
    step = bits // 8
    row = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        stored = abs(height) - 1 - y if height > 0 else y
        base = offset + stored * row
        line = bytearray()
        for x in range(width):
            blue, green, red = data[base + step * x: base + step * x + 3]
            line += bytes((red, green, blue))
        rows.append(bytes(line))
    return width, abs(height), rows


def differing_pixels(first, second, skipped):
    """Pixels that differ between two pictures outside the skipped ranges of
    rows; None when the sizes differ."""
    if first is None or second is None or first[:2] != second[:2]:
        return None
    width = first[0]
    count = 0
    for y, (a, b) in enumerate(zip(first[2], second[2])):
        if a == b or any(top <= y < bottom for top, bottom in skipped):
            continue
        count += sum(1 for x in range(width) if a[3 * x: 3 * x + 3] != b[3 * x: 3 * x + 3])
    return count


class Server:
    """quellor-server on a free port of its own choosing, serving the site."""

    def __init__(self, program, site, scratch):
        self.log = os.path.join(scratch, "server.log")
        with open(self.log, "w") as out:
            self.proc = subprocess.Popen([program, "--port", "0", "--web", site], stdout=out,
                                         stderr=subprocess.STDOUT, start_new_session=True)
        found = wait(lambda: self._ports(), "quellor-server to say its ports", STEP_LIMIT)
        self.udp, self.port = (int(port) for port in found)

    def _ports(self):
        """Its UDP port (the desktop's) and TCP port (the page's and its socket's)."""
        if self.proc.poll() is not None:
            raise RuntimeError("quellor-server ended: " + self.text())
        match = re.search(r"listening on UDP port ([0-9]+), TCP port ([0-9]+)", self.text())
        return match.groups() if match else None

    def text(self):
        with open(self.log) as f:
            return f.read()

    def url(self, query=""):
        return "http://127.0.0.1:%d/%s" % (self.port, query)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class DesktopGame:
    """The desktop game on an Xvfb of its own, in a scratch copy of data/,
    its keys sent with xdotool."""

    def __init__(self, program, data, scratch, arguments):
        self.folder = os.path.join(scratch, "desktop")
        shutil.copytree(data, self.folder)
        self.out = os.path.join(scratch, "desktop.log")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             "-noreset", "-ardelay", "60000"], pass_fds=(write,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        self.game = None
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number, SDL_VIDEODRIVER="x11",
                        SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")
        with open(self.out, "w") as out:
            self.game = subprocess.Popen([program, "--redraw-limit", "25"] + arguments,
                                         cwd=self.folder, env=self.env, stdout=out,
                                         stderr=subprocess.STDOUT, start_new_session=True)
        window = wait(self._window, "the desktop game's window", START_LIMIT)
        self.x("mousemove", "--window", window, "10", "10")
        self.x("windowfocus", "--sync", window, check=False)

    def x(self, *arguments, check=True):
        return subprocess.run(["xdotool"] + list(arguments), env=self.env, capture_output=True,
                              text=True, timeout=STEP_LIMIT, check=check).stdout

    def _window(self):
        if self.game.poll() is not None:
            raise RuntimeError("the desktop game ended: " + self.text()[-2000:])
        found = self.x("search", "--onlyvisible", "--name", "^Quellor", check=False).split()
        return found[0] if found else None

    def text(self):
        with open(self.out, errors="replace") as f:
            return f.read()

    def lines(self):
        return self.text().splitlines()

    def count(self, line):
        return self.lines().count(line)

    def matching(self, pattern):
        return [line for line in self.lines() if pattern.fullmatch(line)]

    def wait_for(self, line, times, limit=STEP_LIMIT):
        wait(lambda: self.count(line) >= times or self._ended(line),
             'the desktop\'s "%s" (%dx)' % (line, times), limit)

    def _ended(self, line):
        if self.game.poll() is not None and self.count(line) == 0:
            raise RuntimeError('the desktop game ended without "%s"' % line)
        return False

    def press_until(self, key, condition, what, hold=0.3):
        """Holds key until condition holds (at least hold seconds): one press
        however late the game's frames come."""
        self.x("keydown", key)
        try:
            time.sleep(hold)
            wait(condition, what, STEP_LIMIT)
        finally:
            if self.game.poll() is None:
                self.x("keyup", key, check=False)
        time.sleep(0.15)

    def press(self, key, hold=0.3, gap=0.3):
        self.x("keydown", key)
        time.sleep(hold)
        self.x("keyup", key)
        time.sleep(gap)

    def enter_game(self):
        self.wait_for("Resource manager initialized!", 1, START_LIMIT)
        self.press_until("Return", lambda: self.count("Shutting down resource manager...") >= 1,
                         "Enter to leave the desktop's title")
        self.wait_for("Resource manager initialized!", 2)

    def screenshot(self):
        before = set(os.listdir(self.folder))
        made = self.count("Screenshot made!")
        self.press_until("F1", lambda: self.count("Screenshot made!") > made, "the desktop's F1")
        new = [n for n in os.listdir(self.folder) if n not in before and n.endswith(".bmp")]
        if len(new) != 1:
            raise RuntimeError("not one new screenshot after F1 but %r" % new)
        return read_bmp(os.path.join(self.folder, new[0]))

    def wait_exit(self):
        try:
            return self.game.wait(STEP_LIMIT)
        except subprocess.TimeoutExpired:
            raise Timeout("the desktop game did not end")

    def close(self):
        for proc in (self.game, self.xvfb):
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()


class Page:
    """One browser with the game's page, and its downloads."""

    def __init__(self, scratch, name):
        self.downloads = os.path.join(scratch, name + "-downloads")
        os.mkdir(self.downloads)
        self.name = name
        self.browser = Browser(downloads=self.downloads)

    def open(self, url):
        """Loads the page at url (the last one's program ended), up to its title."""
        self.browser.navigate(url)
        self.browser.wait_until("location.href === %r" % url, "the %s at %s" % (self.name, url),
                                STEP_LIMIT)
        self.wait_for("Resource manager initialized!", 1, START_LIMIT)

    def lines(self):
        return self.browser.evaluate("window.quellorLog || []")

    def count(self, line):
        return self.lines().count(line)

    def wait_for(self, line, times, limit=STEP_LIMIT):
        self.browser.wait_until(
            "window.quellorLog && window.quellorLog.filter(l => l === %r).length >= %d"
            % (line, times), 'the %s\'s "%s" (%dx)' % (self.name, line, times), limit)

    def matching(self, pattern):
        return [line for line in self.lines() if pattern.fullmatch(line)]

    def press_until(self, key, condition, what, hold=0.3):
        self.browser.key(key, True)
        try:
            time.sleep(hold)
            wait(condition, what, STEP_LIMIT)
        finally:
            self.browser.key(key, False)
        time.sleep(0.15)

    def enter_game(self):
        self.press_until("Enter", lambda: self.count("Shutting down resource manager...") >= 1,
                         "Enter to leave the %s's title" % self.name)
        self.wait_for("Resource manager initialized!", 2)

    def create_room(self):
        """O and N on the title screen; the room's code."""
        self.press_until("KeyO", lambda: True, "O")
        self.press_until("KeyN", lambda: self.count("Shutting down resource manager...") >= 1,
                         "N to create a room on the %s" % self.name)
        found = wait(lambda: self.matching(CODE_RE), "the %s's room code" % self.name,
                     STEP_LIMIT)
        return CODE_RE.fullmatch(found[0]).group(1)

    def screenshot(self):
        browser = self.browser
        self.press_until("F1", lambda: True, "F1")
        began = browser.wait_for_event("Browser.downloadWillBegin", "F1's download", STEP_LIMIT)
        deadline = time.monotonic() + STEP_LIMIT
        while True:
            progress = browser.wait_for_event("Browser.downloadProgress", "the download's end",
                                              STEP_LIMIT)
            if progress["state"] == "completed":
                break
            if progress["state"] != "inProgress" or time.monotonic() > deadline:
                raise RuntimeError("the download of %s: %s" % (began["suggestedFilename"],
                                                               progress["state"]))
        return read_bmp(os.path.join(self.downloads, began["suggestedFilename"]))

    def exit_status(self):
        return self.browser.wait_until(
            "window.quellorExitStatus === undefined ? null : {s: window.quellorExitStatus}",
            "the %s's program to end" % self.name, STEP_LIMIT)["s"]

    def close(self):
        self.browser.close()


def same_round(checks, what, creator, joiner, skipped):
    """The creator's and the joiner's round lines and screenshots (but for
    the skipped rows) agree."""
    first = creator.matching(ROUND_RE)
    second = wait(lambda: joiner.matching(ROUND_RE), "the joiner's round line", STEP_LIMIT)
    checks.check(first[:1] == second[:1] and "player 2 has won, scores 0:300," in first[0],
                 what + ": the same round on both (step, winner, scores, state hash)",
                 "%r / %r" % (first, second))
    differ = differing_pixels(creator.screenshot(), joiner.screenshot(), skipped)
    checks.check(differ == 0, what + ": identical F1 screenshots of the round's end",
                 "%s pixels differ" % differ)


def duel(creator, joiner, fire):
    """Player 2 fires until the creator's log has the round's line."""
    deadline = time.monotonic() + DUEL_LIMIT
    while not creator.matching(ROUND_RE):
        if time.monotonic() > deadline:
            raise Timeout("round not won within %d s of shooting" % DUEL_LIMIT)
        fire()


def browser_against_desktop(site, program, server_program, data, scratch, checks):
    server = Server(server_program, site, scratch)
    page = desktop = watcher = None
    try:
        page = Page(scratch, "page")
        page.open(server.url())
        code = page.create_room()
        at = "127.0.0.1:%d" % server.udp
        checks.check(page.count("Creating a room on the match server at 127.0.0.1:%d!"
                                % server.port) == 1,
                     "O and N on the page's title create a room on the server that served it",
                     "room %s, log %r" % (code, page.lines()[-5:]))
        notice = page.browser.evaluate("document.getElementById('notice').textContent")
        checks.check("/?room=%s " % code in notice and "/?watch=%s)" % code in notice,
                     "the page shows the links that join and watch", repr(notice))

        desktop = DesktopGame(program, data, scratch, ["--online", code, "--server", at])
        desktop.enter_game()
        page.wait_for("Player 2 has joined: the match begins!", 1)
        desktop.wait_for("Joined as player 2: the match begins!", 1)
        checks.check(page.count(RELAY_LINE) == 1 and desktop.count(RELAY_LINE) == 1,
                     "the desktop joins by code; both are relayed by the server")

        duel(page, desktop, lambda: desktop.press("Control_L"))
        same_round(checks, "browser against desktop", page, desktop, TEXT_ROWS)

        # A page opened with ?watch=CODE once the round is over plays the
        # match's steps from its start to the same round's end.
        watcher = Page(scratch, "watcher")
        watcher.open(server.url("?watch=" + code))
        watcher.enter_game()
        watched = wait(lambda: watcher.matching(ROUND_RE), "the watcher's round line", DUEL_LIMIT)
        checks.check(watched[:1] == page.matching(ROUND_RE)[:1] and
                     eventually(lambda: page.count("Watchers: 1") >= 1, STEP_LIMIT),
                     "?watch=CODE plays the match to the same round; the players hear of it",
                     "%r / %r" % (watched, page.matching(ROUND_RE)))
        # The score bar says who watches and who is watched.
        differ = differing_pixels(page.screenshot(), watcher.screenshot(),
                                  OWN_PLAYER_ROWS + [(565, 600)])
        checks.check(differ == 0, "the watching page's screen is the players'",
                     "%s pixels differ" % differ)

        desktop.press_until("Escape", lambda: desktop.game.poll() is not None,
                            "Escape to end the desktop game")
        page.wait_for("Player 2 has left the game.", 1)
        page.press_until("Enter", lambda: page.browser.evaluate(
            "window.quellorExitStatus !== undefined"), "Enter to end the page's program")
        lines = page.lines()
        figures = [FIGURES_RE.fullmatch(line) for line in lines]
        figures = [m for m in figures if m]
        checks.check(desktop.wait_exit() == 0 and page.exit_status() == 0 and
                     RELAYED_CLOSING in lines and figures and int(figures[0].group(1)) > 0,
                     "the desktop leaves, the page says so and closes its match with the "
                     "relayed path and a round trip", "%r" % lines[-4:])
    finally:
        for part in (page, desktop, watcher, server):
            if part is not None:
                part.close()


def two_browsers(site, server_program, scratch, checks):
    server = Server(server_program, site, scratch)
    creator = joiner = None
    try:
        creator = Page(scratch, "creator")
        creator.open(server.url())
        code = creator.create_room()
        joiner = Page(scratch, "joiner")
        # A code of no room first: the server's refusal reaches the page.
        wrong = code[:-1] + ("2" if code[-1] != "2" else "3")
        joiner.open(server.url("?room=" + wrong))
        joiner.enter_game()
        refusal = ("There is no room %s on the match server: check the code with the other "
                   "player." % wrong)
        checks.check(eventually(lambda: joiner.count(refusal) == 1, STEP_LIMIT),
                     "?room= with a code of no room says so", "%r" % joiner.lines()[-3:])
        joiner.press_until("Enter", lambda: joiner.browser.evaluate(
            "window.quellorExitStatus !== undefined"), "Enter to end the joiner's program")
        joiner.open(server.url("?room=" + code.lower()))
        joiner.enter_game()
        creator.wait_for("Player 2 has joined: the match begins!", 1)
        joiner.wait_for("Joined as player 2: the match begins!", 1)
        checks.check(joiner.count("Joining the room %s on the match server at 127.0.0.1:%d!"
                                  % (code, server.port)) == 1,
                     "?room=CODE joins that room from the page's own server")
        duel(creator, joiner, lambda: joiner.browser.press("ControlLeft", hold=0.3, gap=0.3))
        same_round(checks, "two browsers", creator, joiner, OWN_PLAYER_ROWS)
        # The joiner's browser goes away: its socket closes.
        joiner.close()
        joiner = None
        left = eventually(lambda: creator.count("Player 2 has left the game.") == 1, STEP_LIMIT)
        checks.check(left, "a browser that goes away ends the match as a player leaving",
                     "%r" % creator.lines()[-3:])
    finally:
        for part in (creator, joiner, server):
            if part is not None:
                part.close()


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    sys.stdout.reconfigure(line_buffering=True)
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    site, program, server_program, data = (os.path.abspath(a) for a in sys.argv[1:])
    checks = Checks()
    scratch = tempfile.mkdtemp(prefix="quellor-room-web-test-")
    try:
        for name, folder, run in [
                ("browser against desktop", "a", lambda folder: browser_against_desktop(
                    site, program, server_program, data, folder, checks)),
                ("two browsers", "b", lambda folder: two_browsers(
                    site, server_program, folder, checks))]:
            folder = os.path.join(scratch, folder)
            os.mkdir(folder)
            try:
                run(folder)
            except (Timeout, RuntimeError, OSError, subprocess.SubprocessError,
                    websocket.WebSocketException) as e:
                checks.check(False, name, str(e))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
