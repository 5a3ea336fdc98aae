#!/usr/bin/python3
"""Figures of the browser build, measured in headless Chromium on 127.0.0.1.

  bench/measure_web.py [--runs N] [SITE]      (SITE: build-web/site)

- page weight: each file of the site, and the gzipped total (level 6, what a
  web server's compression typically gives);
- time from navigation to the first drawn title frame;
- steps and redraws per second during play.

The page is watched from inside through requestAnimationFrame, which the game
calls once after every flip (its yield to the browser): the first call after
the title screen's media are loaded marks the first drawn title frame, and
every call is one redraw. Steps are counted from the game itself: player 1
holds a direction key, moves 4 pixels per step, and his position is read off
the canvas after every flip, so no step goes unseen.
"""

import argparse
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser, SiteServer  # noqa: E402

WATCHER = r"""
(function() {
  var w = window.quellorWatch = {firstTitleFrame: null, redraws: 0, moves: [], column: null};
  var raf = window.requestAnimationFrame.bind(window);
  function loaded() {
    return window.quellorLog && window.quellorLog.indexOf('Resource manager initialized!') >= 0;
  }
  // Player 1's top row, found by his picture's most filled column.
  function playerTop() {
    var images = window.Module && Module.preloadedImages;
    var sprite = images && images['/gfx/p1hurt0.bmp'];
    if (!sprite) return null;
    if (!w.column) {
      var d = sprite.getContext('2d').getImageData(0, 0, sprite.width, sprite.height).data;
      var best = -1, bestCount = -1;
      for (var x = 0; x < sprite.width; x++) {
        var n = 0;
        for (var y = 0; y < sprite.height; y++) {
          var i = (y * sprite.width + x) * 4;
          if (!(d[i] === 255 && d[i + 1] === 0 && d[i + 2] === 255)) n++;
        }
        if (n > bestCount) { best = x; bestCount = n; }
      }
      var column = [];
      for (var y = 0; y < sprite.height; y++) {
        var i = (y * sprite.width + best) * 4;
        var magenta = d[i] === 255 && d[i + 1] === 0 && d[i + 2] === 255;
        column.push(magenta ? null : [d[i], d[i + 1], d[i + 2]]);
      }
      w.column = {x: 10 + best, pixels: column};
    }
    var canvas = document.getElementById('screen');
    var shown = canvas.getContext('2d').getImageData(w.column.x, 0, 1, canvas.height).data;
    var pixels = w.column.pixels;
    for (var top = 0; top + pixels.length <= canvas.height; top++) {
      var ok = true;
      for (var r = 0; r < pixels.length && ok; r++) {
        var p = pixels[r];
        if (p) {
          var i = (top + r) * 4;
          ok = shown[i] === p[0] && shown[i + 1] === p[1] && shown[i + 2] === p[2];
        }
      }
      if (ok) return top;
    }
    return null;
  }
  window.requestAnimationFrame = function(callback) {
    var now = performance.now();
    if (w.firstTitleFrame === null && loaded()) w.firstTitleFrame = now;
    w.redraws++;
    if (w.tracking) {
      var top = playerTop();
      var last = w.moves.length ? w.moves[w.moves.length - 1] : null;
      if (top !== null && (!last || last.top !== top)) w.moves.push({t: now, top: top});
    }
    return raf(callback);
  };
})();
"""


def page_weight(site):
    rows = []
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, compresslevel=6, mtime=0))))
    return rows


def steps_per_second(moves):
    """Steps over time, from the runs of moves in one direction: within a run
    each move is one step, so a run of n moves spans n - 1 steps between the
    first move and the last (the pause at a turn is left out). Also the
    lengths of the single steps, in milliseconds."""
    steps = 0
    seconds = 0.0
    lengths = []
    first = 1
    for i in range(1, len(moves) + 1):
        turned = i < len(moves) and i > first and (
            (moves[i]["top"] > moves[i - 1]["top"]) != (moves[i - 1]["top"] > moves[i - 2]["top"]))
        if i == len(moves) or turned:
            steps += i - 1 - first
            seconds += (moves[i - 1]["t"] - moves[first]["t"]) / 1000
            lengths += [moves[j]["t"] - moves[j - 1]["t"] for j in range(first + 1, i)]
            first = i
    return (steps / seconds if seconds else 0.0), steps, seconds, sorted(lengths)


def one_run(server, legs):
    browser = Browser()
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=WATCHER)
        browser.navigate(server.url("index.html"))
        first = browser.wait_until("window.quellorWatch && quellorWatch.firstTitleFrame",
                                   "the first title frame", 90)
        browser.press("Enter")
        browser.wait_until("quellorLog.filter(l => l === 'Resource manager initialized!')"
                           ".length >= 2", "the game screen", 60)
        time.sleep(1)
        browser.evaluate("quellorWatch.tracking = true; quellorWatch.redraws = 0; "
                         "quellorWatch.start = performance.now()")
        for leg in range(legs):
            key = "ArrowDown" if leg % 2 == 0 else "ArrowUp"
            browser.key(key, True)
            time.sleep(5.5)
            browser.key(key, False)
        watched = browser.evaluate("({moves: quellorWatch.moves, redraws: quellorWatch.redraws, "
                                   "seconds: (performance.now() - quellorWatch.start) / 1000})")
        browser.press("Escape")
        rate, steps, seconds, lengths = steps_per_second(watched["moves"])
        return {"first": first, "steps": rate, "counted": steps, "over": seconds,
                "median": lengths[len(lengths) // 2] if lengths else 0,
                "p95": lengths[len(lengths) * 95 // 100] if lengths else 0,
                "redraws": watched["redraws"] / watched["seconds"]}
    finally:
        browser.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("site", nargs="?", default="build-web/site")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--legs", type=int, default=4, help="moves down and up, 5.5 s each")
    args = parser.parse_args()

    rows = page_weight(args.site)
    print("| file | bytes | gzipped |\n|---|---:|---:|")
    for name, size, packed in rows:
        print("| %s | %d | %d |" % (name, size, packed))
    print("| total | %d | %d |" % (sum(r[1] for r in rows), sum(r[2] for r in rows)))

    server = SiteServer(args.site)
    try:
        runs = [one_run(server, args.legs) for _ in range(args.runs)]
    finally:
        server.close()
    print()
    print("| run | first title frame (ms) | steps/s (steps, seconds) | step length, median "
          "and 95th percentile (ms) | redraws/s |")
    print("|---|---:|---:|---:|---:|")
    for i, r in enumerate(runs, 1):
        print("| %d | %.0f | %.2f (%d, %.1f) | %.1f, %.1f | %.1f |" %
              (i, r["first"], r["steps"], r["counted"], r["over"], r["median"], r["p95"],
               r["redraws"]))
    print("| median | %.0f | %.2f | | %.1f |" % (
        statistics.median(r["first"] for r in runs), statistics.median(r["steps"] for r in runs),
        statistics.median(r["redraws"] for r in runs)))
    print("load average: %s" % open("/proc/loadavg").read().split()[:3])
    return 0


if __name__ == "__main__":
    sys.exit(main())
