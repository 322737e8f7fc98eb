"""Drawing toolkit: a premultiplied canvas, distance fields, lighting and noise.

Distance fields are negative inside, in pixels."""

import math

import numpy as np
from PIL import Image

from . import paths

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
        path = paths.IMAGES / (name + ".png")
        self.image().save(path, optimize=True)
        return path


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


def tube(d, radius):
    """Height of a round tube around a centre line at distance d."""
    return np.sqrt(np.maximum(radius * radius - d * d, 0.0))


def glow(cv, cx, cy, radius, color, opacity=1.0, power=2.0):
    r = np.hypot(cv.X - cx, cv.Y - cy) / radius
    cv.paint(color, np.clip(1.0 - r, 0.0, 1.0) ** power, opacity)


def crack_path(rng, x0, y0, angle, length, step=12.0):
    pts = [(x0, y0)]
    x, y = x0, y0
    for _ in range(int(length / step)):
        angle += rng.uniform(-0.55, 0.55)
        x += step * math.cos(angle)
        y += step * math.sin(angle)
        pts.append((x, y))
    return pts
