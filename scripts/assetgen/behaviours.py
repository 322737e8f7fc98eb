"""Art and sound of the level behaviours: meteors, the storm (night and lightning skies, lamp,
thunder), the rain cloud and its drops, and the tutorial's marker."""

import math

import numpy as np

from .draw import (BLACK, Canvas, WHITE, aa, bevel_height, crack_path, drop_shadow, glow, mix,
    relief, rgb, sd_circle, sd_ellipse, sd_poly, sd_polyline, shade, smooth, value_noise, vgrad)
from .synth import SR, finish, lowpass, samples, svf, write_wav
from .tiles import boulder_pts

SIZE = 256


def meteor(name, seed, lobes, r_lo, r_hi, ember):
    """A dark rock glowing from cracks, hot on its leading side."""
    cv = Canvas(SIZE, SIZE)
    X, Y = cv.X - SIZE / 2, cv.Y - SIZE / 2
    pts = boulder_pts(seed, lobes, r_lo, r_hi)
    sdf = lambda x, y: sd_poly(x, y, pts) - 10
    glow(cv, SIZE / 2 + 18, SIZE / 2 + 18, 128, ember, 0.45, power=1.8)
    drop_shadow(cv, lambda x, y: sdf(x - SIZE / 2, y - SIZE / 2) - 2, blur=20, opacity=0.35)
    d = sdf(X, Y)
    n = value_noise(SIZE, SIZE, 6, seed=seed + 1)
    fine = value_noise(SIZE, SIZE, 28, seed=seed + 2, octaves=2)
    h = bevel_height(d, 60, "dome") + 12 * n + 4 * fine
    lum, specular = relief(h, strength=1.0, shininess=10)
    base = mix(rgb(58, 46, 44), rgb(96, 80, 72), n)
    base = mix(base, rgb(36, 28, 28), np.clip((fine - 0.55) * 3, 0, 1))
    cv.paint(rgb(24, 18, 18), aa(d - 4))
    cv.paint(shade(base, lum, specular, 0.12), aa(d))
    rng = np.random.default_rng(seed + 3)
    for _ in range(4):
        a = rng.uniform(0, 2 * math.pi)
        path = crack_path(rng, 20 * math.cos(a), 20 * math.sin(a), a, rng.uniform(50, 80))
        line = sd_polyline(X, Y, path)
        inside = aa(d + 10)
        cv.paint(ember, smooth(line - 4, 8) * inside, 0.6)
        cv.paint(rgb(255, 236, 170), aa(line - 1.3) * inside)
    # Heat on the side that leads the flight.
    hot = np.clip((X + Y) / 180, 0, 1) ** 2
    cv.paint(ember, hot * aa(d), 0.45)
    cv.save(name)


def make_meteors():
    meteor("meteor-1", 301, 12, 86, 110, rgb(255, 120, 40))
    meteor("meteor-2", 311, 9, 78, 104, rgb(255, 90, 30))
    meteor("meteor-3", 321, 7, 70, 100, rgb(255, 160, 60))


def sky(name, w, h, top, bottom, cloud_tint, seed, cloud_cover):
    cv = Canvas(w, h)
    X, Y = cv.X, cv.Y
    cv.paint(vgrad(Y, top, bottom, 0, h), 1.0)
    clouds = value_noise(w, h, 5, seed=seed)
    billow = np.clip((clouds - (1 - cloud_cover)) / cloud_cover, 0, 1) ** 1.4
    cv.paint(cloud_tint, billow, 0.75)
    return cv, X, Y


def lightning_bolt(rng, x0, y0, length):
    pts = [(x0, y0)]
    x, y = x0, y0
    while y < y0 + length:
        x += rng.uniform(-28, 28)
        y += rng.uniform(14, 30)
        pts.append((x, y))
    return pts


def make_storm_skies():
    w, h = 640, 360
    cv, X, Y = sky("storm-night", w, h, rgb(8, 10, 30), rgb(20, 30, 54), rgb(44, 50, 78), 401, 0.55)
    rng = np.random.default_rng(402)
    for _ in range(60):
        sx, sy = rng.uniform(0, w), rng.uniform(0, h * 0.45)
        cv.paint(WHITE, aa(sd_circle(X - sx, Y - sy, rng.uniform(0.5, 1.2))), rng.uniform(0.2, 0.6))
    cv.paint(BLACK, np.clip(np.hypot((X - w / 2) / w, (Y - h / 2) / h) * 1.6 - 0.4, 0, 1), 0.6)
    cv.save("storm-night")

    cv, X, Y = sky("storm-lightning", w, h, rgb(150, 160, 210), rgb(90, 104, 150), rgb(225, 230, 255), 403, 0.6)
    rng = np.random.default_rng(404)
    for x0, length in ((200, 300), (470, 240)):
        bolt = lightning_bolt(rng, x0, 0, length)
        d = sd_polyline(X, Y, bolt)
        cv.paint(rgb(200, 210, 255), smooth(d - 6, 18), 0.7)
        cv.paint(WHITE, aa(d - 2.2))
        # A fork off the main stroke.
        i = len(bolt) // 2
        fork = lightning_bolt(rng, bolt[i][0], bolt[i][1], length * 0.35)
        cv.paint(WHITE, aa(sd_polyline(X, Y, fork) - 1.2), 0.9)
    cv.save("storm-lightning")


