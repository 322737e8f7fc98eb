"""The first start: the intro's panorama and its voice-over, and the loading screen's hint
pictures, each teaching a rule the player meets next.

The voice is synthesised by Debian's espeak-ng (a developer tool, not needed to build or run
the game); without it the voice-over already in the tree is kept."""

import shutil
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import numpy as np
from PIL import Image

from . import paths
from .draw import Canvas, WHITE, aa, rgb, sd_box, sd_segment, smooth, vgrad
from .music import pad_voice, reverb
from .synth import SR, midi_hz, place, samples, write_wav

INTRO_TEXT = ("Far beyond the hills lies Velmora, a land of shining stones. "
              "Slide across stones of one kind to gather them, before the hourglass runs dry. "
              "Win stars, open new lands, and bring the light back to Velmora.")


def load(name):
    return Image.open(paths.IMAGES / (name + ".png")).convert("RGBA")


def make_panorama():
    """The three chapters' countries side by side, blended into one wide picture."""
    h = 720
    parts = [load("map-chapter-%d" % i).resize((1280, h), Image.LANCZOS) for i in (1, 2, 3)]
    overlap = 240
    w = 1280 * 3 - 2 * overlap
    out = np.zeros((h, w, 4), dtype=np.float64)
    x = 0
    for k, p in enumerate(parts):
        a = np.asarray(p, dtype=np.float64) / 255.0
        ramp = np.ones(1280)
        if k > 0:
            ramp[:overlap] = np.linspace(0, 1, overlap)
        region = out[:, x:x + 1280]
        t = ramp[None, :, None]
        region[:] = region * (1 - t) + a * t
        x += 1280 - overlap
    img = Image.fromarray(np.round(out * 255).astype(np.uint8), "RGBA")
    # Gems drifting in the sky over each country.
    for i, (gem, gx, gy, s) in enumerate([("gem-red", 300, 150, 120), ("gem-yellow", 760, 90, 90),
                                          ("gem-green", 1500, 170, 110), ("gem-purple", 2100, 110, 100),
                                          ("gem-blue", 2700, 160, 120), ("gem-cyan", 3150, 90, 90)]):
        g = load(gem).resize((s, s), Image.LANCZOS)
        img.alpha_composite(g, (gx, gy))
    img.save(paths.IMAGES / "intro-panorama.png", optimize=True)


def espeak_voice():
    tool = shutil.which("espeak-ng")
    if not tool:
        print("espeak-ng is not installed; keeping the voice-over in the tree", file=sys.stderr)
        return None
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "voice.wav"
        subprocess.run([tool, "-v", "en-gb+f3", "-s", "138", "-p", "46", "-g", "6", "-w", str(out), INTRO_TEXT],
                       check=True)
        with wave.open(str(out), "rb") as w:
            rate, width, frames = w.getframerate(), w.getsampwidth(), w.readframes(w.getnframes())
    if width != 2:
        raise RuntimeError("espeak-ng wrote %d-byte samples" % width)
    x = np.frombuffer(frames, dtype="<i2").astype(np.float64) / 32768.0
    if rate != SR:
        t = np.arange(int(len(x) * SR / rate)) * (rate / SR)
        x = np.interp(t, np.arange(len(x)), x)
    return x


def make_voice():
    voice = espeak_voice()
    if voice is None:
        return
    lead = samples(0.8)
    n = len(voice) + lead + samples(1.5)
    bed = np.zeros(n)
    # A soft held chord under the voice: C, then F, then G resolving to C.
    chords = [[48, 55, 64], [53, 60, 65], [55, 62, 67], [48, 55, 64]]
    span = n / len(chords) / SR
    for k, chord in enumerate(chords):
        for note in chord:
            place(bed, int(k * span * SR), pad_voice(midi_hz(note), span + 1.0, 0.8, 1.2) * 0.12)
    wet = reverb(voice, 1.6, 0.5, seed=901)
    mixed = bed
    mixed[lead:lead + len(voice)] += voice + 0.25 * wet[:len(voice)]
    write_wav("intro-voice", mixed)


def card(draw):
    """A hint picture: a framed scene drawn by `draw`, with room below (rows 590 to 710) for
    its caption, which the loading screen writes in the player's language."""
    w, h = 1280, 720
    cv = Canvas(w, h)
    X, Y = cv.X, cv.Y
    cv.paint(vgrad(Y, rgb(44, 38, 98), rgb(22, 60, 100), 0, h), 1.0)
    cv.paint(WHITE, smooth(sd_box(X - w / 2, Y - 300, 520, 220, 40), 30), 0.08)
    img = cv.image()
    draw(img)
    return img


def put(img, name, x, y, size):
    g = load(name).resize((size, size), Image.LANCZOS)
    img.alpha_composite(g, (int(x - size / 2), int(y - size / 2)))


def make_hints():
    def slide(img):
        for i, gem in enumerate(["gem-red", "gem-red", "gem-red", "gem-blue", "gem-red", "gem-green"]):
            put(img, gem, 240 + 160 * i, 300 + (40 if i % 2 else -10), 150)
        # The finger's trail over the three touching reds.
        cv = Canvas(*img.size)
        for (ax, ay), (bx, by) in [((240, 290), (400, 340)), ((400, 340), (560, 290))]:
            cv.paint(rgb(255, 230, 120), aa(sd_segment(cv.X, cv.Y, ax, ay, bx, by) - 9), 0.85)
        img.alpha_composite(cv.image())

    def stars(img):
        put(img, "hourglass-1", 380, 300, 260)
        for i in range(3):
            put(img, "star", 640 + 170 * i, 300 - (30 if i == 1 else 0), 160)

    def bombs(img):
        for i in range(5):
            put(img, "gem-yellow", 170 + 120 * i, 300, 120)
        put(img, "icon-arrow-right", 800, 300, 110)
        put(img, "bomb", 1000, 300, 200)

    def specials(img):
        put(img, "rock", 360, 300, 220)
        put(img, "explosion", 640, 300, 220)
        put(img, "fireworks-up", 920, 300, 220)

    def chains(img):
        put(img, "gem-purple", 420, 300, 200)
        put(img, "chains-0", 420, 300, 200)
        put(img, "gem-cyan", 860, 300, 200)
        put(img, "frozen-overlay", 860, 300, 200)

    for name, draw in [
        ("hint-slide", slide),
        ("hint-stars", stars),
        ("hint-bombs", bombs),
        ("hint-specials", specials),
        ("hint-chains", chains),
    ]:
        card(draw).save(paths.IMAGES / (name + ".png"), optimize=True)


def make_story():
    make_panorama()
    make_voice()
    make_hints()
