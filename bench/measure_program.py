#!/usr/bin/env python3
"""Whole-program figures of the real game in a private Xvfb, measured from
outside without changing the program:

- start to the first drawn frame of the splash screen;
- Enter on the splash screen to the first drawn frame of the game, split
  at the game's first loading bar (before it: xdotool, the step that sees
  the key and the rest of that step's redraws; after it: loading the game's
  list and its first step);
- frames drawn per 40 ms step (the draw loop's redraw rate) on the splash
  screen and during play;
- peak resident memory through a round (GNU time's "Maximum resident set
  size"), with player 2 winning the round by three shots.

Flips, steps and the loading bar's screen fills come from the preload library
libquellor-frame-trace.so (bench/frame_trace.c), stamped with CLOCK_MONOTONIC
like this script's own clock. The game runs in a copy of data/ with SDL's
dummy audio driver, held to SDL's X11 video driver. Needs Xvfb, xdotool,
xwininfo and /usr/bin/time (package time).

Usage: bench/measure_program.py [--build build] [--runs 5]
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STEP_NS = 40_000_000


def now():
    return time.monotonic_ns()


def start_xvfb(work):
    """A private X server. -noreset: a server resets when its last client
    leaves, and SDL's probe connection, closed just before its real one, is
    that last client on a fresh server; the real one then fails."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "800x600x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_fd], stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(write_fd)
    with os.fdopen(read_fd) as display:
        number = display.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, ":" + number


def press(key, env, hold=0.1):
    """A real key press (XTEST) to the window under the pointer."""
    subprocess.run(["xdotool", "keydown", key], env=env, check=True, timeout=10)
    time.sleep(hold)
    subprocess.run(["xdotool", "keyup", key], env=env, check=True, timeout=10)


