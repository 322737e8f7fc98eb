"""The playfield's tiles: gems, the joker, the special tiles and what lies over a tile."""

import math

import numpy as np

from .draw import (BLACK, Canvas, WHITE, aa, bevel_height, crack_path, drop_shadow, glow, heart_pts,
    hsv, mix, reg_poly, relief, rgb, scaled, sd_box, sd_circle, sd_ellipse, sd_poly, sd_polyline,
    sd_segment, shade, smooth, sparkle, star_pts, tube, value_noise, vgrad)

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


def make_tiles():
    make_gems()
    make_special_tiles()
    make_frozen_overlay()
    make_chains()
