"""Sound effects, one function per effect, each with its own seed."""

import math

import numpy as np

from .synth import (SR, additive, ar_env, bandpass, finish, fm_bell, glock, highpass, lowpass,
    midi_hz, perc_env, phase, place, samples, saw_partials, square_partials, svf, write_wav)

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
        write_wav(name, fn(np.random.default_rng(1000 + i)), effect=True)
