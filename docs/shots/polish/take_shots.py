#!/usr/bin/env python3
"""Pictures of the play feedback and the tall layouts, through the driver, on boards this script
sets itself, so that two builds (an older one and the current one) draw the same scene:
a slide after a match, the time bar at 25 s and 5 s, a wrong tap, the hint before and after a
tap on it, a reshuffle in flight, the pause cover and the collection panel, the rubies panel
after a hint with too few rubies, and the play screen
and the title's menus at 540x1200 and 1080x2400. Writes <name>_<tag>.png beside this file (or into OUT_DIR).

    docs/shots/polish/take_shots.py build/default after
"""
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from driver import Driver  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/default"
TAG = sys.argv[2] if len(sys.argv) > 2 else "after"
OUT = os.environ.get("OUT_DIR", HERE)
ROWS, COLS = 10, 16  # the grid with its empty ring
# Older builds know no --server flag; they start no game server either.
HELP = subprocess.run([f"{BUILD}/twinline", "--help"], capture_output=True, text=True).stdout
SERVER = ["--server", "none"] if "--server" in HELP else []


class Game(Driver):
    def __init__(self, data, size=(1280, 720), lang="en"):
        super().__init__(
            [f"{BUILD}/twinline", "--headless", "--drive", "--data-dir", data, *SERVER,
             "--lang", lang, "--seed", "3"])
        self.send({"cmd": "start", "scene": "Title", "seed": 3, "lang": lang,
                   "width": size[0], "height": size[1]})

    def frames(self, n):
        return self.send({"cmd": "advance", "frames": n})

    def level(self, level, mode=0, difficulty=1):
        for k, v in (("game_mode", mode), ("game_difficulty", difficulty),
                     (f"mode_{mode}_{difficulty}_current_level", level)):
            self.send({"cmd": "storeSet", "key": k, "value": v})
        self.send({"cmd": "load", "scene": "Main"})
        self.frames(2)

    def board(self, rows):
        self.send({"cmd": "setBoard", "picInfos": rows})
        self.frames(1)

    def tap(self, cell):
        return self.send({"cmd": "tapCell", "row": cell[0], "col": cell[1]})

    def shot(self, name):
        path = os.path.join(OUT, f"{name}_{TAG}.png")
        self.send({"cmd": "screenshot", "path": path})
        print(path)

    def quit(self):
        self.send({"cmd": "quit"})
        self.p.wait()


def connects(g, a, b):
    """At most three straight segments through empty cells (the ring included)."""
    if a == b or g[a[0]][a[1]] != g[b[0]][b[1]] or g[a[0]][a[1]] == 0:
        return False
    best = {}
    todo = [(a, -1, 0)]
    while todo:
        (x, y), d, segs = todo.pop()
        for nd, (dx, dy) in enumerate(((1, 0), (-1, 0), (0, 1), (0, -1))):
            ns = segs if nd == d else segs + 1
            if ns > 3:
                continue
            nx, ny = x + dx, y + dy
            if not (0 <= nx < ROWS and 0 <= ny < COLS):
                continue
            if (nx, ny) == b:
                return True
            if g[nx][ny] != 0 or best.get((nx, ny, nd), 9) <= ns:
                continue
            best[(nx, ny, nd)] = ns
            todo.append(((nx, ny), nd, ns))
    return False


def moves(g):
    cells = [(x, y) for x in range(ROWS) for y in range(COLS) if g[x][y]]
    return [(a, b) for i, a in enumerate(cells) for b in cells[i + 1:] if connects(g, a, b)]


