"""Small round badges that say what kind of level a stone starts, on the map and in the dialog
before a level: a move budget, no clock, a behaviour of its own. Each is a dark disc with a gold
rim, so that it reads over every chapter's picture and over the stone it sits on."""

import math

import numpy as np

from .draw import Canvas, WHITE, aa, drop_shadow, rgb, sd_circle, sd_ellipse, sd_poly, sd_segment, smooth, star_pts

N = 96
GOLD = rgb(255, 206, 84)


def badge(draw_symbol, name, plate=rgb(34, 30, 86)):
    cv = Canvas(N, N)
    X, Y = cv.X - N / 2, cv.Y - N / 2
    disc = sd_circle(X, Y, 40)
    drop_shadow(cv, lambda x, y: sd_circle(x - N / 2, y - N / 2, 40), dx=2, dy=4, blur=8, opacity=0.5)
    cv.paint(GOLD * 0.55, aa(disc - 1))
    cv.paint(GOLD, aa(disc + 1.5))
    cv.paint(plate, aa(disc + 6))
    # A soft sheen in the upper half.
    cv.paint(WHITE, smooth(sd_ellipse(X + 4, Y + 16, 26, 12), 8) * aa(disc + 6), 0.18)
    draw_symbol(cv, X, Y)
    cv.save(name)


def moves(cv, X, Y):
    """Two footprints: each step counts."""
    for (cx, cy, ang) in ((-9, 6, -0.18), (10, -8, 0.18)):
        ca, sa = math.cos(ang), math.sin(ang)
        x = (X - cx) * ca + (Y - cy) * sa
        y = -(X - cx) * sa + (Y - cy) * ca
        sole = np.minimum(sd_ellipse(x, y + 2, 7.5, 12), sd_ellipse(x + 0.5, y + 13, 5.5, 5))
        toes = np.minimum.reduce([sd_circle(x - tx, y - ty, r) for tx, ty, r in
                                  ((-5, -16, 3.2), (0, -18.5, 3.0), (5, -16.5, 2.6))])
        cv.paint(WHITE, aa(np.minimum(sole, toes)))


def no_clock(cv, X, Y):
    """An hourglass struck through."""
    glass = sd_poly(X, Y, [(-14, -22), (14, -22), (3, 0), (14, 22), (-14, 22), (-3, 0)])
    cv.paint(WHITE, aa(glass))
    for sy in (-1, 1):
        cv.paint(WHITE, aa(sd_segment(X, Y, -17, sy * 24, 17, sy * 24) - 3))
    strike = sd_segment(X, Y, -20, 20, 20, -20)
    cv.paint(rgb(34, 30, 86), aa(strike - 6.5))
    cv.paint(rgb(240, 70, 70), aa(strike - 4))


def behaviour(cv, X, Y):
    """A four-pointed spark: this level does something of its own."""
    cv.paint(GOLD, aa(sd_poly(X, Y, star_pts(4, 27, 8))))
    cv.paint(WHITE, aa(sd_poly(X - 15, Y + 15, star_pts(4, 9, 3))))


def make_marks():
    badge(moves, "mark-moves")
    badge(no_clock, "mark-noclock")
    badge(behaviour, "mark-behaviour")
