#!/usr/bin/python3
"""The browser build played in headless Chromium, served on 127.0.0.1.

  web_test.py SITE DATA-DIR

SITE is the built site (build-web/site), DATA-DIR the game's data/ folder,
from which a damaged copy of the media package is made. Two page loads:

- the whole game: the title screen's pixels and its font, Enter to the game
  with colour-keyed players, a duel until player 2 wins and the winner line
  shows, F1 offering screenshot1.bmp as a download with the screen in it,
  Escape ending the program with status 0 and the page saying so;
- a resource list naming a picture that is not there: the in-page error
  dialog titled "Error" with the message, kept open by the Enter key that
  led to it, closed by Escape, and status 1.

Prints one line per check and "N passed, N failed" last; exits 1 on a failure.
Every wait is bounded and a failure says which step hung.
"""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

import websocket

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, SiteServer, Timeout  # noqa: E402
from checks import Checks  # noqa: E402

# A loaded machine shares its two cores with the browser.
START_LIMIT = 90
STEP_LIMIT = 30
DUEL_LIMIT = 60

# Where the game draws what is checked (game/Game.cpp, framework/Splash.cpp,
# game/TitleScreen.cpp: the line naming C, in yellow, right of the version,
# and above it the one naming O, since the page names its server).
VERSION_BOX = (0, 560, 300, 40)
PLAY_ALONE_BOX = (300, 560, 500, 40)
ONLINE_BOX = (300, 530, 500, 30)
WINNER_AREA = (260, 240, 400, 50)
PLAYER1_POS = (10, 10)

# Pixel checks run in the page, on the canvas the game draws on; the media
# the game loaded are at hand there, decoded by the same browser.
PAGE_CHECKS = r"""
window.quellorCheck = (function() {
  var canvas = document.getElementById('screen');
  function pixels(source, x, y, w, h) {
    var ctx = source.getContext('2d');
    return ctx.getImageData(x, y, w, h).data;
  }
  function inBox(x, y, box) {
    return x >= box[0] && y >= box[1] && x < box[0] + box[2] && y < box[1] + box[3];
  }
  return {
    drawn: function() {
      var d = pixels(canvas, 0, 0, canvas.width, canvas.height);
      for (var i = 0; i < d.length; i += 4) {
        if (d[i] || d[i + 1] || d[i + 2]) return true;
      }
      return false;
    },
    count: function(r, g, b, area) {
      var d = pixels(canvas, area[0], area[1], area[2], area[3]);
      var n = 0;
      for (var i = 0; i < d.length; i += 4) {
        if (d[i] === r && d[i + 1] === g && d[i + 2] === b) n++;
      }
      return n;
    },
    // Pixels outside the boxes that differ from the picture, the extent of
    // the white text inside the box, and the yellow pixels in each yellow box.
    title: function(picture, box, text, size, font, yellowBoxes) {
      var shown = pixels(canvas, 0, 0, canvas.width, canvas.height);
      var want = pixels(Module.preloadedImages[picture], 0, 0, canvas.width, canvas.height);
      var differing = 0, left = 1e9, right = -1;
      var yellow = yellowBoxes.map(function() { return 0; });
      for (var y = 0; y < canvas.height; y++) {
        for (var x = 0; x < canvas.width; x++) {
          var i = (y * canvas.width + x) * 4;
          if (inBox(x, y, box)) {
            if (shown[i] === 255 && shown[i + 1] === 255 && shown[i + 2] === 255) {
              left = Math.min(left, x);
              right = Math.max(right, x);
            }
          } else if (yellowBoxes.some(function(b) { return inBox(x, y, b); })) {
            if (shown[i] === 255 && shown[i + 1] === 255 && shown[i + 2] === 0) {
              yellowBoxes.forEach(function(b, n) { yellow[n] += inBox(x, y, b) ? 1 : 0; });
            }
          } else if (shown[i] !== want[i] || shown[i + 1] !== want[i + 1] ||
                     shown[i + 2] !== want[i + 2]) {
            differing++;
          }
        }
      }
      var ctx = document.createElement('canvas').getContext('2d');
      ctx.font = size + 'px "' + font + '"';
      var gameFont = ctx.measureText(text).width;
      ctx.font = size + 'px serif';
      var serif = ctx.measureText(text).width;
      return {differing: differing, left: left, width: right - left + 1, yellow: yellow,
              gameFont: gameFont, serif: serif, fontLoaded: document.fonts.check(ctx.font)};
    },
    // A colour-keyed sprite over the background: where the picture is
    // magenta the background must show, elsewhere the picture.
    sprite: function(picture, background, x0, y0) {
      var image = Module.preloadedImages[picture];
      var sprite = pixels(image, 0, 0, image.width, image.height);
      var under = pixels(Module.preloadedImages[background], x0, y0, image.width, image.height);
      var shown = pixels(canvas, x0, y0, image.width, image.height);
      var wrong = 0, keyed = 0;
      for (var i = 0; i < sprite.length; i += 4) {
        var magenta = sprite[i] === 255 && sprite[i + 1] === 0 && sprite[i + 2] === 255;
        var want = magenta ? under : sprite;
        keyed += magenta ? 1 : 0;
        if (shown[i] !== want[i] || shown[i + 1] !== want[i + 1] || shown[i + 2] !== want[i + 2]) {
          wrong++;
        }
      }
      return {wrong: wrong, keyed: keyed, size: sprite.length / 4};
    },
  };
})();
"""


