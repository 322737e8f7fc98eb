"""The level scene's backdrop and floor, and the light effects drawn over it."""

import math

import numpy as np

from .draw import (BLACK, Canvas, WHITE, aa, bevel_height, glow, mix, relief, rgb, sd_box,
    sd_circle, sd_poly, sd_segment, shade, smooth, vgrad, wrapping_noise)

def make_background():
    w, h = 1280, 720
    cv = Canvas(w, h)
    X, Y = cv.X, cv.Y
    top, bottom = rgb(38, 30, 86), rgb(20, 86, 118)
    base = vgrad(Y, top, bottom, 0, h)
    # Soft light from above the playfield.
    lift = np.exp(-(((X - w / 2) / 520) ** 2 + ((Y - 120) / 360) ** 2))
    base = mix(base, rgb(120, 110, 200), 0.35 * lift)
    cv.paint(base, 1.0)
    # Faint diamond lattice.
    u, v = (X + Y) / 80.0, (X - Y) / 80.0
    line = np.minimum(np.abs(u - np.round(u)), np.abs(v - np.round(v))) * 80.0
    cv.paint(WHITE, aa(line - 0.8), 0.045)
    rng = np.random.default_rng(71)
    for _ in range(26):
        bx, by = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.uniform(30, 110)
        cv.paint(rgb(200, 210, 255), smooth(sd_circle(X - bx, Y - by, r), r * 0.6), rng.uniform(0.03, 0.07))
    vig = np.hypot((X - w / 2) / (w * 0.62), (Y - h / 2) / (h * 0.62))
    cv.paint(rgb(8, 6, 24), np.clip(vig - 0.55, 0, 1) ** 1.5, 0.9)
    cv.save("background")


def make_floor():
    w, h = 512, 64
    cv = Canvas(w, h)
    X, Y = cv.X, cv.Y
    # Noise wraps horizontally so the strip tiles without a seam.
    n1 = wrapping_noise(w, h, 6, 2, seed=91)
    n2 = wrapping_noise(w, h, 24, 4, seed=92)
    grain = 0.5 + 0.5 * np.sin(2 * math.pi * (Y / 9.0 + 2.2 * n1) + 1.5 * n2)
    grain = grain ** 2.5
    wood = mix(rgb(158, 102, 56), rgb(112, 66, 32), grain)
    wood = mix(wood, rgb(176, 118, 68), 0.35 * n2)
    knots = np.exp(-(((X - 170) / 10) ** 2 + ((Y - 30) / 5) ** 2)) + np.exp(-(((X - 420) / 8) ** 2 + ((Y - 38) / 4) ** 2))
    wood = mix(wood, rgb(80, 44, 20), np.clip(knots, 0, 1) * 0.8)
    plank = sd_box(X - w / 2, Y - 28, w, 24, 0)
    hp = bevel_height(plank, 6, "round")
    lum, specular = relief(hp, shininess=16)
    cv.paint(shade(wood, lum, specular, 0.2), aa(plank))
    # Seams at the tile edge and in the middle.
    for sx in (0.0, w / 2, float(w)):
        cv.paint(rgb(50, 26, 10), aa(np.abs(X - sx) - 1.2) * aa(plank))
        cv.paint(rgb(200, 150, 100), aa(np.abs(X - sx - 2.5) - 0.6) * aa(plank), 0.4)
        for ny in (14, 42):
            for nx in (sx - 12, sx + 12):
                nail = sd_circle(X - nx, Y - ny, 3.5)
                cv.paint(rgb(40, 30, 24), aa(nail - 1))
                cv.paint(rgb(170, 170, 180), aa(nail), 0.9)
    cv.paint(rgb(255, 220, 170), aa(np.abs(Y - 5.5) - 1.0), 0.35)
    shadow = np.clip(1 - (Y - 52) / 12, 0, 1) * (Y > 52)
    cv.paint(BLACK, shadow, 0.45)
    cv.save("floor")


def make_spark():
    n = 32
    cv = Canvas(n, n)
    r = np.hypot(cv.X - n / 2, cv.Y - n / 2)
    cv.paint(WHITE, np.exp(-(r / 7.0) ** 2) * np.clip(1 - r / 16, 0, 1))
    cv.paint(WHITE, np.exp(-(r / 2.2) ** 2))
    cv.save("spark")


def make_light_glow():
    n = 256
    cv = Canvas(n, n)
    r = np.clip(np.hypot(cv.X - n / 2, cv.Y - n / 2) / (n / 2), 0, 1)
    cv.paint(WHITE, 0.85 * (1 - r) ** 2.4 + 0.15 * (1 - r) ** 10)
    cv.save("light-glow")


def make_explosion():
    n = 256
    cv = Canvas(n, n)
    X, Y = cv.X - n / 2, cv.Y - n / 2
    rng = np.random.default_rng(81)
    for i in range(12):
        a = 2 * math.pi * i / 12 + rng.uniform(-0.2, 0.2)
        rr = rng.uniform(78, 96)
        px, py = rr * math.cos(a), rr * math.sin(a)
        pr = rng.uniform(18, 28)
        cv.paint(rgb(70, 64, 70), smooth(sd_circle(X - px, Y - py, pr), 12), 0.55)
    glow(cv, n / 2, n / 2, 128, rgb(255, 140, 40), 0.8, power=1.6)

    def spikes(count, lo, hi, seed):
        r = np.random.default_rng(seed)
        pts = []
        for i in range(count * 2):
            a = math.pi * i / count + r.uniform(-0.08, 0.08)
            rad = r.uniform(hi * 0.85, hi) if i % 2 == 0 else r.uniform(lo * 0.9, lo)
            pts.append((rad * math.cos(a), rad * math.sin(a)))
        return pts

    outer = sd_poly(X, Y, spikes(14, 62, 112, 82)) - 3
    cv.paint(rgb(120, 30, 10), aa(outer - 3), 0.9)
    cv.paint(vgrad(Y, rgb(255, 150, 40), rgb(230, 70, 20), -110, 110), aa(outer))
    mid = sd_poly(X, Y, spikes(11, 44, 80, 83)) - 3
    cv.paint(rgb(255, 214, 70), aa(mid))
    core = np.hypot(X, Y)
    cv.paint(rgb(255, 250, 220), np.exp(-(core / 34) ** 2))
    for i in range(16):
        a = 2 * math.pi * i / 16 + rng.uniform(-0.15, 0.15)
        r0, r1 = rng.uniform(92, 102), rng.uniform(110, 122)
        seg = sd_segment(X, Y, r0 * math.cos(a), r0 * math.sin(a), r1 * math.cos(a), r1 * math.sin(a)) - 2.2
        cv.paint(rgb(255, 230, 120), aa(seg))
    cv.save("explosion")


def make_scenery():
    make_background()
    make_floor()
    make_spark()
    make_light_glow()
    make_explosion()