def full_board(rng, kinds=35):
    counts = [4] * 21 + [2] * 14
    bag = [k + 1 for k, c in enumerate(counts[:kinds]) for _ in range(c)]
    rng.shuffle(bag)
    g = [[0] * COLS for _ in range(ROWS)]
    for i, k in enumerate(bag):
        g[1 + i // 14][1 + i % 14] = k
    return g


def stuck_board():
    """A full board whose only move is the pair it returns; once that goes, none is left."""
    rng = random.Random(5)
    g = full_board(rng)
    pair = ((4, 7), (4, 8))
    two = next(k for k in range(35, 0, -1) if sum(r.count(k) for r in g) == 2)
    # Put the two cells of a two-tile kind on the pair's cells.
    for c in pair:
        o = next((x, y) for x in range(1, 9) for y in range(1, 15) if g[x][y] == two and (x, y) not in pair)
        g[c[0]][c[1]], g[o[0]][o[1]] = g[o[0]][o[1]], g[c[0]][c[1]]
    inner = [(x, y) for x in range(1, 9) for y in range(1, 15) if (x, y) not in pair]

    def cost():
        h = [r[:] for r in g]
        for c in pair:
            h[c[0]][c[1]] = 0
        return len(moves(h))

    c = cost()
    while c:
        a, b = rng.sample(inner, 2)
        g[a[0]][a[1]], g[b[0]][b[1]] = g[b[0]][b[1]], g[a[0]][a[1]]
        n = cost()
        if n <= c:
            c = n
        else:
            g[a[0]][a[1]], g[b[0]][b[1]] = g[b[0]][b[1]], g[a[0]][a[1]]
    return g, pair


def open_board():
    """A full board with an adjacent pair in the middle of the top rows."""
    g = full_board(random.Random(11))
    pair = ((2, 7), (2, 8))
    k = g[2][7]
    o = next((x, y) for x in range(1, 9) for y in range(1, 15) if g[x][y] == k and (x, y) != (2, 7))
    g[2][8], g[o[0]][o[1]] = g[o[0]][o[1]], g[2][8]
    return g, pair


def match_in_flight(g, level, board_and_pair, frames, name):
    """Plays the pair on the board: a picture a few frames in, and one when all is at rest."""
    rows, pair = board_and_pair
    g.level(level)
    g.board(rows)
    g.tap(pair[0])
    g.tap(pair[1])
    g.frames(frames)
    g.shot(name)
    g.frames(40)
    g.shot(name + "_done")


def play_shots(data):
    g = Game(data)
    # A match on a level that shifts tiles: four frames into the slide.
    match_in_flight(g, 2, open_board(), 3, "slide")

    # Time warnings, a wrong tap and the hint on level 1 (nothing shifts).
    g.level(1)
    rows, pair = open_board()
    g.board(rows)
    left = g.state()["level"]["timeLineCurrent"]
    g.send({"cmd": "advance", "seconds": left - 25})
    g.shot("time25s")
    g.send({"cmd": "advance", "seconds": 20})
    g.shot("time5s")

    g.level(1)
    g.board(rows)
    g.tap((1, 1))
    g.tap((8, 14)) if rows[8][14] != rows[1][1] else g.tap((8, 13))
    g.frames(4)
    g.shot("miss")

    g.level(1)
    g.board(rows)
    g.send({"cmd": "click", "name": "searchBtn"})
    g.frames(20)
    g.shot("hint")
    m = g.state()["board"]["availableMatch"]
    g.tap(m[0])
    g.frames(20)
    g.shot("hint_tapped")

    # A reshuffle: the last move goes and every tile is dealt again.
    match_in_flight(g, 1, stuck_board(), 5, "reshuffle")

    g.level(1)
    g.send({"cmd": "click", "name": "pauseBtn"})
    g.frames(10)
    g.shot("pause")
    g.send({"cmd": "click", "name": "pausedContinueBtn"})
    g.send({"cmd": "click", "name": "collectionIconBtn"})
    g.frames(10)
    g.shot("collection")

    # A hint with too few rubies opens the rubies panel.
    g.send({"cmd": "storeSet", "key": "ruby_total", "value": 4})
    g.level(1)
    g.frames(120)
    g.send({"cmd": "click", "name": "searchBtn"})
    g.frames(20)
    g.shot("rubies_short")
    g.quit()


def tall_shots(data):
    for w, h in ((540, 1200), (1080, 2400)):
        g = Game(data, (w, h))
        g.frames(10)
        g.shot(f"menus_title_{w}x{h}")
        for button, name in (("settingButton", "settings"), ("classicLevels", "levels"), ("btnBattle", "battle")):
            g.send({"cmd": "click", "name": button})
            g.frames(20)
            g.shot(f"menus_{name}_{w}x{h}")
            g.send({"cmd": "back"})
        g.level(1)
        g.frames(10)
        g.shot(f"tall{w}x{h}")
        g.quit()


if __name__ == "__main__":
    import tempfile
    with tempfile.TemporaryDirectory() as d:
        play_shots(os.path.join(d, "a"))
        tall_shots(os.path.join(d, "b"))