def yellow_pixels(bmp_path):
    """Pure yellow pixels in a 24- or 32-bit BMP: the end-of-round prompt."""
    with open(bmp_path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bpp = struct.unpack_from("<iiHH", data, 18)
    step = bpp // 8
    row = (width * step + 3) & ~3
    count = 0
    for y in range(abs(height)):
        base = offset + y * row
        for x in range(width):
            b, g, r = data[base + x * step:base + x * step + 3]
            count += (r, g, b) == (255, 255, 0)
    return count


class Run:
    """One run of the program: start, splash, Enter, one round, Escape."""

    def __init__(self, build, work, display):
        self.lines = []
        data = os.path.join(work, "data")
        shutil.copytree(os.path.join(ROOT, "data"), data)
        self.trace_path = os.path.join(work, "trace")
        self.time_path = os.path.join(work, "time")
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   QUELLOR_FRAME_TRACE=self.trace_path,
                   LD_PRELOAD=os.path.join(build, "lib", "libquellor-frame-trace.so"))
        self.env = dict(os.environ, DISPLAY=display)
        self.data = data
        self.start = now()
        self.process = subprocess.Popen(
            ["/usr/bin/time", "-v", "-o", self.time_path, os.path.join(build, "bin", "quellor")],
            cwd=data, env=env, stdout=subprocess.PIPE, text=True, start_new_session=True)
        self.reader = threading.Thread(target=self.read_log, daemon=True)
        self.reader.start()

    def read_log(self):
        for line in self.process.stdout:
            self.lines.append((now(), line.rstrip("\n")))

    def wait_for_line(self, text, count=1, timeout=30):
        """Waits for the log line; the program's error box instead, or its
        end, fails at once (with the display's windows for the box)."""
        deadline = time.monotonic() + timeout
        next_look = 0
        while time.monotonic() < deadline:
            if sum(1 for _, line in self.lines if line == text) >= count:
                return
            if self.process.poll() is not None:
                raise RuntimeError("the program ended (status %d) before the log showed %r"
                                   % (self.process.returncode, text))
            if time.monotonic() >= next_look:
                next_look = time.monotonic() + 0.5
                if self.error_box_shown():
                    raise RuntimeError("an error box instead of %r; the log:\n%s\n%s" % (
                        text, "\n".join(line for _, line in self.lines), self.window_tree()))
            time.sleep(0.01)
        raise RuntimeError("the log never showed %r\n%s" % (text, self.window_tree()))

    def error_box_shown(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Error$"],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               timeout=10)
        return found.returncode == 0 and found.stdout.strip() != b""

    def window_tree(self):
        return subprocess.run(["xwininfo", "-root", "-tree"], env=self.env, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=10).stdout

    def stop(self):
        """Ends the program and GNU time, its parent, if they still run
        (after a failure); they have a process group of their own."""
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=10)

    def play(self):
        self.wait_for_line("Resource manager initialized!")
        time.sleep(1.5)
        subprocess.run(["xdotool", "mousemove", "400", "300"], env=self.env, check=True,
                       timeout=10)
        self.enter = now()
        press("Return", self.env)
        self.wait_for_line("Resource manager initialized!", count=2)
        time.sleep(1.0)
        # Both stand at the same height: three shots of player 2 end the
        # round. (xdotool presses Control_R together with Control_L, player
        # 2's fire key, so player 1 cannot be made to fire alone.)
        for _ in range(3):
            press("Control_L", self.env)
            time.sleep(0.6)
        time.sleep(6.0)
        press("F1", self.env)
        time.sleep(0.5)
        press("Escape", self.env)
        status = self.process.wait(timeout=30)
        self.reader.join(timeout=5)
        return status

    def figures(self):
        events = []
        with open(self.trace_path) as trace:
            for line in trace:
                kind, stamp = line.split()
                events.append((kind, int(stamp)))
        steps = [t for kind, t in events if kind == "step"]
        flips = [t for kind, t in events if kind == "flip"]
        clears = [t for kind, t in events if kind == "clear"]
        first_splash_frame = next(t for t in flips if t > steps[0])
        loading_start = next(t for t in clears if t > self.enter)
        loading_end = clears[-1]
        first_game_step = next(t for t in steps if t > loading_end)
        first_game_frame = next(t for t in flips if t > first_game_step)

        def per_step(begin, end):
            n_steps = sum(1 for t in steps if begin <= t < end)
            n_flips = sum(1 for t in flips if begin <= t < end)
            return n_flips / n_steps if n_steps else float("nan")

        with open(self.time_path) as f:
            report = f.read()
        rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", report).group(1))
        shot = os.path.join(self.data, "screenshot1.bmp")
        return {
            "start_to_splash_ms": (first_splash_frame - self.start) / 1e6,
            "enter_to_game_ms": (first_game_frame - self.enter) / 1e6,
            "enter_to_loading_ms": (loading_start - self.enter) / 1e6,
            "loading_to_game_ms": (first_game_frame - loading_start) / 1e6,
            "splash_flips_per_step": per_step(first_splash_frame + 200_000_000, self.enter),
            "game_flips_per_step": per_step(first_game_frame + 500_000_000,
                                            first_game_frame + 4_500_000_000),
            "game_steps_per_s": sum(1 for t in steps if first_game_frame + 500_000_000 <= t
                                    < first_game_frame + 4_500_000_000) / 4.0,
            "peak_rss_mib": rss / 1024.0,
            "round_finished": os.path.exists(shot) and yellow_pixels(shot) > 100,
        }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    results = []
    for run_number in range(1, args.runs + 1):
        work = tempfile.mkdtemp(prefix="quellor-measure-")
        xvfb, display = start_xvfb(work)
        run = None
        try:
            run = Run(os.path.abspath(args.build), work, display)
            status = run.play()
            if status != 0:
                sys.exit("run %d: exit status %d" % (run_number, status))
            figures = run.figures()
        finally:
            if run is not None:
                run.stop()
            xvfb.terminate()
            xvfb.wait(timeout=10)
            shutil.rmtree(work, ignore_errors=True)
        results.append(figures)
        print("run %d: " % run_number + ", ".join(
            "%s=%s" % (k, ("%.1f" % v) if isinstance(v, float) else v)
            for k, v in figures.items()), flush=True)

    print("median of %d runs:" % len(results))
    for key in results[0]:
        values = [r[key] for r in results]
        if isinstance(values[0], bool):
            print("  %s: %d of %d" % (key, sum(values), len(values)))
        else:
            print("  %s: %.1f (min %.1f, max %.1f)" % (key, statistics.median(values),
                                                       min(values), max(values)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