def log_count(browser, line):
    return browser.evaluate("window.quellorLog.filter(l => l === %r).length" % line)


def wait_for_log(browser, line, times, what, limit=STEP_LIMIT):
    browser.wait_until("window.quellorLog && window.quellorLog.filter(l => l === %r).length >= %d"
                       % (line, times), what + ' ("%s" %dx in the log)' % (line, times), limit)


def wait_for_exit(browser, what):
    return browser.wait_until(
        "window.quellorExitStatus === undefined ? null : {status: window.quellorExitStatus}",
        what, STEP_LIMIT)["status"]


def red_in_bmp(path, area):
    """Pure red pixels in an area of a 24-bit BMP file, and its size."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        return None, None
    offset, = struct.unpack_from("<I", data, 10)
    width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        return None, (width, height)
    row = (width * 3 + 3) & ~3
    x0, y0, w, h = area
    count = 0
    for y in range(y0, y0 + h):
        base = offset + (height - 1 - y) * row
        for x in range(x0, x0 + w):
            blue, green, red = data[base + 3 * x: base + 3 * x + 3]
            count += (red, green, blue) == (255, 0, 0)
    return count, (width, height)


def play_session(site, checks, downloads):
    server = SiteServer(site)
    browser = Browser(downloads=downloads)
    try:
        browser.navigate(server.url("index.html"))
        wait_for_log(browser, "Resource manager initialized!", 1, "the title screen to load",
                     START_LIMIT)
        browser.evaluate(PAGE_CHECKS)
        browser.wait_until("quellorCheck.drawn()", "the first drawn title frame", STEP_LIMIT)

        title = browser.evaluate("quellorCheck.title('/gfx/splash.jpg', %s, 'Version: 1.2', 14, "
                                 "'fonts/font.ttf', %s)" % (list(VERSION_BOX),
                                                            [list(PLAY_ALONE_BOX),
                                                             list(ONLINE_BOX)]))
        checks.check(title["differing"] == 0, "the title picture covers the screen",
                     "%d pixels differ from gfx/splash.jpg" % title["differing"])
        # Fully white pixels start at the first glyph's ink and end at the
        # last one's: a little inside the text's advance width.
        inked = title["gameFont"] - 4 <= title["width"] <= title["gameFont"] + 1
        serif = title["serif"] - 4 <= title["width"] <= title["serif"] + 1
        checks.check(title["fontLoaded"] and inked and not serif and 20 <= title["left"] <= 22,
                     "the version line is drawn at (20, 570) in the game's own font", str(title))
        checks.check(title["yellow"][0] > 200,
                     "the title names C for a match against the computer",
                     "%d yellow pixels in its corner" % title["yellow"][0])
        checks.check(title["yellow"][1] > 200,
                     "the title names O for rooms on the server that served the page",
                     "%d yellow pixels above it" % title["yellow"][1])

        browser.press("Enter")
        wait_for_log(browser, "Resource manager initialized!", 2, "Enter to start the game")
        browser.wait_until("quellorCheck.count(0, 0, 0, [0, 570, 800, 30]) > 20000",
                           "the game screen's score bar", STEP_LIMIT)
        sprite = browser.evaluate("quellorCheck.sprite('/gfx/p1hurt0.bmp', '/gfx/background.jpg', "
                                  "%d, %d)" % PLAYER1_POS)
        checks.check(sprite["keyed"] > 0 and sprite["wrong"] == 0,
                     "Enter starts the game; player 1 stands on the field with his magenta keyed",
                     str(sprite))
        magenta = browser.evaluate("quellorCheck.count(255, 0, 255, [0, 0, 800, 600])")
        checks.check(magenta == 0, "no magenta anywhere on the game screen", "%d pixels" % magenta)

        # Player 2 fires at player 1, who stands in the same row, once every
        # 600 ms (a shot needs 500 ms since the last one or the round's start)
        # until the third hit ends the round.
        winner = "quellorCheck.count(255, 0, 0, %s)" % list(WINNER_AREA)
        deadline = time.monotonic() + DUEL_LIMIT
        red = browser.evaluate(winner)
        while red <= 200 and time.monotonic() < deadline:
            browser.press("ControlLeft", hold=0.3, gap=0.3)
            red = browser.evaluate(winner)
        if not checks.check(red > 200, "player 2's shots end the round with the winner line",
                            "%d red pixels where it stands after %d s" % (red, DUEL_LIMIT)):
            return

        browser.press("F1")
        began = browser.wait_for_event("Browser.downloadWillBegin", "F1's download", STEP_LIMIT)
        name = began["suggestedFilename"]
        done = None
        deadline = time.monotonic() + STEP_LIMIT
        while done is None:
            progress = browser.wait_for_event("Browser.downloadProgress", "the download's end",
                                              STEP_LIMIT)
            if progress["state"] != "inProgress":
                done = progress["state"]
            elif time.monotonic() > deadline:
                raise Timeout("the download of %s did not complete" % name)
        red, size = red_in_bmp(os.path.join(downloads, name), WINNER_AREA)
        checks.check(name == "screenshot1.bmp" and done == "completed" and size == (800, 600)
                     and red is not None and red > 200,
                     "F1 offers screenshot1.bmp, 800 x 600 with the winner line in it",
                     "name %s, %s, size %s, %s red pixels" % (name, done, size, red))

        browser.press("Escape")
        status = wait_for_exit(browser, "the program to end after Escape")
        ended = browser.evaluate("!document.getElementById('ended').hidden && "
                                 "document.getElementById('ended-text').textContent")
        shut_down = log_count(browser, "Framework shut down!")
        checks.check(status == 0 and shut_down == 1 and ended == "The game has ended.",
                     "Escape ends the program with status 0 and the page says so",
                     "status %s, page %r, %d shut-down lines" % (status, ended, shut_down))
    finally:
        browser.close()
        server.close()


def damaged_site(site, data, packager, scratch):
    """The site with a media package whose game list names a missing picture."""
    media = os.path.join(scratch, "data")
    shutil.copytree(data, media)
    with open(os.path.join(media, "gameFilenames.txt"), "a") as f:
        f.write("gfx/missing.bmp\n")
    damaged = os.path.join(scratch, "site")
    os.mkdir(damaged)
    for name in os.listdir(site):
        if name not in ("quellor.data", "quellor-data.js"):
            os.symlink(os.path.join(site, name), os.path.join(damaged, name))
    subprocess.run([sys.executable, packager, os.path.join(damaged, "quellor.data"),
                    "--preload", media + "@/", "--exclude", "*.md", "LICENSE*",
                    "--use-preload-plugins", "--no-node",
                    "--js-output=" + os.path.join(damaged, "quellor-data.js")],
                   check=True, capture_output=True,
                   env=dict(os.environ, NODE_PATH="/usr/share/nodejs"))
    return damaged


def damaged_session(site, checks):
    server = SiteServer(site)
    browser = Browser()
    try:
        browser.navigate(server.url("index.html"))
        wait_for_log(browser, "Resource manager initialized!", 1, "the title screen to load",
                     START_LIMIT)
        browser.key("Enter", True)
        open_box = ("document.getElementById('error-box').open && "
                    "[document.getElementById('error-title').textContent, "
                    "document.getElementById('error-text').textContent, "
                    "document.getElementById('error-ok').textContent]")
        box = browser.wait_until(open_box, "the error dialog", STEP_LIMIT)
        browser.key("Enter", False)
        time.sleep(0.5)
        still_open = browser.evaluate(open_box)
        checks.check(box == ["Error", "Can't load image: gfx/missing.bmp!", "OK"] and
                     still_open == box,
                     "a list naming a missing picture shows the in-page error dialog, which the "
                     "Enter that led to it does not close", "%r, then %r" % (box, still_open))
        browser.press("Escape")
        status = wait_for_exit(browser, "the program to end after the error dialog")
        closed = not browser.evaluate("document.getElementById('error-box').open")
        logged = browser.evaluate("window.quellorLog.join('\\n')")
        checks.check(status == 1 and closed and
                     "Error:\nCan't load image: gfx/missing.bmp!\n" in logged,
                     "Escape closes the dialog and the program ends with status 1",
                     "status %s, dialog closed %s" % (status, closed))
    finally:
        browser.close()
        server.close()


def main():
    # A timeout's TERM unwinds like an error, so the browser and the server
    # are stopped on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    sys.stdout.reconfigure(line_buffering=True)
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    site = os.path.abspath(sys.argv[1])
    data = os.path.abspath(sys.argv[2])
    packager = "/usr/share/emscripten/tools/file_packager.py"
    checks = Checks()
    scratch = tempfile.mkdtemp(prefix="quellor-web-test-")
    try:
        downloads = os.path.join(scratch, "downloads")
        os.mkdir(downloads)
        for name, run in [("game session", lambda: play_session(site, checks, downloads)),
                          ("damaged list", lambda: damaged_session(
                              damaged_site(site, data, packager, scratch), checks))]:
            try:
                run()
            except (Timeout, RuntimeError, OSError, subprocess.CalledProcessError,
                    websocket.WebSocketException) as e:
                checks.check(False, name, str(e))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
