"""Pickups and the play screen's counters: coin, diamond, hearts and stars, hourglasses, the lock."""

import math

import numpy as np

from .draw import (Canvas, WHITE, aa, bevel_height, drop_shadow, heart_pts, mix, relief, rgb,
    sd_box, sd_circle, sd_ellipse, sd_poly, sd_segment, shade, smooth, sparkle, star_pts, tube,
    vgrad)


GOLD = rgb(255, 196, 40)


def make_coin():
    n = 128
    cv = Canvas(n, n)
    X, Y = cv.X - n / 2, cv.Y - n / 2
    r = 54.0
    drop_shadow(cv, lambda x, y: sd_circle(x - n / 2, y - n / 2, r), dx=3, dy=5, blur=10)
    d = sd_circle(X, Y, r)
    cv.paint(rgb(110, 60, 0), aa(d - 3))
    # Raised rim, sunken field, raised star.
    rim = bevel_height(d, 8, "round")
    field = sd_circle(X, Y, r - 11)
    h = rim - 4 * aa(field, 3)
    st = sd_poly(X, Y - 2, star_pts(5, 28, 12)) - 2
    h = h + bevel_height(st, 6, "round") * aa(st)
    lum, specular = relief(h, strength=1.2, shininess=24)
    base = vgrad(Y, rgb(255, 226, 110), rgb(226, 150, 20), -r, r)
    cv.paint(shade(base, lum, specular, 0.7), aa(d))
    cv.paint(rgb(150, 90, 0), aa(np.abs(field) - 0.8), 0.5)
    sparkle(cv, n / 2 - 26, n / 2 - 28, 12)
    cv.save("coin")


def make_diamond():
    n = 128
    cv = Canvas(n, n)
    X, Y = cv.X - n / 2, cv.Y - n / 2
    # Brilliant cut seen from the side: crown on top, pavilion below.
    top, girdle, tip = -34.0, -12.0, 50.0
    outline = [(-30, top), (30, top), (54, girdle), (0, tip), (-54, girdle)]
    drop_shadow(cv, lambda x, y: sd_poly(x - n / 2, y - n / 2, outline), dx=3, dy=5, blur=10)
    d = sd_poly(X, Y, outline)
    cv.paint(rgb(10, 60, 110), aa(d - 3.5))
    facets = [
        ([(-30, top), (-10, top), (-22, girdle)], 0.95),
        ([(-10, top), (10, top), (0, girdle)], 0.8),
        ([(10, top), (30, top), (22, girdle)], 0.65),
        ([(-30, top), (-22, girdle), (-54, girdle)], 1.0),
        ([(30, top), (54, girdle), (22, girdle)], 0.55),
        ([(-10, top), (0, girdle), (-22, girdle)], 0.9),
        ([(10, top), (22, girdle), (0, girdle)], 0.72),
        ([(-54, girdle), (-22, girdle), (0, tip)], 0.85),
        ([(-22, girdle), (0, girdle), (0, tip)], 0.7),
        ([(0, girdle), (22, girdle), (0, tip)], 0.55),
        ([(22, girdle), (54, girdle), (0, tip)], 0.42),
    ]
    light = rgb(200, 245, 255)
    deep = rgb(40, 150, 230)
    for pts, b in facets:
        fd = sd_poly(X, Y, pts)
        col = mix(deep, light, b)
        col = vgrad(Y, mix(col, WHITE, 0.2), col, top, tip)
        cv.paint(col, aa(fd + 0.3))
    for pts, _ in facets:
        cv.paint(WHITE, aa(np.abs(sd_poly(X, Y, pts)) - 0.6), 0.35)
    sparkle(cv, n / 2 - 22, n / 2 - 30, 14)
    sparkle(cv, n / 2 + 30, n / 2 + 2, 8, opacity=0.8)
    cv.save("diamond")


def icon_shape(name, sdf, color, full, n=128, symbol_scale=None):
    cv = Canvas(n, n)
    X, Y = cv.X - n / 2, cv.Y - n / 2
    d = sdf(X, Y)
    if full:
        drop_shadow(cv, lambda x, y: sdf(x - n / 2, y - n / 2), dx=3, dy=5, blur=10)
        cv.paint(color * 0.3, aa(d - 4))
        h = bevel_height(d, 16, "round")
        lum, specular = relief(h, strength=0.9)
        base = vgrad(Y, mix(color, WHITE, 0.25), color * 0.78, -50, 50)
        cv.paint(shade(base, lum, specular, 0.55), aa(d))
        e = sd_ellipse(X + 10, Y + 22, 32, 16)
        cv.paint(WHITE, smooth(e, 10) * aa(d + 6), 0.45)
        sparkle(cv, n / 2 - 22, n / 2 - 24, 10)
    else:
        # An empty slot: dark, sunken, still clearly the same outline.
        cv.paint(rgb(20, 20, 30), aa(d - 4), 0.8)
        h = -bevel_height(d, 10, "round")
        lum, _ = relief(h, strength=0.9)
        cv.paint(shade(rgb(70, 70, 90), lum, np.zeros_like(lum)), aa(d), 0.85)
    cv.save(name)


def make_hud_icons():
    heart = lambda X, Y: sd_poly(X, Y, heart_pts(3.25, 0, 4)) - 1
    star = lambda X, Y: sd_poly(X, Y - 4, star_pts(5, 58, 27)) - 5
    icon_shape("heart-full", heart, rgb(232, 40, 64), True)
    icon_shape("heart-empty", heart, rgb(232, 40, 64), False)
    icon_shape("star", star, rgb(255, 198, 30), True)
    icon_shape("star-empty", star, rgb(255, 198, 30), False)


