"""Plays the game in a window as a person would: it looks at the window's pixels and moves the
mouse and presses keys through X (xdotool), so everything goes in through the window and into
the run's replay. Needs an X display (the record script starts Xvfb), xdotool and Python's PIL."""

import colorsys
import os
import subprocess
import time

from PIL import ImageGrab

# Hue ranges (degrees) of the stones' colours; the field's sky is darker than any stone.
HUES = [("gem-red", 345, 15), ("gem-orange", 18, 40), ("gem-yellow", 42, 65), ("gem-green", 95, 160),
        ("gem-cyan", 170, 195), ("gem-blue", 205, 235), ("gem-purple", 255, 285), ("gem-pink", 300, 340)]


def stone_kind(r, g, b):
    h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
    if v < 0.2:
        return "bomb"  # the only black thing over the field
    if s < 0.25 or v < 0.6:
        return None
    h *= 360
    for name, lo, hi in HUES:
        if (lo <= h <= hi) if lo < hi else (h >= lo or h <= hi):
            return name
    return None


def find_stones(img, box, cell=4, min_cells=15):
    """The stones inside box (x0, y0, x1, y1) as (kind, x, y), by colour blobs."""
    x0, y0, x1, y1 = box
    px = img.load()
    gw, gh = (x1 - x0) // cell, (y1 - y0) // cell
    grid = [[stone_kind(*px[x0 + i * cell + cell // 2, y0 + j * cell + cell // 2][:3]) for i in range(gw)]
            for j in range(gh)]
    seen = [[False] * gw for _ in range(gh)]
    stones = []
    for j in range(gh):
        for i in range(gw):
            k = grid[j][i]
            if not k or seen[j][i]:
                continue
            stack, cells = [(i, j)], []
            seen[j][i] = True
            while stack:
                a, b = stack.pop()
                cells.append((a, b))
                for c, d in ((a + 1, b), (a - 1, b), (a, b + 1), (a, b - 1)):
                    if 0 <= c < gw and 0 <= d < gh and not seen[d][c] and grid[d][c] == k:
                        seen[d][c] = True
                        stack.append((c, d))
            if len(cells) >= min_cells:
                cx = x0 + (sum(c[0] for c in cells) / len(cells) + 0.5) * cell
                cy = y0 + (sum(c[1] for c in cells) / len(cells) + 0.5) * cell
                stones.append((k, round(cx), round(cy)))
    return stones


def spacing(stones):
    ds = []
    for _, x, y in stones:
        near = [((x - a) ** 2 + (y - b) ** 2) ** 0.5 for _, a, b in stones if (a, b) != (x, y)]
        if near:
            ds.append(min(near))
    ds.sort()
    return ds[len(ds) // 2] if ds else 0


def longest_run(stones, kind=None, reach=1.45, start=None):
    """The longest chain of neighbouring stones of one kind (each within reach spacings of the one
    before), as points to slide through; from the stone at start, when given."""
    step = spacing(stones)
    best = []
    kinds = {k for k, _, _ in stones} if kind is None else {kind}
    for k in kinds - {"bomb"}:
        pts = [(x, y) for kk, x, y in stones if kk == k]

        def near(a, b):
            return ((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5 <= reach * step

        def walk(path, budget=[0]):
            nonlocal best
            budget[0] += 1
            if len(path) > len(best):
                best = list(path)
            if budget[0] > 20000:
                return
            for p in pts:
                if p not in path and near(path[-1], p):
                    path.append(p)
                    walk(path, budget)
                    path.pop()

        for p in pts if start is None else [start] if start in pts else []:
            walk([p], [0])
    return best


class Game:
    def __init__(self, binary, args, data_dir, replay_dir, log, size=(960, 640)):
        self.size = size
        self.log = log
        cmd = [binary, "--window", "%dx%d" % size, "--data-dir", data_dir, "--replay-dir", replay_dir, "--log", log]
        self.proc = subprocess.Popen(cmd + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The only window of the display the record script made.
        out = subprocess.run(["xdotool", "search", "--sync", "--name", "^Velmora$"], capture_output=True, text=True,
                             timeout=60).stdout.split()
        self.wid = out[0]
        time.sleep(1)

    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True)

    def shot(self, path=None):
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.wid], capture_output=True,
                                  text=True, check=True).stdout
        g = dict(line.split("=", 1) for line in geometry.split())
        x, y, w, h = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        img = ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=os.environ["DISPLAY"]).convert("RGB")
        if path:
            img.save(path)
        return img

    def move(self, x, y):
        self.xdo("mousemove", "--window", self.wid, x, y)

    def click(self, x, y, wait=0.6):
        self.move(x, y)
        time.sleep(0.08)
        self.xdo("click", 1)
        time.sleep(wait)

    def key(self, name, wait=0.5):
        self.xdo("key", "--window", self.wid, name)
        time.sleep(wait)

    def slide(self, points, wait=1.5):
        """Presses at the first point, moves through the others in small steps, lets go at the last."""
        (x, y) = points[0]
        self.move(x, y)
        time.sleep(0.08)
        self.xdo("mousedown", 1)
        for (a, b) in points[1:]:
            for t in (0.25, 0.5, 0.75, 1.0):
                self.move(round(x + (a - x) * t), round(y + (b - y) * t))
                time.sleep(0.03)
            x, y = a, b
        time.sleep(0.08)
        self.xdo("mouseup", 1)
        time.sleep(wait)

    def logged(self, text):
        try:
            return text in open(self.log, errors="replace").read()
        except FileNotFoundError:
            return False

    def wait_for_log(self, text, seconds=60):
        end = time.time() + seconds
        while time.time() < end:
            if self.logged(text):
                return True
            time.sleep(0.2)
        return False

    def end(self):
        """Quits as a closed window does: the replay ends on the game's own quit."""
        self.proc.terminate()
        self.proc.wait(timeout=60)
