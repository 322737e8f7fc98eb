"""The interface: the panel, buttons, control icons and powerup badges."""

import math

import numpy as np

from .draw import (BLACK, Canvas, WHITE, aa, bevel_height, drop_shadow, heart_pts, mix, relief, rgb,
    sd_box, sd_circle, sd_ellipse, sd_poly, sd_segment, shade, smooth, star_pts, tube, vgrad)

PANEL_INSET = 64  # nine-slice border; everything that varies stays inside it


def make_panel():
    w, h = 512, 384
    cv = Canvas(w, h)
    X, Y = cv.X - w / 2, cv.Y - h / 2
    box = lambda x, y: sd_box(x, y, w / 2 - 12, h / 2 - 12, 40)
    drop_shadow(cv, lambda x, y: box(x - w / 2, y - h / 2), dx=0, dy=5, blur=14, opacity=0.5)
    d = box(X, Y)
    cv.paint(rgb(18, 16, 40), aa(d))
    dr = d + 5
    hr = bevel_height(dr, 10, "round")
    lum, specular = relief(hr)
    body = rgb(52, 48, 104)
    cv.paint(shade(body, lum, specular, 0.35), aa(dr))
    # Sheen confined to the top border slice so stretching leaves it intact.
    sheen = np.clip(1.0 - (cv.Y - 17) / 40.0, 0, 1) * (cv.Y < PANEL_INSET)
    cv.paint(WHITE, sheen * aa(dr + 6), 0.12)
    trim = np.abs(d + 20) - 1.5
    cv.paint(rgb(240, 196, 90), aa(trim), 0.85)
    cv.paint(rgb(110, 70, 20), aa(np.abs(d + 22.5) - 0.8), 0.5)
    cv.save("panel")


def make_button(name, color):
    w, h = 256, 96
    cv = Canvas(w, h)
    X, Y = cv.X - w / 2, cv.Y - h / 2
    face = lambda x, y: sd_box(x, y + 3, 118, 38, 36)
    lip = lambda x, y: sd_box(x, y - 3, 118, 38, 36)
    drop_shadow(cv, lambda x, y: lip(x - w / 2, y - h / 2), dx=0, dy=4, blur=10, opacity=0.45)
    cv.paint(color * 0.25, aa(lip(X, Y) - 3))
    cv.paint(color * 0.55, aa(lip(X, Y)))
    cv.paint(color * 0.25, aa(face(X, Y) - 1.5), 0.6)
    d = face(X, Y)
    hf = bevel_height(d, 10, "round")
    lum, specular = relief(hf)
    base = vgrad(Y, mix(color, WHITE, 0.3), color * 0.85, -36, 36)
    cv.paint(shade(base, lum, specular, 0.4), aa(d))
    gloss = sd_box(X, Y + 20, 104, 12, 12)
    cv.paint(WHITE, smooth(gloss, 6) * np.clip(1 - (Y + 28) / 22, 0, 1), 0.35)
    cv.save(name)


def glyph(cv, sdf, fill=WHITE, outline=rgb(28, 26, 52), width=4.0):
    """A white symbol that reads on any background: shadow, dark edge, raised face."""
    X, Y = cv.X, cv.Y
    cv.paint(BLACK, smooth(sdf(X - 2, Y - 4) - width, 8), 0.35)
    d = sdf(X, Y)
    cv.paint(outline, aa(d - width))
    h = bevel_height(d, 6, "round")
    lum, specular = relief(h)
    base = vgrad(Y, np.asarray(fill), np.asarray(fill) * 0.84, Y.min(), Y.max())
    cv.paint(shade(base, lum, specular, 0.3), aa(d))


def arc_sdf(X, Y, r, thick, half_angle):
    ang = np.abs(np.arctan2(Y, X))
    ring = np.abs(np.hypot(X, Y) - r) - thick
    # Round caps at both ends.
    ex, ey = r * math.cos(half_angle), r * math.sin(half_angle)
    caps = np.minimum(np.hypot(X - ex, Y - ey), np.hypot(X - ex, Y + ey)) - thick
    return np.where(ang < half_angle, ring, caps)


