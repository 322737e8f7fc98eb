#!/usr/bin/python3
"""Draws Velmora's images and synthesises its sounds.

Everything is built from signed distance fields and plain synthesis so the
art can be tweaked here and regenerated; no outside art is used. Output is
deterministic: fixed seeds, no timestamps, so a re-run only shows real changes
in git.

    /usr/bin/python3 scripts/make_assets.py

Needs python3-pil and python3-numpy (Debian packages).
"""

import math
import shutil
import sys
import wave
from pathlib import Path

import numpy as np
from PIL import Image

ROOT = Path(__file__).resolve().parent.parent
IMAGES = ROOT / "assets" / "images"
SOUNDS = ROOT / "assets" / "sounds"
FONTS = ROOT / "assets" / "fonts"

# ---------------------------------------------------------------------------
# Drawing toolkit
# ---------------------------------------------------------------------------

WHITE = np.array([1.0, 1.0, 1.0])
BLACK = np.array([0.0, 0.0, 0.0])
# Light from the upper left, like every icon players are used to.
LIGHT = np.array([-0.48, -0.62, 0.62])
LIGHT = LIGHT / np.linalg.norm(LIGHT)


def rgb(r, g, b):
    return np.array([r, g, b], dtype=np.float64) / 255.0


def mix(a, b, t):
    t = np.asarray(t, dtype=np.float64)
    if t.ndim == 2:
        t = t[..., None]
    return a * (1.0 - t) + b * t


def aa(d, width=1.0):
    """Coverage of a shape from its distance field, one pixel of antialiasing."""
    return np.clip(0.5 - d / width, 0.0, 1.0)