def make_storm_lamp():
    n = 64
    cv = Canvas(n, n)
    X, Y = cv.X - n / 2, cv.Y - n / 2
    body = sd_ellipse(X, Y, 20, 20)
    h = bevel_height(body, 10, "round")
    lum, specular = relief(h, shininess=30)
    cv.paint(rgb(20, 20, 26), aa(body - 3))
    cv.paint(shade(rgb(70, 74, 88), lum, specular, 0.5), aa(body))
    lens = sd_circle(X, Y, 11)
    cv.paint(rgb(255, 240, 190), aa(lens))
    cv.paint(WHITE, np.exp(-(np.hypot(X, Y) / 5) ** 2))
    cv.save("storm-lamp")


def make_rain_cloud():
    w, h = 512, 200
    cv = Canvas(w, h)
    X, Y = cv.X, cv.Y
    puffs = [(90, 120, 70), (170, 90, 86), (260, 80, 96), (350, 96, 84), (430, 122, 66), (250, 138, 110)]
    d = np.full((h, w), 1e9)
    for px, py, r in puffs:
        d = np.minimum(d, sd_circle(X - px, Y - py, r))
    d = np.maximum(d, Y - 170)
    n = value_noise(w, h, 8, seed=501)
    shade_top = vgrad(Y, rgb(230, 234, 244), rgb(130, 138, 160), 20, 170)
    cv.paint(mix(shade_top, rgb(100, 108, 130), 0.4 * n), smooth(d, 10))
    cv.save("rain-cloud")

    cv = Canvas(16, 64)
    X, Y = cv.X - 8, cv.Y - 32
    streak = sd_ellipse(X, Y, 2.4, 28)
    cv.paint(rgb(190, 215, 255), smooth(streak, 3) * np.clip(0.4 + (Y + 32) / 64, 0, 1))
    cv.save("raindrop")


def make_tutorial_marker():
    cv = Canvas(SIZE, SIZE)
    X, Y = cv.X - SIZE / 2, cv.Y - SIZE / 2
    r = np.hypot(X, Y)
    glow(cv, SIZE / 2, SIZE / 2, 128, rgb(255, 230, 120), 0.35, power=2.2)
    ring = np.abs(r - 92) - 9
    cv.paint(rgb(120, 80, 10), aa(ring - 3), 0.8)
    cv.paint(vgrad(Y, rgb(255, 240, 150), rgb(255, 190, 60), -100, 100), aa(ring))
    cv.paint(WHITE, aa(np.abs(r - 95) - 2) * (Y < -20), 0.6)
    cv.save("tutorial-marker")


def thunder(name, seed, seconds, crack_at):
    """A sharp crack, then a long rumble rolling off in low noise bursts."""
    rng = np.random.default_rng(seed)
    n = samples(seconds)
    t = np.arange(n) / SR
    noise = rng.standard_normal(n)
    crack = np.zeros(n)
    start = samples(crack_at)
    m = n - start
    burst, _ = svf(rng.standard_normal(m), 2400 * np.exp(-np.arange(m) / SR / 0.08) + 300, q=0.7)
    crack[start:] = burst * np.exp(-np.arange(m) / SR / 0.12)
    rolls = np.zeros(n)
    for at in np.sort(rng.uniform(crack_at, seconds * 0.7, 9)):
        i = samples(at)
        k = n - i
        tk = np.arange(k) / SR
        rolls[i:] += rng.uniform(0.4, 1.0) * np.exp(-tk / rng.uniform(0.3, 0.8)) * np.clip(tk / 0.05, 0, 1)
    rumble = lowpass(noise, 140) * (0.35 + rolls)
    rumble *= np.clip(t / 0.3, 0, 1) * np.clip((seconds - t) / (seconds * 0.5), 0, 1)
    rumble /= np.max(np.abs(rumble)) + 1e-9
    crack /= np.max(np.abs(crack)) + 1e-9
    write_wav(name, finish(0.9 * rumble + 0.55 * crack, fade_in=0.005, fade_out=0.4), effect=True)


def make_thunder():
    thunder("thunder-1", 601, 3.2, 0.05)
    thunder("thunder-2", 611, 4.0, 0.4)


def make_behaviours():
    make_meteors()
    make_storm_skies()
    make_storm_lamp()
    make_rain_cloud()
    make_tutorial_marker()
    make_thunder()
