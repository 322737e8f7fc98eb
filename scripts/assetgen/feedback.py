"""What the field draws over tiles while the player works: the glow ring behind a selected
tile, the link drawn between two selected tiles, and the frame of the keyboard and gamepad
tile cursor. All white, tinted in the game."""

import numpy as np

from .draw import Canvas, WHITE, aa, sd_box, sd_circle, smooth


def make_selection_ring():
    cv = Canvas(256, 256)
    X, Y = cv.X - 128, cv.Y - 128
    d = np.abs(sd_circle(X, Y, 104)) - 10
    # A soft halo inside and out, and a crisp band.
    cv.paint(WHITE, smooth(np.abs(sd_circle(X, Y, 100)) - 8, 40), 0.55)
    cv.paint(WHITE, aa(d))
    cv.save("selection-ring")


def make_selection_link():
    cv = Canvas(128, 32)
    X, Y = cv.X - 64, cv.Y - 16
    d = sd_box(X, Y, 62, 7, 7)
    cv.paint(WHITE, smooth(d - 3, 10), 0.5)
    cv.paint(WHITE, aa(d))
    cv.save("selection-link")


def make_cursor_frame():
    cv = Canvas(256, 256)
    X, Y = cv.X - 128, cv.Y - 128
    outer = sd_box(X, Y, 120, 120, 34)
    cv.paint(WHITE, aa(np.maximum(outer, -(outer + 16))))
    # Corner ticks make the frame read even over a busy field.
    for sx in (-1, 1):
        for sy in (-1, 1):
            tick = sd_box(X - sx * 100, Y - sy * 100, 22, 22, 10)
            cv.paint(WHITE, aa(np.maximum(tick, outer)))
    cv.save("cursor-frame")


def make_feedback():
    make_selection_ring()
    make_selection_link()
    make_cursor_frame()