def icon(name, sdf, n=128):
    """A control icon: `sdf` is centred on the square."""
    c = n / 2
    cv = Canvas(n, n)
    glyph(cv, lambda x, y: sdf(x - c, y - c))
    cv.save(name)


def make_icons():
    icon("icon-pause", lambda X, Y: np.minimum(sd_box(X - 18, Y, 10, 34, 5), sd_box(X + 18, Y, 10, 34, 5)))
    icon("icon-play", lambda X, Y: sd_poly(X, Y, [(-22, -31), (32, 0), (-22, 31)]) - 6)

    def close(X, Y):
        a = sd_segment(X, Y, -28, -28, 28, 28)
        b = sd_segment(X, Y, -28, 28, 28, -28)
        return np.minimum(a, b) - 9

    icon("icon-close", close)

    def speaker(X, Y):
        x = X + 12
        body = sd_box(x + 22, Y, 10, 14, 3)
        cone = sd_poly(x, Y, [(-16, -14), (6, -34), (6, 34), (-16, 14)]) - 3
        waves = np.minimum(arc_sdf(x - 8, Y, 24, 4.5, 0.85), arc_sdf(x - 8, Y, 40, 4.5, 0.85))
        return np.minimum(np.minimum(body, cone), waves)

    icon("icon-sound", speaker)

    def note(X, Y):
        def head(cx, cy):
            a = -0.45
            u = (X - cx) * math.cos(a) + (Y - cy) * math.sin(a)
            v = -(X - cx) * math.sin(a) + (Y - cy) * math.cos(a)
            return sd_ellipse(u, v, 14, 10)
        heads = np.minimum(head(-22, 30), head(24, 20))
        stems = np.minimum(sd_box(X + 10, Y + 6, 3.5, 34, 1), sd_box(X - 36, Y + 16, 3.5, 34, 1))
        beam = sd_poly(X, Y, [(-13.5, -40), (39.5, -50), (39.5, -34), (-13.5, -24)])
        return np.minimum(np.minimum(heads, stems), beam)

    icon("icon-music", note)


def badge(cv, color):
    X, Y = cv.X - cv.w / 2, cv.Y - cv.h / 2
    drop_shadow(cv, lambda x, y: sd_circle(x - cv.w / 2, y - cv.h / 2, 108))
    d = sd_circle(X, Y, 108)
    cv.paint(rgb(60, 40, 0), aa(d - 4))
    hr = bevel_height(d, 14, "round")
    lum, specular = relief(hr, shininess=24)
    cv.paint(shade(vgrad(Y, rgb(255, 228, 120), rgb(200, 130, 20), -108, 108), lum, specular, 0.6), aa(d))
    di = sd_circle(X, Y, 90)
    cv.paint(color * 0.3, aa(di - 2))
    hi = tube(np.hypot(X, Y), 90.0) * 0.5
    lum2, spec2 = relief(hi, shininess=20)
    cv.paint(shade(vgrad(Y, mix(color, WHITE, 0.3), color * 0.7, -90, 90), lum2, spec2, 0.35), aa(di))


def badge_gloss(cv):
    X, Y = cv.X - cv.w / 2, cv.Y - cv.h / 2
    e = sd_ellipse(X + 10, Y + 50, 70, 32)
    cv.paint(WHITE, smooth(e, 20) * aa(sd_circle(X, Y, 86)), 0.25)


def rotate(X, Y, a):
    ca, sa = math.cos(a), math.sin(a)
    return X * ca + Y * sa, -X * sa + Y * ca


