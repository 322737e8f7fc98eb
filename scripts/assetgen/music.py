"""Music loops.

Every voice is mixed with wrap-around, noise is shaped in the frequency
domain and the reverb is a circular convolution, so the last sample leads
straight back into the first and the loops repeat without a seam."""

import math

import numpy as np

from .synth import (SR, additive, ar_env, bandpass, lowpass, midi_hz, perc_env, phase, place,
    samples, saw_partials, write_wav)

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
