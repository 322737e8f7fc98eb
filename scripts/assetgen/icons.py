"""The application icon in the sizes desktops look for (hicolor theme): a tilted stack of three
of the game's own gems on a deep rounded tile. Drawn once large from the tiles already made,
then reduced, so every size is the same picture."""


import numpy as np
from PIL import Image

from . import paths
from .draw import Canvas, WHITE, aa, drop_shadow, glow, rgb, sd_box, smooth, vgrad

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
# The daily reminder's desktop notification shows the same picture; the scheduler looks for
# these two names among the images.
NOTIFICATION = (("large_icon", 128), ("small_icon", 48))
BIG = 1024


def backdrop():
    cv = Canvas(BIG, BIG)
    X, Y = cv.X - BIG / 2, cv.Y - BIG / 2
    half = BIG * 0.44
    d = sd_box(X, Y, half, half, BIG * 0.2)
    drop_shadow(cv, lambda x, y: sd_box(x - BIG / 2, y - BIG / 2, half, half, BIG * 0.2), dx=0, dy=14, blur=36)
    cv.paint(vgrad(Y, rgb(84, 60, 168), rgb(28, 22, 70), -half, half), aa(d))
    # A soft light behind the gems and a thin bright rim.
    glow(cv, BIG / 2, BIG * 0.46, BIG * 0.34, rgb(150, 120, 255), opacity=0.5)
    cv.paint(WHITE, smooth(np.abs(d + 6) - 3, 4), 0.18)
    return cv.image()


def gem(name, size, angle):
    img = Image.open(paths.IMAGES / (name + ".png")).convert("RGBA")
    img = img.resize((size, size), Image.LANCZOS)
    return img.rotate(angle, resample=Image.BICUBIC, expand=True)


def make_icons():
    paths.ICONS.mkdir(parents=True, exist_ok=True)
    icon = backdrop()
    # Back to front: the gems rest on one another as they do in the field.
    for name, size, (cx, cy), angle in (
        ("gem-blue", 400, (0.34, 0.62), 14),
        ("gem-green", 380, (0.68, 0.64), -10),
        ("gem-red", 470, (0.5, 0.36), 4),
    ):
        g = gem(name, size, angle)
        icon.alpha_composite(g, (int(BIG * cx - g.width / 2), int(BIG * cy - g.height / 2)))
    for s in SIZES:
        icon.resize((s, s), Image.LANCZOS).save(paths.ICONS / ("velmora-%d.png" % s), optimize=True)
    for name, s in NOTIFICATION:
        icon.resize((s, s), Image.LANCZOS).save(paths.IMAGES / (name + ".png"), optimize=True)
