#!/usr/bin/env python3
"""The game's finished-round scene with 10 bullets drawn with pygame, for
comparison with the engine's SceneDraw/finished_10_engine benchmark.

Same media (data/), same font at the same size (20 points, "Big"), same blits,
fill and blended text renders in the same order; text is rendered anew on
every draw, as the engine does. Timed the same way as the benchmark: CPU time
of the process per draw, over batches of at least --min-time seconds, and the
median of --repetitions batches.

Needs Debian's python3-pygame (run with /usr/bin/python3). SDL runs on its
dummy video driver, as the benchmark does.
"""
import argparse
import os
import statistics
import sys
import time

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
import pygame  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
MAGENTA = (255, 0, 255)
BLACK, WHITE, RED, YELLOW = (0, 0, 0), (255, 255, 255), (255, 0, 0), (255, 255, 0)

# The scene the benchmark scripts: player 1 (unhurt) at (10, 10) has killed
# player 2 (dead picture) at (742, 10) with his third of twelve shots; shots
# 2 to 11 are still drawn at y 42, each moved 114 - k times by 6 pixels.
PLAYER1 = ("p1hurt0", 10, 10)
PLAYER2 = ("p2hurt3", 742, 10)
BULLETS = [(58 + 6 * (114 - k), 42, (113 - k) % 8) for k in range(2, 12)]
SCORES = (300, 0)


def load(name):
    ext = "jpg" if name == "background" else "bmp"
    image = pygame.image.load(os.path.join(DATA, "gfx", f"{name}.{ext}")).convert()
    image.set_colorkey(MAGENTA)
    return image


class Scene:
    def __init__(self):
        self.screen = pygame.display.set_mode((800, 600))
        self.background = load("background")
        self.players = [load(PLAYER1[0]), load(PLAYER2[0])]
        self.bullet = load("bullet")
        self.font = pygame.font.Font(os.path.join(DATA, "fonts", "font.ttf"), 20)

    def text(self, text, x, y, colour):
        self.screen.blit(self.font.render(text, True, colour), (x, y))

    def shadowed(self, text, x, y, colour):
        self.text(text, x - 2, y - 2, BLACK)
        self.text(text, x, y, colour)

    def draw(self):
        screen = self.screen
        screen.blit(self.background, (0, 0))
        screen.blit(self.players[0], PLAYER1[1:])
        for x, y, frame in BULLETS:
            screen.blit(self.bullet, (x, y), pygame.Rect(frame * 15, 0, 15, 15))
        screen.blit(self.players[1], PLAYER2[1:])
        screen.fill(BLACK, pygame.Rect(0, 570, 800, 50))
        self.text("Score: %d" % SCORES[0], 10, 568, WHITE)
        self.text("Score: %d" % SCORES[1], 420, 568, WHITE)
        self.shadowed("Press Enter to start a new round!", 270, 300, YELLOW)
        self.shadowed("Player 1 has won this round.", 270, 250, RED)


def batch(scene, min_time):
    """CPU nanoseconds per draw over at least min_time seconds."""
    draws = 16
    while True:
        start = time.process_time_ns()
        for _ in range(draws):
            scene.draw()
        spent = time.process_time_ns() - start
        if spent >= min_time * 1e9:
            return spent / draws
        draws *= 2


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--min-time", type=float, default=0.5)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--save", help="write the drawn scene to this image file")
    args = parser.parse_args()

    pygame.display.init()
    pygame.font.init()
    scene = Scene()
    scene.draw()
    if args.save:
        pygame.image.save(scene.screen, args.save)
    times = [batch(scene, args.min_time) for _ in range(args.repetitions)]
    print("pygame %s (SDL %s), finished_10: %.0f ns CPU per draw (median of %d)"
          % (pygame.version.ver, ".".join(map(str, pygame.get_sdl_version())),
             statistics.median(times), len(times)))
    pygame.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