def hourglass(phase, phases=4):
    w, h = 128, 192
    cv = Canvas(w, h)
    X, Y = cv.X - w / 2, cv.Y - h / 2
    wood = rgb(150, 92, 44)
    # Glass: two bulbs joined at a narrow neck.
    bulb_h, neck = 70.0, 5.0

    def half_width(y):
        t = np.clip(np.abs(y) / bulb_h, 0.0, 1.0)
        return neck + 31.0 * np.sin(t * math.pi * 0.86) ** 0.9 * (1.0 - 0.35 * (1.0 - t) ** 4)

    glass = np.abs(X) - half_width(Y)
    glass = np.maximum(glass / 1.25, np.abs(Y) - bulb_h)
    drop_shadow(cv, lambda x, y: sd_box(x - w / 2, y - h / 2, 46, 88, 10), dx=3, dy=5, blur=12, opacity=0.35)
    cv.paint(rgb(200, 230, 250), aa(glass), 0.25)

    fill = 1.0 - phase / phases  # share of sand still on top
    sand = rgb(236, 186, 90)
    sand_dark = rgb(200, 140, 60)
    inside = aa(glass + 2.5)
    if fill > 0:
        # Top bulb drains from the surface down, with a dip over the neck.
        level = -4.0 - fill * (bulb_h - 14)
        dip = 10.0 * (1.0 - np.clip(np.abs(X) / 26.0, 0, 1)) * (fill < 1.0)
        top_sand = (Y > level + dip) & (Y < 0)
        col = vgrad(Y, sand, sand_dark, level, 0)
        cv.paint(col, top_sand * inside)
    if 0 < phase:
        # Pile grows from the bottom; peaked in the middle.
        amount = 1.0 - fill
        base_level = bulb_h - 4 - amount * (bulb_h - 18)
        peak = 14.0 * amount * (1.0 - np.clip(np.abs(X) / 30.0, 0, 1))
        pile = (Y > base_level - peak) & (Y > 0)
        col = vgrad(Y, sand, sand_dark, base_level - 14, bulb_h)
        cv.paint(col, pile * inside)
    if 0 < phase < phases:
        stream = sd_box(X, Y - 18, 1.6, 20, 1.0)
        cv.paint(sand, aa(stream) * (Y > -2))
    # Glass highlights and rim.
    cv.paint(WHITE, aa(np.abs(glass) - 1.0), 0.6)
    streak = sd_segment(X, Y, -22, -50, -12, -16) - 3
    streak2 = sd_segment(X, Y, -12, 18, -24, 48) - 2.5
    cv.paint(WHITE, smooth(np.minimum(streak, streak2), 3), 0.55)
    # Wooden caps and posts.
    for sy in (-1, 1):
        cap = sd_box(X, Y - sy * 80, 52, 10, 5)
        cv.paint(rgb(60, 30, 10), aa(cap - 2.5))
        hc = bevel_height(cap, 6, "round")
        lum, specular = relief(hc)
        cv.paint(shade(vgrad(Y - sy * 80, mix(wood, WHITE, 0.2), wood * 0.7, -10, 10), lum, specular, 0.3), aa(cap))
    for sx in (-1, 1):
        post = sd_box(X - sx * 43, Y, 4.5, 72, 2)
        cv.paint(rgb(60, 30, 10), aa(post - 2))
        hp = tube(X - sx * 43, 5.0)
        lum, specular = relief(hp)
        cv.paint(shade(wood, lum, specular, 0.3), aa(post))
    cv.save("hourglass-%d" % phase)


def make_hourglasses():
    for phase in range(5):
        hourglass(phase)


def make_lock():
    n = 128
    cv = Canvas(n, n)
    X, Y = cv.X - n / 2, cv.Y - n / 2
    body = lambda x, y: sd_box(x, y - 22, 40, 32, 9)
    shackle_c = np.where(Y < -6, np.abs(np.hypot(X, Y + 6) - 25), np.abs(np.abs(X) - 25) + np.maximum(Y - 10 + 6, 0))
    drop_shadow(cv, lambda x, y: body(x - n / 2, y - n / 2), dx=3, dy=5, blur=10)
    ds = shackle_c - 7
    cv.paint(rgb(30, 30, 40), aa(ds - 3) * (Y < 10))
    hs = tube(shackle_c, 7.0)
    lum, specular = relief(hs, shininess=30)
    cv.paint(shade(rgb(175, 180, 196), lum, specular, 0.8), aa(ds) * (Y < 10))
    d = body(X, Y)
    cv.paint(rgb(90, 50, 0), aa(d - 3.5))
    hb = bevel_height(d, 10, "round")
    lumb, specb = relief(hb)
    cv.paint(shade(vgrad(Y, rgb(255, 220, 100), rgb(214, 140, 20), -10, 54), lumb, specb, 0.6), aa(d))
    key = np.minimum(sd_circle(X, Y - 16, 8), sd_poly(X, Y, [(-5, 18), (5, 18), (7, 38), (-7, 38)]) - 1)
    hk = -bevel_height(key, 4)
    lumk, _ = relief(hk)
    cv.paint(shade(rgb(70, 40, 10), lumk, np.zeros_like(lumk)), aa(key))
    sparkle(cv, n / 2 - 26, n / 2 + 2, 9)
    cv.save("lock")


def make_hud():
    make_coin()
    make_diamond()
    make_hud_icons()
    make_hourglasses()
    make_lock()
