"""The level map: each chapter's background, the level stones, the road between them, the
chapter tabs, the map's control icons and the title logo."""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

from . import paths
from .draw import (BLACK, Canvas, WHITE, aa, bevel_height, drop_shadow, mix, relief, rgb, sd_box, sd_circle,
    sd_poly, sd_segment, shade, smooth, sparkle, value_noise, vgrad)
from .overlay import icon, make_button

MAP_W, MAP_H = 1600, 900

# Each chapter's own country: sky top and bottom, three hill colours from far to near, and
# the accents scattered over the near hills.
CHAPTERS = [
    ("meadow", rgb(120, 190, 240), rgb(206, 236, 250),
     [rgb(120, 170, 120), rgb(86, 160, 80), rgb(60, 132, 58)], rgb(250, 236, 120)),
    ("canyon", rgb(236, 150, 90), rgb(252, 214, 150),
     [rgb(196, 120, 80), rgb(176, 92, 56), rgb(140, 66, 40)], rgb(255, 240, 200)),
    ("glacier", rgb(40, 44, 110), rgb(110, 150, 210),
     [rgb(150, 170, 220), rgb(190, 210, 240), rgb(225, 236, 250)], rgb(180, 240, 255)),
]


def hill_line(xs, seed, base, amp, waves):
    rng = np.random.default_rng(seed)
    y = np.full_like(xs, base, dtype=np.float64)
    for k in range(waves):
        f = rng.uniform(0.6, 2.6) * (k + 1)
        y += amp / (k + 1) * np.sin(xs / MAP_W * 2 * math.pi * f + rng.uniform(0, 6.28))
    return y


def make_map_background(index, chapter):
    name, sky_top, sky_bottom, hills, accent = chapter
    cv = Canvas(MAP_W, MAP_H)
    X, Y = cv.X, cv.Y
    cv.paint(vgrad(Y, sky_top, sky_bottom, 0, MAP_H * 0.55), 1.0)
    seed = 500 + 10 * index
    # A sun or moon low in the sky.
    sx, sy = MAP_W * (0.78 if index != 2 else 0.2), MAP_H * 0.16
    cv.paint(accent, smooth(sd_circle(X - sx, Y - sy, 150), 220), 0.35)
    cv.paint(mix(accent, WHITE, 0.5), aa(sd_circle(X - sx, Y - sy, 58)), 0.95)
    if index == 2:
        rng = np.random.default_rng(seed + 1)
        for _ in range(120):
            px, py = rng.uniform(0, MAP_W), rng.uniform(0, MAP_H * 0.45)
            cv.paint(WHITE, aa(sd_circle(X - px, Y - py, rng.uniform(0.8, 2.2))), rng.uniform(0.4, 0.9))
    noise = value_noise(MAP_W, MAP_H, 9, seed=seed + 2)
    xs = cv.X[0]
    for k, colour in enumerate(hills):
        top = hill_line(xs, seed + 3 + k, MAP_H * (0.34 + 0.2 * k), 60 - 12 * k, 3)
        inside = Y > top[None, :]
        depth = np.clip((Y - top[None, :]) / MAP_H, 0, 1)
        body = mix(colour, colour * 0.7, depth * 1.6)
        body = mix(body, colour * 1.12, (noise - 0.5) * 0.6 + 0.1)
        cv.paint(np.clip(body, 0, 1), inside * 1.0)
        # A bright rim where the light catches the ridge.
        rim = np.exp(-((Y - top[None, :]) / 5.0) ** 2) * inside
        cv.paint(mix(colour, WHITE, 0.45), rim, 0.6)
    rng = np.random.default_rng(seed + 7)
    near = hill_line(xs, seed + 5, MAP_H * 0.74, 36, 3)
    for _ in range(60):
        px = rng.uniform(0, MAP_W)
        py = near[int(px) % MAP_W] + rng.uniform(20, MAP_H * 0.26)
        r = rng.uniform(5, 14)
        if index == 0:
            # Flowers.
            cv.paint(rng.choice([rgb(255, 120, 150), rgb(255, 240, 120), WHITE]), aa(sd_circle(X - px, Y - py, r * 0.6)), 0.9)
        elif index == 1:
            # Pebbles.
            cv.paint(rgb(120, 60, 36), aa(sd_circle(X - px, Y - py, r)), 0.55)
        else:
            # Ice crystals.
            cv.paint(WHITE, aa(sd_poly(X - px, Y - py, [(0, -r), (r * 0.5, 0), (0, r), (-r * 0.5, 0)])), 0.8)
    vig = np.hypot((X - MAP_W / 2) / (MAP_W * 0.7), (Y - MAP_H / 2) / (MAP_H * 0.7))
    cv.paint(BLACK, np.clip(vig - 0.6, 0, 1) ** 1.4, 0.7)
    cv.save("map-chapter-%d" % (index + 1))


def stone(name, top, bottom, rim, seed, glow=None):
    n = 256
    cv = Canvas(n, n)
    X, Y = cv.X - n / 2, cv.Y - n / 2
    if glow is not None:
        cv.paint(glow, smooth(sd_circle(X, Y, 96), 70), 0.8)
    drop_shadow(cv, lambda x, y: sd_circle(x - n / 2, y - n / 2, 96), dx=4, dy=10, blur=18)
    d = sd_circle(X, Y, 96)
    cv.paint(rim * 0.45, aa(d - 6))
    hr = bevel_height(d, 14, "round")
    lum, specular = relief(hr, shininess=30)
    cv.paint(shade(vgrad(Y, mix(rim, WHITE, 0.35), rim * 0.7, -96, 96), lum, specular, 0.6), aa(d))
    di = sd_circle(X, Y, 78)
    grain = value_noise(n, n, 10, seed=seed)
    hi = bevel_height(di, 26, "round") + grain * 6
    lum2, spec2 = relief(hi, shininess=18)
    face = vgrad(Y, top, bottom, -78, 78)
    face = mix(face, face * 0.82, grain)
    cv.paint(shade(face, lum2, spec2, 0.35), aa(di))
    cv.paint(WHITE, smooth(sd_circle(X + 28, Y + 34, 30), 30) * (Y < 0), 0.22)
    cv.save(name)