def smooth(d, width):
    """Soft coverage: fully in at -width/2, fully out at +width/2."""
    t = np.clip(0.5 - d / width, 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


class Canvas:
    """Premultiplied RGBA in floats, painted back to front."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.c = np.zeros((h, w, 3))
        self.a = np.zeros((h, w))
        xs = np.arange(w) + 0.5
        ys = np.arange(h) + 0.5
        self.X, self.Y = np.meshgrid(xs, ys)

    def paint(self, color, alpha, opacity=1.0):
        alpha = np.clip(np.broadcast_to(alpha, (self.h, self.w)) * opacity, 0.0, 1.0)
        color = np.broadcast_to(np.asarray(color, dtype=np.float64), (self.h, self.w, 3))
        a3 = alpha[..., None]
        self.c = color * a3 + self.c * (1.0 - a3)
        self.a = alpha + self.a * (1.0 - alpha)

    def erase(self, alpha):
        keep = 1.0 - np.clip(alpha, 0.0, 1.0)
        self.c *= keep[..., None]
        self.a *= keep

    def image(self):
        a = np.clip(self.a, 0.0, 1.0)
        safe = np.where(a > 1e-6, a, 1.0)[..., None]
        c = np.clip(self.c / safe, 0.0, 1.0)
        out = np.zeros((self.h, self.w, 4), dtype=np.uint8)
        a8 = np.round(a * 255.0).astype(np.uint8)
        # Fully transparent pixels get black so they compress to nothing.
        out[..., :3] = np.where(a8[..., None] > 0, np.round(c * 255.0), 0).astype(np.uint8)
        out[..., 3] = a8
        return Image.fromarray(out, "RGBA")

    def save(self, name):
        path = IMAGES / (name + ".png")
        self.image().save(path, optimize=True)
        return path


# Distance fields. Negative inside, in pixels.

def sd_circle(X, Y, r):
    return np.hypot(X, Y) - r


def sd_ellipse(X, Y, rx, ry):
    # Cheap approximation, exact enough for soft shapes and highlights.
    k = np.hypot(X / rx, Y / ry)
    return (k - 1.0) * min(rx, ry)


def sd_box(X, Y, hw, hh, r=0.0):
    qx = np.abs(X) - hw + r
    qy = np.abs(Y) - hh + r
    outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    inside = np.minimum(np.maximum(qx, qy), 0.0)
    return outside + inside - r


def sd_segment(X, Y, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    wx, wy = X - ax, Y - ay
    ee = ex * ex + ey * ey
    t = np.clip((wx * ex + wy * ey) / ee, 0.0, 1.0) if ee > 0 else 0.0
    return np.hypot(wx - ex * t, wy - ey * t)


def sd_polyline(X, Y, pts):
    d = np.full(X.shape, np.inf)
    for (ax, ay), (bx, by) in zip(pts[:-1], pts[1:]):
        d = np.minimum(d, sd_segment(X, Y, ax, ay, bx, by))
    return d


def sd_poly(X, Y, pts):
    pts = [(float(x), float(y)) for x, y in pts]
    d = (X - pts[0][0]) ** 2 + (Y - pts[0][1]) ** 2
    s = np.ones(X.shape)
    n = len(pts)
    for i in range(n):
        vix, viy = pts[i]
        vjx, vjy = pts[i - 1]
        ex, ey = vjx - vix, vjy - viy
        wx, wy = X - vix, Y - viy
        t = np.clip((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0)
        bx, by = wx - ex * t, wy - ey * t
        d = np.minimum(d, bx * bx + by * by)
        c1 = Y >= viy
        c2 = Y < vjy
        c3 = ex * wy > ey * wx
        flip = (c1 & c2 & c3) | (~c1 & ~c2 & ~c3)
        s = np.where(flip, -s, s)
    return s * np.sqrt(d)


def reg_poly(n, radius, rot=-math.pi / 2, cx=0.0, cy=0.0):
    return [(cx + radius * math.cos(rot + 2 * math.pi * i / n),
             cy + radius * math.sin(rot + 2 * math.pi * i / n)) for i in range(n)]


def star_pts(n, r_out, r_in, rot=-math.pi / 2, cx=0.0, cy=0.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_pts(scale, cx=0.0, cy=0.0, n=160):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((cx + x * scale, cy + y * scale))
    return pts


def scaled(sdf, s):
    return lambda X, Y: sdf(X / s, Y / s) * s


def relief(h, strength=1.0, shininess=40.0):
    """Lambert + Blinn lighting of a height field; flat ground keeps its colour."""
    gy, gx = np.gradient(h)
    nx, ny, nz = -gx * strength, -gy * strength, np.ones_like(h)
    norm = np.sqrt(nx * nx + ny * ny + nz * nz)
    nx, ny, nz = nx / norm, ny / norm, nz / norm
    ndl = nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]
    amb, dif = 0.42, 0.78
    lum = (amb + dif * np.maximum(ndl, 0.0)) / (amb + dif * LIGHT[2])
    half = LIGHT + np.array([0.0, 0.0, 1.0])
    half = half / np.linalg.norm(half)
    ndh = np.maximum(nx * half[0] + ny * half[1] + nz * half[2], 0.0)
    return lum, ndh ** shininess


def shade(base, lum, specular, spec_k=0.5):
    base = np.asarray(base, dtype=np.float64)
    return np.clip(base * lum[..., None] + spec_k * specular[..., None], 0.0, 1.0)


def bevel_height(d, width, profile="facet"):
    t = np.clip(-d / width, 0.0, 1.0)
    if profile == "round":
        t = 1.0 - (1.0 - t) ** 2
    elif profile == "dome":
        t = np.sqrt(1.0 - (1.0 - t) ** 2)
    return t * width


def vgrad(Y, top, bottom, y0, y1):
    t = np.clip((Y - y0) / (y1 - y0), 0.0, 1.0)
    return mix(top, bottom, t)


def value_noise(w, h, cells, seed, octaves=4):
    """Smooth fractal noise in [0,1], from upscaled random grids."""
    rng = np.random.default_rng(seed)
    total = np.zeros((h, w))
    amp, norm = 1.0, 0.0
    for o in range(octaves):
        c = cells * (2 ** o)
        grid = rng.random((c + 1, c + 1)).astype(np.float32)
        img = Image.fromarray(grid, "F").resize((w, h), Image.BICUBIC)
        total += amp * np.asarray(img, dtype=np.float64)
        norm += amp
        amp *= 0.5
    total /= norm
    lo, hi = total.min(), total.max()
    return (total - lo) / (hi - lo + 1e-9)


def wrapping_noise(w, h, cells_x, cells_y, seed):
    """Smooth noise that repeats across the width."""
    rng = np.random.default_rng(seed)
    grid = rng.random((cells_y + 1, cells_x)).astype(np.float32)
    wide = np.concatenate([grid, grid, grid], axis=1)
    img = Image.fromarray(wide, "F").resize((w * 3, h), Image.BICUBIC)
    out = np.asarray(img, dtype=np.float64)[:, w:2 * w]
    return (out - out.min()) / (out.max() - out.min() + 1e-9)


def hsv(h, s, v):
    """Vectorised HSV to RGB; h in turns."""
    h = np.mod(h, 1.0) * 6.0
    i = np.floor(h)
    f = h - i
    p = v * (1 - s)
    q = v * (1 - s * f)
    t = v * (1 - s * (1 - f))
    i = i.astype(int) % 6
    r = np.choose(i, [v, q, p, p, t, v])
    g = np.choose(i, [t, v, v, q, p, p])
    b = np.choose(i, [p, p, t, v, v, q])
    return np.stack([r, g, b], axis=-1)


def drop_shadow(cv, sdf, dx=5, dy=9, blur=16, opacity=0.45):
    ds = sdf(cv.X - dx, cv.Y - dy)
    cv.paint(BLACK, smooth(ds, blur), opacity)


def sparkle(cv, cx, cy, size, color=WHITE, opacity=1.0):
    """Four-pointed glint with a soft halo."""
    X, Y = cv.X - cx, cv.Y - cy
    ax, ay = np.abs(X), np.abs(Y)
    # Astroid-like star: thin at the tips, fat in the middle.
    k = (ax / size) ** 0.5 + (ay / size) ** 0.5
    d = (k - 1.0) * size * 0.5
    halo = np.exp(-(X * X + Y * Y) / (2 * (size * 0.35) ** 2))
    cv.paint(color, halo, 0.55 * opacity)
    cv.paint(color, aa(d), opacity)


# ---------------------------------------------------------------------------
# Gems
# ---------------------------------------------------------------------------

TILE = 256


def gem_tile(name, sdf, color, profile="facet", bevel=26, inner_scale=0.5,
             inner_sdf=None, glow=(26, 40)):
    cv = Canvas(TILE, TILE)
    X, Y = cv.X - TILE / 2, cv.Y - TILE / 2
    # Leave room for the outline and shadow inside the tile.
    sdf = scaled(sdf, 0.93)
    if inner_sdf is not None:
        inner_sdf = scaled(inner_sdf, 0.93)
    shape = lambda x, y: sdf(x - TILE / 2, y - TILE / 2)
    drop_shadow(cv, lambda x, y: shape(x, y) - 4)

    d = sdf(X, Y)
    dark = color * 0.28
    cv.paint(dark, aa(d - 5))

    h = bevel_height(d, bevel, profile)
    lum, specular = relief(h, strength=0.85)
    base = vgrad(Y, mix(color, WHITE, 0.22), color * 0.72, -110, 110)
    # Light passing through the stone collects at the far side.
    gx, gy = glow
    g = np.exp(-((X - gx) ** 2 + (Y - gy) ** 2) / (2 * 48.0 ** 2))
    base = mix(base, mix(color, WHITE, 0.55), 0.45 * g)
    cv.paint(shade(base, lum, specular, 0.55), aa(d))

    # Bright inner symbol: the same silhouette raised from the table.
    isdf = inner_sdf if inner_sdf is not None else scaled(sdf, inner_scale)
    di = isdf(X, Y)
    cv.paint(color * 0.55, aa(di - 2.5), 0.6)
    hi = bevel_height(di, 9, "round")
    lum2, spec2 = relief(hi, strength=0.9)
    inner = vgrad(Y, mix(color, WHITE, 0.7), mix(color, WHITE, 0.3), -60, 60)
    cv.paint(shade(inner, lum2, spec2, 0.6), aa(di))

    # Gloss across the upper part, kept inside the rim.
    e = sd_ellipse(X + 22, Y + 52, 78, 40)
    fade = np.clip(1.0 - (Y + 92) / 80.0, 0.0, 1.0)
    cv.paint(WHITE, smooth(e, 18) * aa(d + 10) * fade, 0.38)

    sparkle(cv, TILE / 2 - 48, TILE / 2 - 58, 22, opacity=0.95)
    cv.save(name)


def rounded_reg(n, radius, corner, rot=-math.pi / 2):
    # Shrink so that rounding keeps the overall size.
    inr = radius * math.cos(math.pi / n)
    k = (inr - corner) / inr
    pts = reg_poly(n, radius * k, rot)
    return lambda X, Y: sd_poly(X, Y, pts) - corner


def make_gems():
    circle = lambda X, Y: sd_circle(X, Y, 100)
    square = lambda X, Y: sd_box(X, Y, 92, 92, 24)
    tri_pts = reg_poly(3, 112, -math.pi / 2)
    tri = lambda X, Y: sd_poly(X, Y - 18, tri_pts) - 14
    diamond_pts = [(0, -114), (100, 0), (0, 114), (-100, 0)]
    diamond = lambda X, Y: sd_poly(X, Y, diamond_pts) - 6
    hexagon = rounded_reg(6, 110, 12, rot=0.0)
    star = lambda X, Y: sd_poly(X, Y - 6, star_pts(5, 112, 52)) - 9
    heart_p = heart_pts(6.4, 0, 6)
    heart = lambda X, Y: sd_poly(X, Y, heart_p) - 2
    plus = lambda X, Y: np.minimum(sd_box(X, Y, 102, 38, 18), sd_box(X, Y, 38, 102, 18))

    tri_inner = lambda X, Y: sd_poly(X, Y - 26, reg_poly(3, 50, -math.pi / 2)) - 6
    star_inner = lambda X, Y: sd_poly(X, Y - 6, star_pts(5, 52, 24)) - 4
    heart_inner = lambda X, Y: sd_poly(X, Y, heart_pts(2.9, 0, 4)) - 1

    gem_tile("gem-red", heart, rgb(226, 36, 52), profile="round", bevel=30,
             inner_sdf=heart_inner, glow=(20, 30))
    gem_tile("gem-blue", diamond, rgb(38, 104, 236))
    gem_tile("gem-green", square, rgb(36, 184, 70))
    gem_tile("gem-yellow", star, rgb(255, 204, 28), inner_sdf=star_inner, bevel=22)
    gem_tile("gem-purple", hexagon, rgb(150, 62, 222))
    gem_tile("gem-orange", tri, rgb(255, 128, 22), inner_sdf=tri_inner, bevel=24, glow=(20, 50))
    gem_tile("gem-cyan", circle, rgb(28, 204, 226), bevel=30, inner_scale=0.52)
    gem_tile("gem-pink", plus, rgb(255, 96, 188), bevel=22)
    make_joker()


def make_joker():
    cv = Canvas(TILE, TILE)
    X, Y = cv.X - TILE / 2, cv.Y - TILE / 2

    def burst(x, y, r0=98.0, amp=0.09, lobes=8):
        rho = np.hypot(x, y) + 1e-9
        th = np.arctan2(y, x)
        r = r0 * (1 + amp * np.cos(lobes * th))
        dr = -r0 * amp * lobes * np.sin(lobes * th)
        return (rho - r) / np.sqrt(1 + (dr / rho) ** 2)

    drop_shadow(cv, lambda x, y: burst(x - TILE / 2, y - TILE / 2) - 4)
    d = burst(X, Y)
    cv.paint(rgb(40, 20, 60), aa(d - 5))
    th = np.arctan2(Y, X)
    hue = th / (2 * math.pi) + 0.25
    base = hsv(hue, 0.78, 1.0)
    base = mix(base, WHITE, 0.15 * np.clip(-Y / 100, 0, 1))
    h = bevel_height(d, 30, "round")
    lum, specular = relief(h, strength=0.85)
    cv.paint(shade(base, lum, specular, 0.5), aa(d))
    # Rainbow rings toward the centre so it reads as "any colour".
    rho = np.hypot(X, Y)
    ring = hsv(rho / 70.0 + th / (2 * math.pi), 0.55, 1.0)
    dc = sd_circle(X, Y, 60)
    cv.paint(rgb(60, 30, 90), aa(dc - 3), 0.7)
    hc = bevel_height(dc, 14, "round")
    lum2, spec2 = relief(hc)
    cv.paint(shade(mix(ring, WHITE, 0.25), lum2, spec2, 0.5), aa(dc))
    star_in = sd_poly(X, Y - 3, star_pts(5, 48, 21)) - 3
    cv.paint(rgb(70, 30, 110), aa(star_in - 3), 0.8)
    hs = bevel_height(star_in, 8, "round")
    lum3, spec3 = relief(hs)
    cv.paint(shade(vgrad(Y, WHITE, rgb(255, 236, 170), -40, 40), lum3, spec3, 0.4), aa(star_in))
    e = sd_ellipse(X + 22, Y + 54, 74, 36)
    fade = np.clip(1.0 - (Y + 92) / 80.0, 0.0, 1.0)
    cv.paint(WHITE, smooth(e, 18) * aa(d + 10) * fade, 0.35)
    sparkle(cv, TILE / 2 - 52, TILE / 2 - 56, 22)
    sparkle(cv, TILE / 2 + 66, TILE / 2 + 58, 14, opacity=0.8)
    cv.save("gem-joker")


# ---------------------------------------------------------------------------
# Special tiles
# ---------------------------------------------------------------------------

def tube(d, radius):
    """Height of a round tube around a centre line at distance d."""
    return np.sqrt(np.maximum(radius * radius - d * d, 0.0))


def glow(cv, cx, cy, radius, color, opacity=1.0, power=2.0):
    r = np.hypot(cv.X - cx, cv.Y - cy) / radius
    cv.paint(color, np.clip(1.0 - r, 0.0, 1.0) ** power, opacity)


def boulder_pts(seed, n, r_lo, r_hi):
    rng = np.random.default_rng(seed)
    radii = rng.uniform(r_lo, r_hi, n)
    jitter = rng.uniform(-0.18, 0.18, n)
    return [(radii[i] * math.cos(2 * math.pi * (i + jitter[i]) / n),
             radii[i] * math.sin(2 * math.pi * (i + jitter[i]) / n)) for i in range(n)]


def make_rock():
    cv = Canvas(TILE, TILE)
    X, Y = cv.X - TILE / 2, cv.Y - TILE / 2
    pts = boulder_pts(11, 11, 88, 108)
    sdf = lambda x, y: sd_poly(x, y - 6, pts) - 12
    drop_shadow(cv, lambda x, y: sdf(x - TILE / 2, y - TILE / 2) - 3)
    d = sdf(X, Y)
    cv.paint(rgb(38, 32, 28), aa(d - 5))
    n = value_noise(TILE, TILE, 5, seed=21)
    fine = value_noise(TILE, TILE, 24, seed=22, octaves=2)
    h = bevel_height(d, 70, "dome") + 10 * n + 3 * fine
    lum, specular = relief(h, strength=0.9, shininess=12)
    base = mix(rgb(112, 100, 90), rgb(160, 148, 132), n)
    base = mix(base, rgb(84, 74, 66), np.clip((fine - 0.6) * 3, 0, 1))
    base = vgrad(Y, mix(base, WHITE, 0.08), base * 0.82, -100, 100)
    cv.paint(shade(base, lum, specular, 0.15), aa(d))
    # A couple of lighter mineral flecks.
    rng = np.random.default_rng(23)
    for _ in range(14):
        fx, fy = rng.uniform(-60, 60, 2)
        r = rng.uniform(2.0, 4.5)
        cv.paint(rgb(205, 196, 180), aa(sd_circle(X - fx, Y - fy, r)) * aa(d + 14), 0.7)
    cv.save("rock")


def crack_path(rng, x0, y0, angle, length, step=12.0):
    pts = [(x0, y0)]
    x, y = x0, y0
    for _ in range(int(length / step)):
        angle += rng.uniform(-0.55, 0.55)
        x += step * math.cos(angle)
        y += step * math.sin(angle)
        pts.append((x, y))
    return pts


def make_outoforder():
    cv = Canvas(TILE, TILE)
    X, Y = cv.X - TILE / 2, cv.Y - TILE / 2
    slab = lambda x, y: np.maximum(sd_box(x, y, 94, 94, 20),
                                   -sd_circle(x - 98, y + 98, 30))  # chipped corner
    drop_shadow(cv, lambda x, y: slab(x - TILE / 2, y - TILE / 2) - 3, opacity=0.3)
    d = slab(X, Y)
    cv.paint(rgb(52, 52, 56), aa(d - 5))
    n = value_noise(TILE, TILE, 6, seed=31)
    h = bevel_height(d, 22, "round") + 5 * n
    lum, specular = relief(h, strength=0.8, shininess=10)
    base = mix(rgb(118, 118, 122), rgb(150, 150, 154), n)
    cv.paint(shade(base, lum, specular, 0.08), aa(d))
    # Recessed face where a gem used to sit.
    di = sd_box(X, Y, 58, 58, 14)
    hi = -bevel_height(di, 8, "round")
    lum2, _ = relief(hi, strength=1.0)
    cv.paint(shade(base * 0.86, lum2, np.zeros_like(lum2), 0.0), aa(di))
    rng = np.random.default_rng(33)
    cracks = [crack_path(rng, -10, -8, a, ln) for a, ln in
              [(-2.4, 120), (-0.7, 110), (0.5, 120), (2.0, 100), (1.2, 60)]]
    cracks += [crack_path(rng, 40, 30, 0.2, 50), crack_path(rng, -50, -60, 2.6, 40)]
    dc = np.full(X.shape, np.inf)
    for c in cracks:
        dc = np.minimum(dc, sd_polyline(X, Y, c))
    dl = np.full(X.shape, np.inf)
    for c in cracks:
        dl = np.minimum(dl, sd_polyline(X - 1.8, Y - 1.8, c))
    inside = aa(d + 2)
    cv.paint(rgb(190, 190, 194), aa(dl - 1.6) * inside, 0.7)
    cv.paint(rgb(30, 30, 34), aa(dc - 2.2) * inside, 0.95)
    cv.save("outoforder")


def make_bomb():
    cv = Canvas(TILE, TILE)
    X, Y = cv.X - TILE / 2, cv.Y - TILE / 2
    cx, cy, r = -6.0, 18.0, 86.0
    drop_shadow(cv, lambda x, y: sd_circle(x - TILE / 2 - cx, y - TILE / 2 - cy, r))
    d = sd_circle(X - cx, Y - cy, r)
    cv.paint(rgb(10, 10, 18), aa(d - 4))
    h = tube(np.hypot(X - cx, Y - cy), r)
    lum, specular = relief(h, strength=1.0, shininess=26)
    base = rgb(52, 54, 76)
    col = shade(base, lum, specular, 0.85)
    # Cool rim light so the dark ball still separates from dark boards.
    rim = np.clip((np.hypot(X - cx, Y - cy) - r * 0.72) / (r * 0.28), 0, 1) ** 2
    rim *= np.clip(((X - cx) + (Y - cy)) / r, 0, 1)
    col = mix(col, rgb(120, 150, 230), 0.55 * rim)
    cv.paint(col, aa(d))
    # Fuse cap, tilted towards the upper right.
    ang = math.radians(38)
    kx, ky = cx + r * 0.9 * math.sin(ang), cy - r * 0.9 * math.cos(ang)
    ca, sa = math.cos(ang), math.sin(ang)
    u = (X - kx) * ca + (Y - ky) * sa
    v = -(X - kx) * sa + (Y - ky) * ca
    dcap = sd_box(u, v + 4, 24, 16, 5)
    cv.paint(rgb(20, 20, 26), aa(dcap - 3))
    hc = bevel_height(dcap, 8, "round")
    lumc, specc = relief(hc)
    metal = mix(rgb(200, 200, 210), rgb(110, 110, 124), np.clip((u + 24) / 48, 0, 1))
    cv.paint(shade(metal, lumc, specc, 0.6), aa(dcap))
    # Fuse rope curling up from the cap.
    fx0, fy0 = kx + 14 * sa, ky - 14 * ca
    pts = []
    for i in range(21):
        t = i / 20
        bx = (1 - t) ** 2 * fx0 + 2 * (1 - t) * t * (fx0 + 6) + t * t * (fx0 + 34)
        by = (1 - t) ** 2 * fy0 + 2 * (1 - t) * t * (fy0 - 36) + t * t * (fy0 - 30)
        pts.append((bx, by))
    df = sd_polyline(X, Y, pts)
    cv.paint(rgb(60, 40, 20), aa(df - 7.5))
    hf = tube(df, 6.0)
    lumf, specf = relief(hf)
    stripes = 0.5 + 0.5 * np.sin((X + Y) * 0.55)
    rope = mix(rgb(170, 120, 60), rgb(214, 170, 100), stripes)
    cv.paint(shade(rope, lumf, specf, 0.3), aa(df - 6.0))
    # Spark at the tip.
    sx, sy = pts[-1]
    glow(cv, sx, sy, 46, rgb(255, 150, 40), 0.85)
    burst = sd_poly(X - sx, Y - sy, star_pts(8, 26, 9, rot=0.2))
    cv.paint(rgb(255, 200, 60), aa(burst))
    burst2 = sd_poly(X - sx, Y - sy, star_pts(8, 15, 6, rot=0.6))
    cv.paint(rgb(255, 250, 220), aa(burst2))
    sparkle(cv, cx - 34, cy - 38, 16, opacity=0.9)
    cv.save("bomb")


def make_fireworks_up():
    cv = Canvas(TILE, TILE)
    X, Y = cv.X - TILE / 2, cv.Y - TILE / 2
    # Flame first, the rocket sits on top of it.
    flame = sd_ellipse(X, Y - 88, 20, 26)
    glow(cv, TILE / 2, TILE / 2 + 86, 48, rgb(255, 140, 30), 0.8)
    cv.paint(rgb(255, 120, 20), smooth(flame - 4, 6))
    cv.paint(rgb(255, 220, 80), smooth(sd_ellipse(X, Y - 83, 12, 19), 5))
    cv.paint(rgb(255, 255, 230), smooth(sd_ellipse(X, Y - 78, 6, 11), 4))

    # Silhouette as one polygon: straight body, ogive nose.
    hw, top, shoulder, bottom = 33.0, -112.0, -36.0, 62.0
    side = [(hw, bottom), (hw, shoulder)]
    for i in range(1, 17):
        t = i / 16
        side.append((hw * math.sqrt(1 - t * t), shoulder + (top - shoulder) * t))
    outline = side + [(-x, y) for x, y in reversed(side[:-1])]
    body_sdf = lambda x, y: sd_poly(x, y, outline)
    fin_l = [(-31, 14), (-66, 70), (-64, 84), (-31, 58)]
    fin_r = [(-x, y) for x, y in reversed(fin_l)]
    fins_sdf = lambda x, y: np.minimum(sd_poly(x, y, fin_l), sd_poly(x, y, fin_r)) - 3
    mid_sdf = lambda x, y: sd_box(x, y - 58, 5, 24, 3)
    whole_sdf = lambda x, y: np.minimum(np.minimum(fins_sdf(x, y), mid_sdf(x, y)), body_sdf(x, y))
    fins, body, whole = fins_sdf(X, Y), body_sdf(X, Y), whole_sdf(X, Y)
    w = np.where(Y < shoulder, hw * np.sqrt(np.clip(1 - ((Y - shoulder) / (top - shoulder)) ** 2, 0, 1)), hw)
    drop_shadow(cv, lambda x, y: whole_sdf(x - TILE / 2, y - TILE / 2), blur=14)
    cv.paint(rgb(30, 16, 24), aa(whole - 4))
    fin_col = vgrad(Y, rgb(70, 130, 240), rgb(30, 70, 170), 20, 90)
    hfin = bevel_height(fins, 8, "round")
    lumf, specf = relief(hfin)
    cv.paint(shade(fin_col, lumf, specf, 0.5), aa(fins))
    # Nozzle
    nozzle = sd_box(X, Y - 66, 18, 8, 3)
    hn = tube(X, 19.0)
    lumn, specn = relief(hn)
    cv.paint(shade(rgb(110, 110, 124), lumn, specn, 0.6), aa(nozzle))
    # Body as a lit cylinder.
    hb = tube(X / np.maximum(w, 1.0) * hw, hw)
    lumb, specb = relief(hb, strength=1.0, shininess=30)
    red = rgb(222, 40, 52)
    body_col = np.broadcast_to(red, X.shape + (3,)).copy()
    band = (np.abs(Y - 22) < 7) | (np.abs(Y + 32) < 5)
    body_col[band] = rgb(255, 208, 60)
    body_col[Y < -38] = rgb(240, 240, 248)
    cv.paint(shade(body_col, lumb, specb, 0.7), aa(body))
    cv.paint(rgb(30, 16, 24), aa(np.abs(body) - 1.0), 0.5)
    # Porthole
    port = sd_circle(X, Y + 8, 13)
    cv.paint(rgb(40, 40, 56), aa(port - 4))
    cv.paint(rgb(220, 220, 232), aa(port - 3) * (1 - aa(port)))
    hp = bevel_height(port, 13, "dome")
    lump, specp = relief(hp)
    cv.paint(shade(rgb(70, 170, 250), lump, specp, 0.8), aa(port))
    fin_front = mid_sdf(X, Y)
    hfm = tube(X, 5.0)
    lumm, specm = relief(hfm)
    cv.paint(shade(rgb(50, 100, 220), lumm, specm, 0.5), aa(fin_front))
    # Trail sparkles make the direction obvious at a glance.
    for sx, sy, sz in [(-46, 92, 12), (46, 98, 10), (-26, 114, 7), (30, 78, 7)]:
        sparkle(cv, TILE / 2 + sx, TILE / 2 + sy, sz, rgb(255, 236, 150))
    cv.save("fireworks-up")


def make_fairydust():
    cv = Canvas(TILE, TILE)
    X, Y = cv.X - TILE / 2, cv.Y - TILE / 2
    r = 100.0
    d = sd_circle(X, Y, r)
    glow(cv, TILE / 2, TILE / 2, 128, rgb(255, 170, 240), 0.55, power=1.6)
    # Glassy bubble
    rho = np.hypot(X, Y)
    inner = mix(rgb(120, 60, 200), rgb(255, 150, 220), np.clip((Y + r) / (2 * r), 0, 1))
    edge = np.clip((rho - r * 0.55) / (r * 0.45), 0, 1) ** 1.5
    cv.paint(inner, aa(d), 0.38)
    cv.paint(rgb(255, 220, 255), aa(d) * edge, 0.55)
    cv.paint(rgb(90, 30, 130), aa(np.abs(d) - 1.6), 0.7)
    # Glitter swirl
    rng = np.random.default_rng(41)
    palette = [rgb(255, 240, 160), WHITE, rgb(255, 170, 230), rgb(190, 170, 255)]
    for i in range(70):
        t = i / 70
        ang = t * 4.2 * math.pi + rng.uniform(-0.3, 0.3)
        rad = 12 + t * 78 + rng.uniform(-8, 8)
        px, py = rad * math.cos(ang), rad * math.sin(ang) * 0.9
        size = rng.uniform(1.6, 3.6)
        col = palette[i % len(palette)]
        cv.paint(col, np.exp(-((X - px) ** 2 + (Y - py) ** 2) / (2 * (size * 1.8) ** 2)), 0.6)
        cv.paint(col, aa(sd_circle(X - px, Y - py, size * 0.6)), 0.95)
    for px, py, sz, col in [(-30, -22, 30, WHITE), (38, 26, 22, rgb(255, 240, 170)),
                            (-46, 50, 16, rgb(255, 200, 240)), (52, -52, 18, rgb(220, 210, 255)),
                            (4, 6, 14, rgb(255, 250, 210)), (-70, -60, 10, WHITE)]:
        sparkle(cv, TILE / 2 + px, TILE / 2 + py, sz, col)
    e = sd_ellipse(X + 30, Y + 54, 50, 22)
    cv.paint(WHITE, smooth(e, 16) * aa(d + 8), 0.4)
    cv.save("fairydust_1")


def snowflake_sdf(X, Y, radius, arm, twig):
    d = np.full(X.shape, np.inf)
    for k in range(6):
        a = -math.pi / 2 + k * math.pi / 3
        ux, uy = math.cos(a), math.sin(a)
        d = np.minimum(d, sd_segment(X, Y, 0, 0, radius * ux, radius * uy) - arm)
        for at, ln in [(0.42, 0.32), (0.7, 0.24)]:
            bx, by = radius * at * ux, radius * at * uy
            for side in (-1, 1):
                b = a + side * math.pi / 3
                ex, ey = bx + radius * ln * math.cos(b), by + radius * ln * math.sin(b)
                d = np.minimum(d, sd_segment(X, Y, bx, by, ex, ey) - twig)
    hexc = sd_poly(X, Y, reg_poly(6, radius * 0.26, -math.pi / 2)) - 2
    return np.minimum(d, hexc)


def make_freeze():
    cv = Canvas(TILE, TILE)
    X, Y = cv.X - TILE / 2, cv.Y - TILE / 2
    plate = lambda x, y: sd_poly(x, y, reg_poly(6, 104, -math.pi / 2)) - 10
    drop_shadow(cv, lambda x, y: plate(x - TILE / 2, y - TILE / 2), opacity=0.3)
    dp = plate(X, Y)
    frost = value_noise(TILE, TILE, 8, seed=51)
    cv.paint(rgb(40, 90, 150), aa(dp - 4), 0.8)
    hpl = bevel_height(dp, 18)
    lump, specp = relief(hpl)
    ice = mix(rgb(120, 190, 240), rgb(200, 236, 255), frost)
    ice = vgrad(Y, mix(ice, WHITE, 0.25), ice * 0.85, -110, 110)
    cv.paint(shade(ice, lump, specp, 0.6), aa(dp), 0.75)
    sf = lambda x, y: snowflake_sdf(x, y, 86, 10.5, 7)
    dsf = sf(X, Y)
    cv.paint(BLACK, smooth(sf(X - 3, Y - 5), 8), 0.25)
    cv.paint(rgb(20, 70, 140), aa(dsf - 3.5))
    hs = bevel_height(dsf, 9, "round")
    lums, specs = relief(hs, shininess=30)
    flake = vgrad(Y, WHITE, rgb(170, 220, 255), -90, 90)
    cv.paint(shade(flake, lums, specs, 0.6), aa(dsf))
    e = sd_ellipse(X + 30, Y + 60, 60, 26)
    cv.paint(WHITE, smooth(e, 20) * aa(dp + 10), 0.35)
    sparkle(cv, TILE / 2 + 54, TILE / 2 - 50, 16)
    sparkle(cv, TILE / 2 - 58, TILE / 2 + 52, 12, opacity=0.8)
    cv.save("freeze")


def make_special_tiles():
    make_rock()
    make_outoforder()
    make_bomb()
    make_fireworks_up()
    make_fairydust()
    make_freeze()


# ---------------------------------------------------------------------------
# Pickups and HUD
# ---------------------------------------------------------------------------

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


def make_frozen_overlay():
    cv = Canvas(TILE, TILE)
    X, Y = cv.X - TILE / 2, cv.Y - TILE / 2
    d = sd_box(X, Y, 122, 122, 26)
    frost = value_noise(TILE, TILE, 7, seed=61)
    ice = mix(rgb(170, 220, 255), rgb(235, 248, 255), frost)
    # Mostly see-through in the middle, frosted thick at the rim.
    edge = np.clip(1.0 + d / 34.0, 0.0, 1.0) ** 2
    alpha = (0.28 + 0.25 * frost + 0.4 * edge) * aa(d)
    cv.paint(ice, alpha)
    streaks = [sd_segment(X, Y, -100, -30, -30, -100) - 5, sd_segment(X, Y, -80, 20, 20, -80) - 2.5,
               sd_segment(X, Y, 40, 100, 100, 40) - 3]
    cv.paint(WHITE, smooth(np.minimum.reduce(streaks), 5) * aa(d + 4), 0.45)
    rng = np.random.default_rng(62)
    cracks = [crack_path(rng, 60, -70, 2.3, 70, 10), crack_path(rng, -70, 60, -0.6, 60, 10)]
    dc = np.minimum.reduce([sd_polyline(X, Y, c) for c in cracks])
    cv.paint(WHITE, aa(dc - 1.2) * aa(d + 6), 0.75)
    cv.paint(rgb(225, 245, 255), aa(np.abs(d + 2) - 2.0), 0.9)
    cv.paint(rgb(90, 160, 220), aa(np.abs(d) - 0.8), 0.6)
    for px, py, sz in [(-96, -96, 14), (98, 94, 11), (90, -88, 8)]:
        sparkle(cv, TILE / 2 + px, TILE / 2 + py, sz, opacity=0.9)
    cv.save("frozen-overlay")


def draw_link(cv, cx, cy, angle, face_on, length=44.0, width=26.0, thick=6.5):
    """One steel link: a flat ring when facing us, a bar when side-on."""
    X, Y = cv.X - cx, cv.Y - cy
    ca, sa = math.cos(angle), math.sin(angle)
    u = X * ca + Y * sa
    v = -X * sa + Y * ca
    if face_on:
        centre = np.abs(sd_box(u, v, length / 2, width / 2, width / 2))
    else:
        centre = sd_segment(u, v, -length / 2 + thick * 0.5, 0, length / 2 - thick * 0.5, 0)
    d = centre - thick
    cv.paint(rgb(20, 22, 28), aa(d - 2.5))
    h = tube(centre, thick)
    lum, specular = relief(h, strength=1.0, shininess=28)
    steel = rgb(150, 156, 170) if face_on else rgb(120, 126, 140)
    cv.paint(shade(steel, lum, specular, 0.75), aa(d))


def chain_band(cv, x0, y0, x1, y1, pitch=34.0):
    length = math.hypot(x1 - x0, y1 - y0)
    angle = math.atan2(y1 - y0, x1 - x0)
    count = int(length // pitch)
    start = (length - (count - 1) * pitch) / 2
    for i in range(count):
        t = (start + i * pitch) / length
        draw_link(cv, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, angle, i % 2 == 0)


def make_chains():
    bands = [
        [(8, 248, 248, 8)],
        [(8, 248, 248, 8), (8, 8, 248, 248)],
        [(8, 248, 248, 8), (8, 8, 248, 248), (0, 128, 256, 128)],
    ]
    Canvas(TILE, TILE).save("chains-0")
    for k, lines in enumerate(bands, start=1):
        cv = Canvas(TILE, TILE)
        for x0, y0, x1, y1 in lines:
            shadow = Canvas(TILE, TILE)
            chain_band(shadow, x0 + 4, y0 + 7, x1 + 4, y1 + 7)
            cv.paint(BLACK, shadow.a, 0.35)
            chain_band(cv, x0, y0, x1, y1)
        cv.save("chains-%d" % k)
    cv = Canvas(64, 112)
    draw_link(cv, 32, 56, math.pi / 2, True, length=92, width=40, thick=8)
    cv.save("chain-link")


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


# ---------------------------------------------------------------------------
# Interface
# ---------------------------------------------------------------------------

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


def make_icons():
    n = 128
    c = n / 2

    def save(name, sdf):
        cv = Canvas(n, n)
        glyph(cv, lambda x, y: sdf(x - c, y - c))
        cv.save(name)

    save("icon-pause", lambda X, Y: np.minimum(sd_box(X - 18, Y, 10, 34, 5), sd_box(X + 18, Y, 10, 34, 5)))
    save("icon-play", lambda X, Y: sd_poly(X, Y, [(-22, -31), (32, 0), (-22, 31)]) - 6)

    def close(X, Y):
        a = sd_segment(X, Y, -28, -28, 28, 28)
        b = sd_segment(X, Y, -28, 28, 28, -28)
        return np.minimum(a, b) - 9

    save("icon-close", close)

    def speaker(X, Y):
        x = X + 12
        body = sd_box(x + 22, Y, 10, 14, 3)
        cone = sd_poly(x, Y, [(-16, -14), (6, -34), (6, 34), (-16, 14)]) - 3
        waves = np.minimum(arc_sdf(x - 8, Y, 24, 4.5, 0.85), arc_sdf(x - 8, Y, 40, 4.5, 0.85))
        return np.minimum(np.minimum(body, cone), waves)

    save("icon-sound", speaker)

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

    save("icon-music", note)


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


def make_interface():
    make_panel()
    make_button("button", rgb(66, 136, 236))
    make_button("button-green", rgb(72, 192, 78))
    make_button("button-red", rgb(226, 64, 64))
    make_icons()
    make_background()
    make_floor()
    make_spark()
    make_light_glow()
    make_explosion()
    make_powerups()


# ---------------------------------------------------------------------------
# Sound toolkit
# ---------------------------------------------------------------------------

SR = 22050
PEAK = 10 ** (-3.0 / 20.0)  # -3 dBFS leaves headroom for the mixer


def samples(seconds):
    return int(round(seconds * SR))


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def phase(freq, n):
    """Running phase for a (possibly gliding) frequency."""
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    return 2 * math.pi * (np.cumsum(f) - f[0]) / SR


def additive(freq, n, partials):
    """Sum of harmonics; partials are (ratio, gain) pairs. Drops what would alias."""
    ph = phase(freq, n)
    top = float(np.max(np.broadcast_to(freq, (n,))))
    out = np.zeros(n)
    for ratio, gain in partials:
        if ratio * top < SR * 0.45:
            out += gain * np.sin(ph * ratio)
    return out


def saw_partials(count, rolloff=1.0):
    return [(k, 1.0 / k ** rolloff) for k in range(1, count + 1)]


def square_partials(count, rolloff=1.0):
    return [(k, 1.0 / k ** rolloff) for k in range(1, 2 * count, 2)]


def perc_env(n, attack, tau):
    t = np.arange(n) / SR
    rise = np.clip(t / max(attack, 1e-4), 0, 1)
    return rise * np.exp(-t / tau)


def ar_env(n, attack, release):
    """Rise, hold, then fall to exactly zero at the end."""
    env = np.ones(n)
    a, r = min(samples(attack), n // 2), min(samples(release), n // 2)
    if a:
        env[:a] = 0.5 - 0.5 * np.cos(np.linspace(0, math.pi, a))
    if r:
        env[n - r:] *= 0.5 + 0.5 * np.cos(np.linspace(0, math.pi, r))
    return env


def spectral(x, gain_fn, circular=False):
    """Filter in the frequency domain. Circular keeps loops seamless; otherwise pad."""
    n = len(x)
    m = n if circular else 2 * n
    specular = np.fft.rfft(x, m)
    f = np.fft.rfftfreq(m, 1.0 / SR)
    return np.fft.irfft(specular * gain_fn(f), m)[:n]


def lowpass(x, cutoff, order=2, circular=False):
    return spectral(x, lambda f: 1.0 / np.sqrt(1.0 + (f / cutoff) ** (2 * order)), circular)


def highpass(x, cutoff, order=2, circular=False):
    return spectral(x, lambda f: 1.0 / np.sqrt(1.0 + (cutoff / np.maximum(f, 1e-3)) ** (2 * order)), circular)


def bandpass(x, lo, hi, order=2, circular=False):
    return highpass(lowpass(x, hi, order, circular), lo, order, circular)


def svf(x, cutoff, q=0.7):
    """Chamberlin state-variable filter with a moving cutoff; returns (low, band)."""
    cutoff = np.broadcast_to(np.asarray(cutoff, dtype=np.float64), x.shape)
    coef = 2.0 * np.sin(math.pi * np.minimum(cutoff, SR / 6.5) / SR)
    damp = 1.0 / q
    low = band = 0.0
    lo = np.empty_like(x)
    bp = np.empty_like(x)
    for i in range(len(x)):
        f = coef[i]
        low += f * band
        high = x[i] - low - damp * band
        band += f * high
        lo[i] = low
        bp[i] = band
    return lo, bp


def place(buf, start, sig, wrap=False):
    """Mix sig into buf at a sample offset; wrapping folds tails onto the start."""
    n = len(buf)
    if wrap:
        idx = (start + np.arange(len(sig))) % n
        np.add.at(buf, idx, sig)
    else:
        end = min(n, start + len(sig))
        if end > start:
            buf[start:end] += sig[:end - start]


def fm_bell(freq, seconds, ratio=2.0, index=2.0, tau=0.4, index_tau=0.12, attack=0.002):
    n = samples(seconds)
    ph = phase(freq, n)
    t = np.arange(n) / SR
    mod = index * np.exp(-t / index_tau) * np.sin(ph * ratio)
    return np.sin(ph + mod) * perc_env(n, attack, tau)


def glock(freq, seconds, tau=0.35):
    """Struck metal bar: slightly inharmonic partials that die out high first."""
    n = samples(seconds)
    out = np.zeros(n)
    for ratio, gain, k in [(1.0, 1.0, 1.0), (2.76, 0.35, 0.45), (5.4, 0.14, 0.22), (2.0, 0.2, 0.7)]:
        if freq * ratio < SR * 0.45:
            out += gain * np.sin(phase(freq * ratio, n)) * perc_env(n, 0.001, tau * k)
    return out


def finish(x, fade_in=0.002, fade_out=0.02):
    x = np.array(x, dtype=np.float64)
    n = len(x)
    a, r = samples(fade_in), samples(fade_out)
    if a:
        x[:a] *= np.linspace(0.0, 1.0, a)
    if r:
        x[n - r:] *= 0.5 + 0.5 * np.cos(np.linspace(0, math.pi, r))
    x[-1] = 0.0
    return x


def write_wav(name, x):
    peak = np.max(np.abs(x))
    if peak > 0:
        x = x * (PEAK / peak)
    data = np.round(x * 32767.0).astype("<i2")
    path = SOUNDS / (name + ".wav")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())
    return path


# ---------------------------------------------------------------------------
# Effects
# ---------------------------------------------------------------------------

def sfx_stone_collision(rng):
    n = samples(0.11)
    t = np.arange(n) / SR
    click = bandpass(rng.standard_normal(n), 1200, 4200) * np.exp(-t / 0.005)
    body = np.zeros(n)
    for f, g, tau in [(780, 1.0, 0.018), (1290, 0.55, 0.012), (2150, 0.35, 0.008), (3110, 0.15, 0.005)]:
        body += g * np.sin(2 * math.pi * f * t + g) * np.exp(-t / tau)
    thump = 0.5 * np.sin(phase(170 * np.exp(-t / 0.05), n)) * np.exp(-t / 0.02)
    return finish(0.6 * click + body + thump, fade_in=0.0005, fade_out=0.02)


def sfx_start_game(rng):
    out = np.zeros(samples(1.5))
    for i, note in enumerate([72, 76, 79, 84]):
        place(out, samples(0.09 * i), 0.55 * fm_bell(midi_hz(note), 0.6, tau=0.25, index=1.6))
    for note in [72, 76, 79, 84, 88]:
        place(out, samples(0.4), 0.28 * fm_bell(midi_hz(note), 1.1, tau=0.45, index=1.2, attack=0.01))
    # Shimmer on top of the chord.
    for k in range(10):
        f = midi_hz(96 + rng.integers(0, 12))
        place(out, samples(0.42 + 0.05 * k), 0.08 * glock(f, 0.3, tau=0.12))
    return finish(out, fade_out=0.15)


def sfx_time_out(rng):
    n = samples(1.5)
    t = np.arange(n) / SR
    freq = 980 * np.exp(-t * 1.05)
    tone = additive(freq, n, square_partials(5, 1.2))
    beeps = (0.5 - 0.5 * np.cos(2 * math.pi * 6.0 * t)) ** 0.6
    return finish(tone * beeps * ar_env(n, 0.005, 0.25), fade_out=0.05)


def sfx_button_click(rng):
    n = samples(0.07)
    t = np.arange(n) / SR
    blip = np.sin(phase(1500 * np.exp(-t / 0.02) + 700, n)) * np.exp(-t / 0.012)
    tick = highpass(rng.standard_normal(n), 3000) * np.exp(-t / 0.0015)
    return finish(blip + 0.3 * tick, fade_in=0.0005, fade_out=0.015)


def sfx_green_button_click(rng):
    out = np.zeros(samples(0.22))
    for i, note in enumerate([86, 91]):
        n = samples(0.14)
        sig = additive(midi_hz(note), n, [(1, 1.0), (2, 0.25), (3, 0.12)]) * perc_env(n, 0.001, 0.04)
        place(out, samples(0.055 * i), sig)
    n = len(out)
    tick = highpass(rng.standard_normal(n), 4000) * np.exp(-np.arange(n) / SR / 0.002)
    return finish(out + 0.25 * tick, fade_in=0.0005, fade_out=0.03)


def sfx_level_selected(rng):
    out = np.zeros(samples(0.8))
    for i, note in enumerate([79, 84, 88]):
        place(out, samples(0.075 * i), fm_bell(midi_hz(note), 0.6, ratio=3.0, index=1.1, tau=0.22))
    return finish(out, fade_out=0.08)


def sfx_coin_collect(rng):
    out = np.zeros(samples(0.6))
    place(out, 0, 0.7 * glock(midi_hz(83), 0.08, tau=0.05))
    place(out, samples(0.07), glock(midi_hz(88), 0.52, tau=0.22))
    return finish(out, fade_out=0.06)


def sfx_tile_pulled(rng):
    n = samples(0.32)
    t = np.arange(n) / SR
    sweep = 350 * (2600 / 350) ** np.clip(t / 0.2, 0, 1)
    _, band = svf(rng.standard_normal(n), sweep, q=3.0)
    whoosh = band * np.sin(math.pi * np.clip(t / 0.22, 0, 1)) ** 2
    pop = np.zeros(n)
    start = samples(0.17)
    m = n - start
    tp = np.arange(m) / SR
    pop[start:] = np.sin(phase(260 + 600 * np.exp(-tp / 0.015), m)) * perc_env(m, 0.001, 0.03)
    whoosh /= np.max(np.abs(whoosh)) + 1e-9
    return finish(0.6 * whoosh + pop, fade_out=0.04)


def sfx_requirement_collected(rng):
    out = np.zeros(samples(0.9))
    for i, note in enumerate([84, 88, 91]):
        place(out, samples(0.06 * i), (0.7 + 0.15 * i) * glock(midi_hz(note), 0.8, tau=0.3))
    return finish(out, fade_out=0.1)


def sfx_explosion(rng):
    n = samples(1.5)
    t = np.arange(n) / SR
    noise = rng.standard_normal(n)
    cutoff = 200 + 5000 * np.exp(-t / 0.12)
    low, _ = svf(noise, cutoff, q=0.8)
    burst = low * perc_env(n, 0.003, 0.32)
    burst /= np.max(np.abs(burst)) + 1e-9
    thump = np.sin(phase(32 + 70 * np.exp(-t / 0.09), n)) * perc_env(n, 0.002, 0.3)
    crackle = np.zeros(n)
    for _ in range(60):
        at = int(rng.exponential(0.25) * SR)
        if at < n - 200:
            crackle[at:at + 200] += rng.uniform(-1, 1) * np.exp(-np.arange(200) / 30.0)
    crackle = highpass(crackle, 1500) * np.exp(-t / 0.5)
    return finish(0.8 * burst + 0.9 * thump + 0.35 * crackle, fade_in=0.001, fade_out=0.3)


def sfx_wrong(rng):
    out = np.zeros(samples(0.46))
    for i, f in enumerate([155.0, 123.0]):
        n = samples(0.17)
        tone = additive(f, n, saw_partials(16, 1.1)) + additive(f * 1.012, n, saw_partials(16, 1.1))
        place(out, samples(0.21 * i), tone * ar_env(n, 0.006, 0.03))
    return finish(lowpass(out, 2200), fade_out=0.02)


def sfx_bomb_powerup(rng):
    n = samples(1.4)
    t = np.arange(n) / SR
    hiss = bandpass(rng.standard_normal(n), 2500, 7000)
    flicker = lowpass(rng.random(n), 30)
    hiss *= (0.4 + flicker) * np.clip(t / 0.05, 0, 1) * np.clip((1.15 - t) / 0.1, 0, 1)
    crackle = np.zeros(n)
    for at in np.sort(rng.uniform(0.0, 1.1, 45)):
        i = samples(at)
        crackle[i:i + 60] += rng.uniform(0.4, 1.0) * np.exp(-np.arange(min(60, n - i)) / 8.0)
    rise = 180 * (1500 / 180) ** np.clip(t / 1.1, 0, 1) * (1 + 0.02 * np.sin(2 * math.pi * 9 * t))
    charge = additive(rise, n, [(1, 1.0), (2, 0.3), (3, 0.15)])
    charge *= np.clip(t / 1.1, 0, 1) ** 1.5 * (t < 1.12)
    ping = np.zeros(n)
    place(ping, samples(1.1), glock(midi_hz(93), 0.3, tau=0.1))
    boom = np.sin(phase(50 + 60 * np.exp(-(t - 1.1).clip(0) / 0.05), n)) * perc_env(n, 0.002, 0.12)
    boom *= t >= 1.1
    return finish(0.22 * hiss / np.max(np.abs(hiss)) + 0.22 * crackle + 0.6 * charge + 0.6 * ping + 0.7 * boom,
                  fade_out=0.08)


EFFECTS = [
    ("stoneCollision", sfx_stone_collision),
    ("startGame", sfx_start_game),
    ("timeOut", sfx_time_out),
    ("buttonClick", sfx_button_click),
    ("greenButtonClick", sfx_green_button_click),
    ("levelSelected", sfx_level_selected),
    ("coinCollect", sfx_coin_collect),
    ("tilePulled", sfx_tile_pulled),
    ("requirementCollected", sfx_requirement_collected),
    ("explosion", sfx_explosion),
    ("wrong", sfx_wrong),
    ("bombPowerup", sfx_bomb_powerup),
]


def make_effects():
    for i, (name, fn) in enumerate(EFFECTS):
        # Seed per effect, so editing one never changes the others.
        write_wav(name, fn(np.random.default_rng(1000 + i)))


# ---------------------------------------------------------------------------
# Music loops
# ---------------------------------------------------------------------------
# Every voice is mixed with wrap-around, noise is shaped in the frequency
# domain and the reverb is a circular convolution, so the last sample leads
# straight back into the first and the loops repeat without a seam.

LOOP_SECONDS = 16.0


def reverb(x, seconds, tau, seed, brightness=3500.0):
    n = len(x)
    rng = np.random.default_rng(seed)
    m = samples(seconds)
    t = np.arange(m) / SR
    ir = rng.standard_normal(m) * np.exp(-t / tau)
    ir[: samples(0.012)] = 0.0  # pre-delay keeps the dry attack clear
    ir = lowpass(ir, brightness)
    ir /= np.sqrt(np.sum(ir * ir))
    full = np.zeros(n)
    full[:m] = ir
    return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(full), n)


def echo(x, delay, feedback, taps):
    out = x.copy()
    for k in range(1, taps + 1):
        out += (feedback ** k) * np.roll(x, samples(delay * k))
    return out


def loop_noise(n, seed, lo, hi, order=2):
    rng = np.random.default_rng(seed)
    x = bandpass(rng.standard_normal(n), lo, hi, order, circular=True)
    return x / (np.std(x) + 1e-12)


def lfo(n, cycles, offset=0.0):
    """A slow wave with a whole number of cycles per loop."""
    t = np.arange(n) / n
    return 0.5 + 0.5 * np.sin(2 * math.pi * (cycles * t + offset))


def e_piano(freq, seconds):
    n = samples(seconds)
    ph = phase(freq, n)
    t = np.arange(n) / SR
    mod = 1.3 * np.exp(-t / 0.25) * np.sin(ph)
    tone = np.sin(ph + mod) + 0.15 * np.sin(2 * ph) * np.exp(-t / 0.15)
    return tone * perc_env(n, 0.004, 0.55) * ar_env(n, 0.0, 0.08)


def pad_voice(freq, seconds, attack, release, rolloff=1.6, harmonics=7, detune=0.004):
    n = samples(seconds)
    out = np.zeros(n)
    for k, d in enumerate((-detune, 0.0, detune)):
        p = saw_partials(harmonics, rolloff)
        # Offset the voices' phases so they do not start in lockstep.
        ph = phase(freq * (1 + d), n) + 2.1 * k
        for ratio, gain in p:
            if ratio * freq < SR * 0.45:
                out += gain * np.sin(ph * ratio)
    return out * ar_env(n, attack, release) / 3.0


def flute(freq, seconds):
    n = samples(seconds)
    t = np.arange(n) / SR
    vib = 1.0 + 0.006 * np.sin(2 * math.pi * 5.2 * t) * np.clip((t - 0.15) / 0.2, 0, 1)
    ph = phase(freq * vib, n)
    tone = np.sin(ph) + 0.18 * np.sin(2 * ph) + 0.06 * np.sin(3 * ph)
    return tone * ar_env(n, 0.04, min(0.2, seconds / 2))


def pluck_bass(freq, seconds, tau=0.5):
    n = samples(seconds)
    ph = phase(freq, n)
    t = np.arange(n) / SR
    tone = np.sin(ph) + 0.35 * np.sin(2 * ph) * np.exp(-t / 0.2) + 0.12 * np.sin(3 * ph) * np.exp(-t / 0.1)
    return tone * perc_env(n, 0.006, tau) * ar_env(n, 0.0, 0.05)


def make_music_menu():
    n = samples(LOOP_SECONDS)
    beat = 0.5  # 120 bpm, eight bars of 4/4
    bar = 4 * beat
    # Bass root, chord tones around middle C.
    chords = [(36, [60, 64, 67]), (33, [57, 60, 64]), (29, [53, 57, 60]), (31, [55, 59, 62]),
              (36, [60, 64, 67]), (28, [55, 59, 64]), (29, [53, 57, 60]), (31, [55, 59, 62, 65])]
    pad = np.zeros(n)
    arp = np.zeros(n)
    bass = np.zeros(n)
    for b, (root, tones) in enumerate(chords):
        t0 = b * bar
        for note in tones[:3]:
            place(pad, samples(t0), 0.22 * pad_voice(midi_hz(note - 12 if note > 62 else note),
                                                     bar + 0.6, 0.45, 0.7), wrap=True)
        ladder = tones[:3] + [tones[0] + 12, tones[1] + 12]
        pattern = [0, 1, 2, 3, 4, 3, 2, 1]
        for i, k in enumerate(pattern):
            place(arp, samples(t0 + i * beat / 2), 0.3 * e_piano(midi_hz(ladder[k] + 12), 0.7), wrap=True)
        for at, note in [(0, root + 12), (2, root + 12), (3.5, root + 19)]:
            place(bass, samples(t0 + at * beat), pluck_bass(midi_hz(note), 1.1), wrap=True)
    melody_notes = [
        (0, 1.5, 76), (1.5, 0.5, 74), (2, 2, 72),
        (4, 1, 69), (5, 1, 72), (6, 2, 76),
        (8, 1.5, 77), (9.5, 0.5, 76), (10, 1, 74), (11, 1, 72),
        (12, 2, 74), (14, 2, 79),
        (16, 1.5, 79), (17.5, 0.5, 81), (18, 2, 79),
        (20, 1, 76), (21, 1, 74), (22, 2, 71),
        (24, 1, 72), (25, 1, 74), (26, 1, 76), (27, 1, 81),
        (28, 3, 79), (31, 1, 74),
    ]
    melody = np.zeros(n)
    for start, dur, note in melody_notes:
        place(melody, samples(start * beat), flute(midi_hz(note), dur * beat + 0.05), wrap=True)
    # A soft shaker on the off-beats keeps it moving without a drum kit.
    shaker = np.zeros(n)
    hit_len = samples(0.06)
    hit_noise = loop_noise(n, 301, 5000, 9000)
    for i in range(int(LOOP_SECONDS / beat)):
        at = samples(i * beat + beat / 2)
        env = perc_env(hit_len, 0.003, 0.018) * (0.7 if i % 2 else 1.0)
        place(shaker, at, hit_noise[at:at + hit_len] * env, wrap=True)
    arp = echo(arp, 0.375, 0.35, 3)
    melody = echo(melody, 0.75, 0.25, 2)
    dry = 0.55 * pad + 0.5 * arp + 0.7 * bass + 0.45 * melody + 0.035 * shaker
    wet = reverb(0.6 * pad + arp + melody, 2.5, 0.7, seed=302)
    write_wav("music-menu", dry + 0.35 * wet * np.std(dry) / (np.std(wet) + 1e-12))


def make_music_storm():
    n = samples(LOOP_SECONDS)
    beat = 0.5
    bar = 4 * beat
    chords = [(26, [50, 53, 57]), (26, [50, 53, 57]), (22, [50, 53, 58]), (21, [49, 52, 57]),
              (26, [50, 53, 57]), (26, [50, 53, 57]), (19, [50, 55, 58]), (21, [49, 52, 57])]
    strings = np.zeros(n)
    pulse = np.zeros(n)
    drums = np.zeros(n)
    tremolo = np.zeros(n)
    for b, (root, tones) in enumerate(chords):
        t0 = b * bar
        for note in tones:
            place(strings, samples(t0), 0.2 * pad_voice(midi_hz(note), bar + 0.9, 0.7, 0.9,
                                                       rolloff=1.3, harmonics=10, detune=0.006), wrap=True)
        # Driving eighths on the root; the gaps give it a limp that feels uneasy.
        accents = [1.0, 0.0, 0.6, 0.8, 0.0, 0.6, 0.9, 0.5]
        for i, acc in enumerate(accents):
            if acc:
                m = samples(0.24)
                f = midi_hz(root + 12 + (12 if i == 6 else 0))
                tone = additive(f, m, saw_partials(12, 1.2)) * perc_env(m, 0.003, 0.09) * ar_env(m, 0, 0.03)
                place(pulse, samples(t0 + i * beat / 2), acc * tone, wrap=True)
        for at, gain in [(0.0, 1.0), (2.5, 0.6), (3.0, 0.75)]:
            m = samples(0.7)
            t = np.arange(m) / SR
            hit = np.sin(phase(44 + 50 * np.exp(-t / 0.06), m)) * perc_env(m, 0.002, 0.22)
            place(drums, samples(t0 + at * beat), gain * hit, wrap=True)
    # High tremolo lines creep in on the turnarounds; the C sharp is the sting.
    for start_bar, bars, note in [(1, 1, 69), (2, 1, 70), (3, 1, 69), (5, 1, 69), (6, 1, 70), (7, 1, 73)]:
        m = samples(bars * bar + 0.4)
        t = np.arange(m) / SR
        tone = additive(midi_hz(note + 12), m, saw_partials(6, 1.6))
        trem = 0.6 + 0.4 * np.sin(2 * math.pi * 8.0 * t)
        place(tremolo, samples(start_bar * bar), tone * trem * ar_env(m, 0.5, 0.45), wrap=True)
    rumble = loop_noise(n, 401, 25, 110, order=3) * (0.6 + 0.4 * lfo(n, 2, 0.1))
    wind = (loop_noise(n, 402, 300, 700) * lfo(n, 1, 0.0) +
            loop_noise(n, 403, 650, 1400) * lfo(n, 2, 0.3) ** 2 +
            loop_noise(n, 404, 1300, 2600) * lfo(n, 3, 0.6) ** 3 * 0.5)
    wind = wind * (0.5 + 0.5 * lfo(n, 5, 0.2)) + 0.3 * loop_noise(n, 408, 400, 1100)
    thunder = np.zeros(n)
    for at, seed in [(3.1, 405), (11.4, 406)]:
        m = samples(3.0)
        tt = np.arange(m) / SR
        roll = loop_noise(m, seed, 30, 400, order=2) * perc_env(m, 0.04, 0.9)
        roll *= 0.7 + 0.3 * np.sin(2 * math.pi * 2.3 * tt) ** 2
        place(thunder, samples(at), roll, wrap=True)

    def norm(x):
        return x / (np.max(np.abs(x)) + 1e-12)

    music = 0.5 * norm(strings) + 0.45 * norm(pulse) + 0.6 * norm(drums) + 0.18 * norm(tremolo)
    wet = reverb(0.8 * strings + drums + tremolo, 3.0, 0.9, seed=407, brightness=2500)
    music = music + 0.4 * norm(wet)
    ambience = 0.35 * norm(rumble) + 0.16 * norm(wind) + 0.45 * norm(thunder)
    write_wav("music-storm", music + ambience)


def make_music():
    make_music_menu()
    make_music_storm()


def copy_fonts():
    src = Path("/usr/share/fonts/truetype/dejavu")
    for name in ("DejaVuSans-Bold.ttf", "DejaVuSans.ttf"):
        shutil.copyfile(src / name, FONTS / name)
    shutil.copyfile("/usr/share/doc/fonts-dejavu-core/copyright", FONTS / "LICENSE-DejaVu.txt")


def check_catalogue():
    """Warns when ASSETS.md falls behind what this script makes."""
    catalogue = ROOT / "assets" / "ASSETS.md"
    text = catalogue.read_text() if catalogue.exists() else ""
    made = sorted(p.stem for p in IMAGES.glob("*.png")) + sorted(p.stem for p in SOUNDS.glob("*.wav"))
    missing = [m for m in made if "`%s`" % m not in text]
    if missing:
        print("ASSETS.md does not describe: " + ", ".join(missing), file=sys.stderr)
    total = sum(p.stat().st_size for d in (IMAGES, SOUNDS, FONTS) for p in d.iterdir())
    print("%d images, %d sounds, %.2f MB in all" % (len(list(IMAGES.glob("*.png"))),
                                                   len(list(SOUNDS.glob("*.wav"))), total / 1e6))
    return not missing


def main():
    for d in (IMAGES, SOUNDS, FONTS):
        d.mkdir(parents=True, exist_ok=True)
    make_gems()
    make_special_tiles()
    make_coin()
    make_diamond()
    make_hud_icons()
    make_hourglasses()
    make_frozen_overlay()
    make_chains()
    make_lock()
    make_interface()
    make_effects()
    make_music()
    copy_fonts()
    return 0 if check_catalogue() else 1


if __name__ == "__main__":
    sys.exit(main())
