#!/usr/bin/python3
"""Processor time of the real game during a minute of play, with each given
--redraw-limit (0: no limit, the loop as it always was).

Each run starts build/bin/quellor in a private Xvfb, in a copy of data/, with
SDL's dummy audio driver and --record, leaves the splash screen with Enter
and plays: both players walk up and down and fire about twice a second, and
Enter starts the next round whenever one is won. Over the measured stretch
the script reads the game's own processor time (user + system, from
/proc/PID/stat) and its steps (from the recording, which the game flushes
after every step), then leaves with Escape and expects status 0. The X
server's own work is not counted: it is another process.

Needs Xvfb and xdotool. Usage:
    tools/measure-cpu.py [--build build] [--seconds 60] [--limits 0,60]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def start_xvfb(work):
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "800x600x24", "-nolisten", "tcp",
         "-ardelay", "60000", "-noreset"],
        pass_fds=[write_fd], stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(write_fd)
    with os.fdopen(read_fd) as display:
        number = display.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, ":" + number


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, timeout=10)


def press(env, key):
    """Held for 0.1 s: the game reads its keys once a 40 ms step."""
    xdotool(env, "keydown", key)
    time.sleep(0.1)
    xdotool(env, "keyup", key)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def recorded_steps(path):
    """The steps in a recording so far; a line being rewritten counts as it reads."""
    steps = 0
    with open(path) as recording:
        for line in recording.readlines()[1:]:
            parts = line.split()
            if len(parts) == 2 and parts[0].isdigit():
                steps += int(parts[0])
    return steps


def player(env, stop):
    """Both players move and fire; Enter after a round is won."""
    moves = [("Up", "w"), ("Down", "s")]
    turn = 0
    while not stop.is_set():
        arrow, letter = moves[turn % 2]
        xdotool(env, "keydown", arrow, letter)
        for _ in range(2):
            xdotool(env, "keydown", "Control_L")
            time.sleep(0.1)
            xdotool(env, "keyup", "Control_L")
            time.sleep(0.4)
        xdotool(env, "keyup", arrow, letter)
        press(env, "Return")
        turn += 1


def started(log_path, game, timeout=10.0):
    """Whether the game got as far as its title screen."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and game.poll() is None:
        with open(log_path) as log:
            if "Resource manager initialized!" in log.read():
                time.sleep(1.0)
                return True
        time.sleep(0.1)
    return False


def measure(build, limit, seconds):
    work = tempfile.mkdtemp(prefix="quellor-cpu-")
    xvfb, display = start_xvfb(work)
    game = None
    try:
        data = os.path.join(work, "data")
        shutil.copytree(os.path.join(ROOT, "data"), data)
        recording = os.path.join(work, "match.qrp")
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
        game = subprocess.Popen(
            [os.path.join(build, "bin", "quellor"), "--redraw-limit", str(limit),
             "--record", recording],
            cwd=data, env=env, stdout=open(os.path.join(work, "log"), "w"))
        if not started(os.path.join(work, "log"), game):
            return None
        xdotool(env, "mousemove", "400", "300")
        press(env, "Return")
        time.sleep(2.0)
        stop = threading.Event()
        keys = threading.Thread(target=player, args=(env, stop))
        keys.start()
        time.sleep(1.0)
        wall0, cpu0, steps0 = time.monotonic(), cpu_seconds(game.pid), recorded_steps(recording)
        time.sleep(seconds)
        wall1, cpu1, steps1 = time.monotonic(), cpu_seconds(game.pid), recorded_steps(recording)
        stop.set()
        keys.join()
        press(env, "Escape")
        status = game.wait(timeout=30)
        if status != 0:
            with open(os.path.join(work, "log")) as log:
                sys.stderr.write(log.read()[-2000:])
            sys.exit("the game ended with status %d" % status)
        wall = wall1 - wall0
        return {"limit": limit, "seconds": wall, "cpu_percent": 100.0 * (cpu1 - cpu0) / wall,
                "steps_per_s": (steps1 - steps0) / wall}
    finally:
        if game is not None and game.poll() is None:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--limits", default="0,60")
    args = parser.parse_args()
    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    for limit in [int(n) for n in args.limits.split(",")]:
        # Now and then the game cannot open the fresh display on this shared
        # machine and stops in its error box at the start: that run is made
        # again.
        for _ in range(3):
            result = measure(args.build, limit, args.seconds)
            if result is not None:
                break
        else:
            sys.exit("the game never started")
        print("--redraw-limit %(limit)d: %(cpu_percent).1f %% of one core, "
              "%(steps_per_s).2f steps a second over %(seconds).1f s" % result, flush=True)
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