def make_stones():
    stone("stone-open", rgb(110, 150, 230), rgb(50, 80, 170), rgb(250, 210, 90), 601)
    stone("stone-next", rgb(255, 200, 90), rgb(220, 120, 30), rgb(255, 240, 170), 602, glow=rgb(255, 220, 120))
    stone("stone-locked", rgb(130, 130, 145), rgb(80, 80, 96), rgb(150, 150, 165), 603)
    n = 64
    cv = Canvas(n, n)
    X, Y = cv.X - n / 2, cv.Y - n / 2
    d = sd_circle(X, Y, 22)
    cv.paint(rgb(60, 40, 20), aa(d - 3), 0.5)
    lum, specular = relief(bevel_height(d, 8, "round"))
    cv.paint(shade(vgrad(Y, rgb(255, 244, 214), rgb(214, 188, 140), -22, 22), lum, specular, 0.4), aa(d))
    cv.save("road-dot")
    # The plate under a stone's name and coins: a pill, white to be tinted, its ends drawn as
    # caps and its middle stretched to the text's width.
    w, h = 128, 64
    cv = Canvas(w, h)
    cv.paint(WHITE, aa(sd_box(cv.X - w / 2, cv.Y - h / 2, w / 2 - 1, h / 2 - 1, h / 2 - 1)))
    cv.save("label-plate")


def make_tabs():
    for i, colour in enumerate([rgb(72, 170, 80), rgb(220, 130, 50), rgb(90, 130, 230)]):
        make_button("tab-chapter-%d" % (i + 1), colour)


def make_map_icons():
    save = icon
    save("icon-arrow-left", lambda X, Y: sd_poly(X, Y, [(24, -34), (-28, 0), (24, 34)]) - 6)
    save("icon-arrow-right", lambda X, Y: sd_poly(X, Y, [(-24, -34), (28, 0), (-24, 34)]) - 6)
    save("icon-check", lambda X, Y: np.minimum(sd_segment(X, Y, -30, 2, -8, 26), sd_segment(X, Y, -8, 26, 32, -26)) - 9)
    save("icon-minimise", lambda X, Y: sd_box(X, Y - 22, 34, 8, 4))

    def bag(X, Y):
        body = sd_poly(X, Y, [(-34, -12), (34, -12), (28, 38), (-28, 38)]) - 4
        handle = np.abs(np.hypot(X, Y + 12) - 18) - 5
        return np.minimum(body, np.where(Y < -12, handle, 1e3))

    save("icon-shop", bag)

    def screen(X, Y):
        frame = sd_box(X, Y - 4, 40, 28, 6)
        hole = sd_poly(X, Y, [(-10, -18), (16, -4), (-10, 10)])
        stand = sd_box(X, Y - 40, 16, 4, 2)
        return np.minimum(np.maximum(frame, -hole), stand)

    save("icon-ad", screen)

    def gear(X, Y):
        r, a = np.hypot(X, Y), np.arctan2(Y, X)
        # Eight square-ish teeth round a ring with a hole.
        teeth = np.clip(np.cos(8 * a) * 3, -1, 1)
        outer = r - (30 + 7 * teeth)
        return np.maximum(outer, -(r - 12))

    save("icon-settings", gear)


def text_mask(text, size, width, height):
    font = ImageFont.truetype(str(paths.FONTS / "DejaVuSans-Bold.ttf"), size)
    img = Image.new("L", (width, height), 0)
    draw = ImageDraw.Draw(img)
    box = draw.textbbox((0, 0), text, font=font)
    x = (width - (box[2] - box[0])) / 2 - box[0]
    y = (height - (box[3] - box[1])) / 2 - box[1]
    draw.text((x, y), text, font=font, fill=255)
    return np.asarray(img, dtype=np.float64) / 255.0


def make_title():
    w, h = 900, 300
    cv = Canvas(w, h)
    Y = cv.Y
    m = text_mask("Velmora", 190, w, h)
    # A thick dark edge and a soft glow, then the gold face with a light band.
    grown = np.asarray(Image.fromarray((m * 255).astype(np.uint8)).filter(
        ImageFilter.MaxFilter(13)), dtype=np.float64) / 255.0
    cv.paint(rgb(255, 200, 80), np.clip(grown, 0, 1) ** 0.5 * 0.35, 1.0)
    cv.paint(rgb(50, 24, 70), grown)
    face = vgrad(Y, rgb(255, 244, 170), rgb(236, 140, 30), 60, 240)
    cv.paint(face, m)
    cv.paint(WHITE, m * np.clip(1 - np.abs(Y - 110) / 26, 0, 1), 0.35)
    for sx, sy, s in [(120, 70, 22), (790, 90, 16), (700, 230, 12)]:
        sparkle(cv, sx, sy, s)
    cv.save("title")


def make_map():
    for i, chapter in enumerate(CHAPTERS):
        make_map_background(i, chapter)
    make_stones()
    make_tabs()
    make_map_icons()
    make_title()