def make_powerups():
    n = 256
    c = n / 2

    cv = Canvas(n, n)
    badge(cv, rgb(60, 180, 70))
    leaf = heart_pts(2.05, 0, 0)

    def clover(x, y):
        X, Y = x - c, y - c + 6
        d = sd_segment(X, Y, 0, 0, 16, 58) - 6
        for k in range(4):
            u, v = rotate(X, Y, k * math.pi / 2 + math.pi / 4)
            d = np.minimum(d, sd_poly(u, v + 30, leaf) - 1)
        return d

    glyph(cv, clover, fill=rgb(236, 255, 226))
    badge_gloss(cv)
    cv.save("powerup-luck")

    cv = Canvas(n, n)
    badge(cv, rgb(50, 120, 230))

    def broom(x, y):
        X, Y = x - c - 10, y - c + 4
        u, v = rotate(X, Y, math.radians(-30))
        handle = sd_segment(u, v, 0, -74, 0, 0) - 6
        bind = sd_box(u, v - 8, 18, 7, 3)
        bristles = sd_poly(u, v, [(-17, 16), (17, 16), (32, 62), (-32, 62)]) - 3
        d = np.minimum(np.minimum(handle, bind), bristles)
        # Grooves between the bristles.
        for gx in (-12, 0, 12):
            groove = sd_segment(u, v, gx * 0.7, 24, gx * 1.6, 64) - 1.6
            d = np.maximum(d, -groove)
        u2, v2 = rotate(X + 30, Y - 40, math.pi)
        swish = np.minimum(arc_sdf(u2, v2, 40, 4, 0.5), arc_sdf(u2, v2, 58, 4, 0.4))
        return np.minimum(d, swish)

    glyph(cv, broom)
    badge_gloss(cv)
    cv.save("powerup-sweep")

    cv = Canvas(n, n)
    badge(cv, rgb(240, 130, 30))

    def watch(x, y):
        X, Y = x - c, y - c - 8
        ring = np.abs(sd_circle(X, Y, 46)) - 8
        crown = np.minimum(sd_box(X, Y + 62, 13, 7, 3), sd_box(X, Y + 52, 5, 6, 1))
        ticks = np.full(X.shape, np.inf)
        for k in range(12):
            a = k * math.pi / 6
            r0 = 30 if k % 3 == 0 else 33
            ticks = np.minimum(ticks, sd_segment(X, Y, r0 * math.sin(a), -r0 * math.cos(a),
                                                 36 * math.sin(a), -36 * math.cos(a)) - 2.2)
        hand = np.minimum(sd_segment(X, Y, 0, 0, 14, -20) - 4, sd_circle(X, Y, 6))
        plus = np.minimum(sd_box(X - 66, Y + 56, 16, 5, 2), sd_box(X - 66, Y + 56, 5, 16, 2))
        return np.minimum.reduce([ring, crown, ticks, hand, plus])

    glyph(cv, watch)
    badge_gloss(cv)
    cv.save("powerup-timer")

    cv = Canvas(n, n)
    badge(cv, rgb(214, 50, 60))
    X, Y = cv.X - c, cv.Y - c
    for bx, by, br in [(30, -14, 32), (-14, 20, 42)]:
        d = sd_circle(X - bx, Y - by, br)
        cv.paint(BLACK, smooth(sd_circle(X - bx - 3, Y - by - 5, br), 10), 0.35)
        cv.paint(rgb(14, 14, 22), aa(d - 3.5))
        lum, specular = relief(tube(np.hypot(X - bx, Y - by), br), shininess=26)
        cv.paint(shade(rgb(54, 56, 80), lum, specular, 0.85), aa(d))
        kx, ky = bx + br * 0.62, by - br * 0.62
        cap = sd_box(*rotate(X - kx, Y - ky, math.radians(45)), 9, 7, 2)
        cv.paint(rgb(20, 20, 26), aa(cap - 2))
        cv.paint(rgb(180, 180, 192), aa(cap))
        fx, fy = kx + 14, ky - 14
        cv.paint(rgb(255, 150, 40), np.clip(1 - np.hypot(X - fx, Y - fy) / 22, 0, 1) ** 2, 0.9)
        cv.paint(rgb(255, 220, 90), aa(sd_poly(X - fx, Y - fy, star_pts(6, 12, 5))))
    badge_gloss(cv)
    cv.save("powerup-bombs")


def make_overlay():
    make_panel()
    make_button("button", rgb(66, 136, 236))
    make_button("button-green", rgb(72, 192, 78))
    make_button("button-red", rgb(226, 64, 64))
    make_icons()
    make_powerups()
