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
    make_scalable_icon()


# The same picture as vectors, for desktops that scale icons (hicolor "scalable"): the tile, its
# glow and rim, and the three gems with their bevels and sparkles, in the PNGs' 512 layout.
HEART = ("M 0 -0.2 C 0.05 -0.5 0.5 -0.55 0.5 -0.15 C 0.5 0.15 0.2 0.3 0 0.5 "
         "C -0.2 0.3 -0.5 0.15 -0.5 -0.15 C -0.5 -0.55 -0.05 -0.5 0 -0.2 Z")


def square(half, radius):
    return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g"/>' % (-half, -half, 2 * half, 2 * half, radius)


def svg_gem(cx, cy, size, angle, grad, outline, outer, inner):
    """A gem: a soft shadow, dark outline, gradient body, a pale bevel and a lighter raised centre."""
    def shape(fill, scale, extra=""):
        return '<g transform="scale(%g)" fill="%s"%s>%s</g>' % (scale, fill, extra, outer if scale > 0.7 else inner)
    return "".join((
        '<g transform="translate(%g %g) rotate(%g) scale(%g)">' % (cx + 5, cy + 8, angle, size),
        shape("#000000", 1.0, ' fill-opacity="0.3"'),
        '</g>',
        '<g transform="translate(%g %g) rotate(%g) scale(%g)">' % (cx, cy, angle, size),
        shape(outline, 1.0),
        shape("url(#%s)" % grad, 0.92),
        shape("#ffffff", 0.58, ' fill-opacity="0.45"'),
        shape("url(#%s-inner)" % grad, 0.5),
        '</g>',
    ))


def sparkle(x, y, r):
    return ('<path fill="#ffffff" d="M %g %g Q %g %g %g %g Q %g %g %g %g Q %g %g %g %g Q %g %g %g %g Z"/>'
            % (x, y - r, x, y, x + r, y, x, y, x, y + r, x, y, x - r, y, x, y, x, y - r))


def make_scalable_icon():
    gradients = "".join(
        '<linearGradient id="%s" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="%s"/>'
        '<stop offset="1" stop-color="%s"/></linearGradient>' % g
        for g in (("red", "#f07080", "#b01830"), ("blue", "#88b0ff", "#2050c0"), ("green", "#80e890", "#1c8a34"),
                  ("red-inner", "#ffb8c4", "#e05870"), ("blue-inner", "#d0e0ff", "#6890e8"),
                  ("green-inner", "#c8f8d0", "#50c068")))
    heart = '<path d="%s"/>' % HEART
    gems = (
        svg_gem(174, 318, 128, 32, "blue", "#10204a", square(0.5, 0.06), square(0.5, 0.04)),
        svg_gem(348, 328, 134, 7, "green", "#0c3a18", square(0.5, 0.12), square(0.5, 0.08)),
        svg_gem(256, 196, 196, 4, "red", "#4a0c16", heart, heart),
    )
    svg = "".join((
        '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">',
        '<defs>',
        '<linearGradient id="tile" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#543ca8"/>'
        '<stop offset="1" stop-color="#1c1646"/></linearGradient>',
        '<radialGradient id="glow"><stop offset="0" stop-color="#9678ff" stop-opacity="0.5"/>'
        '<stop offset="1" stop-color="#9678ff" stop-opacity="0"/></radialGradient>',
        gradients,
        '</defs>',
        '<rect x="31" y="38" width="450" height="450" rx="102" fill="#000000" fill-opacity="0.3"/>',
        '<rect x="31" y="31" width="450" height="450" rx="102" fill="url(#tile)"/>',
        '<circle cx="256" cy="236" r="174" fill="url(#glow)"/>',
        '<rect x="34" y="34" width="444" height="444" rx="99" fill="none" stroke="#ffffff" '
        'stroke-opacity="0.18" stroke-width="3"/>',
        "".join(gems),
        sparkle(205, 130, 16), sparkle(125, 282, 13), sparkle(318, 272, 12),
        '</svg>\n',
    ))
    (paths.ICONS / "velmora.svg").write_text(svg)
