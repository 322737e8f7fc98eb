"""What the field draws over tiles while the player works: the glow ring behind a selected
tile, the link drawn between two selected tiles, and the frames of the keyboard and gamepad
cursors on the field and on the map. All white, tinted in the game."""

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


def cursor_frame(name, w, h, band):
    cv = Canvas(w, h)
    X, Y = cv.X - w / 2, cv.Y - h / 2
    hx, hy = w / 2 - 8, h / 2 - 8
    outer = sd_box(X, Y, hx, hy, 34)
    cv.paint(WHITE, aa(np.maximum(outer, -(outer + band))))
    # Corner ticks make the frame read even over a busy field.
    for sx in (-1, 1):
        for sy in (-1, 1):
            tick = sd_box(X - sx * (hx - 20), Y - sy * (hy - 20), 22, 22, 10)
            cv.paint(WHITE, aa(np.maximum(tick, outer)))
    cv.save(name)


def make_cursor_frame():
    cursor_frame("cursor-frame", 256, 256, 16)
    # Round a whole map stone, its name above and its stars and coins below, in the
    # proportions it is drawn at (4.4 x 4 units), with a line of about the field frame's width.
    cursor_frame("cursor-frame-stone", 512, 466, 16)


def make_feedback():
    make_selection_ring()
    make_selection_link()
    make_cursor_frame()
