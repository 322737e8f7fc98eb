"""Music loops.

Every voice is mixed with wrap-around, noise is shaped in the frequency
domain and the reverb is a circular convolution, so the last sample leads
straight back into the first and the loops repeat without a seam."""

import math

import numpy as np

from .synth import (SR, additive, ar_env, bandpass, fm_bell, glock, lowpass, midi_hz, perc_env, phase, place,
    samples, saw_partials, write_wav)

HURRY_SECONDS = 16.0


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




# ---- the pieces ------------------------------------------------------------------------------
#
# Both pieces run 120 bpm in six sections of eight bars (96 s). The main piece plays everywhere
# (menu, map and levels), so it changes key, instruments and density on the way round instead of
# repeating one bar pattern; the storm piece builds and breaks the same way in D minor.

BEAT = 0.5
BAR = 4 * BEAT
SECTION_BARS = 8


def kick(gain=1.0):
    m = samples(0.45)
    t = np.arange(m) / SR
    return gain * np.sin(phase(48 + 70 * np.exp(-t / 0.04), m)) * perc_env(m, 0.002, 0.16)


def tom(freq, gain=1.0):
    m = samples(0.6)
    t = np.arange(m) / SR
    return gain * np.sin(phase(freq * (1 + 0.5 * np.exp(-t / 0.05)), m)) * perc_env(m, 0.002, 0.2)


def click(rng, gain=1.0, lo=1800, hi=5000):
    m = samples(0.05)
    return gain * bandpass(rng.standard_normal(m), lo, hi) * perc_env(m, 0.001, 0.012)


def brass(freq, seconds, brightness=1.5):
    """A soft saw lead whose brightness swells in with the note."""
    n = samples(seconds)
    t = np.arange(n) / SR
    tone = additive(freq, n, saw_partials(9, brightness))
    swell = np.clip(t / 0.25, 0, 1)
    return (tone * (0.6 + 0.4 * swell) + 0.3 * np.sin(phase(freq, n)) * (1 - swell)) * ar_env(n, 0.06, 0.15)


def tremolo_line(freq, seconds, rate=8.0):
    n = samples(seconds)
    t = np.arange(n) / SR
    tone = additive(freq, n, saw_partials(6, 1.6))
    return tone * (0.6 + 0.4 * np.sin(2 * math.pi * rate * t)) * ar_env(n, 0.5, 0.45)


def tune(seed, chords, low, high, scale, rhythms, last=((0, 1), (1, 1), (2, 2))):
    """A melody over the chords: chord tones on the beats, scale steps between, kept in its range.

    Each bar takes one of the rhythms ((beat, length) pairs); the section's last bar ends long."""
    rng = np.random.default_rng(seed)
    out = []
    prev = (low + high) // 2
    for b, (_, tones) in enumerate(chords):
        rhythm = last if b == len(chords) - 1 else rhythms[int(rng.integers(len(rhythms)))]
        for at, dur in rhythm:
            classes = {t % 12 for t in tones} if float(at).is_integer() else set(scale)
            pool = [p for p in range(low, high + 1) if p % 12 in classes]
            pool = [p for p in pool if p != prev] or pool  # a tune moves; held notes are the rhythm's job
            target = prev + int(rng.choice([-5, -3, -2, -1, 1, 2, 3, 5]))
            note = min(pool, key=lambda p: (abs(p - target), p))
            out.append((b * 4 + at, dur, note))
            prev = note
    return out


def play_tune(buf, notes, t0, voice, gain, transpose=0):
    for start, dur, note in notes:
        place(buf, samples(t0 + start * BEAT), gain * voice(midi_hz(note + transpose), dur * BEAT + 0.05), wrap=True)


C_MAJOR = [0, 2, 4, 5, 7, 9, 11]
F_MAJOR = [0, 2, 4, 5, 7, 9, 10]
D_MINOR = [2, 4, 5, 7, 9, 10, 1]  # harmonic: the C sharp leans back to D

MENU_A = [(36, [60, 64, 67]), (33, [57, 60, 64]), (29, [53, 57, 60]), (31, [55, 59, 62]),
          (36, [60, 64, 67]), (28, [55, 59, 64]), (29, [53, 57, 60]), (31, [55, 59, 62, 65])]
MENU_B = [(33, [57, 60, 64]), (28, [55, 59, 64]), (29, [53, 57, 60]), (36, [55, 60, 64]),
          (26, [53, 57, 62]), (33, [57, 60, 64]), (34, [53, 58, 62]), (31, [55, 59, 62])]
MENU_C = [(29, [53, 57, 60]), (26, [53, 57, 62]), (34, [53, 58, 62]), (36, [55, 60, 64]),
          (29, [53, 57, 60]), (33, [57, 60, 64]), (31, [55, 58, 62]), (36, [55, 58, 60, 64])]
MENU_D = [(38, [62, 65, 69]), (34, [62, 65, 70]), (41, [60, 65, 69]), (36, [60, 64, 67]),
          (38, [62, 65, 69]), (34, [62, 65, 70]), (31, [60, 62, 67]), (31, [59, 62, 67])]

MENU_TUNE_A = [
    (0, 1.5, 76), (1.5, 0.5, 74), (2, 2, 72),
    (4, 1, 69), (5, 1, 72), (6, 2, 76),
    (8, 1.5, 77), (9.5, 0.5, 76), (10, 1, 74), (11, 1, 72),
    (12, 2, 74), (14, 2, 79),
    (16, 1.5, 79), (17.5, 0.5, 81), (18, 2, 79),
    (20, 1, 76), (21, 1, 74), (22, 2, 71),
    (24, 1, 72), (25, 1, 74), (26, 1, 76), (27, 1, 81),
    (28, 3, 79), (31, 1, 74),
]
RHYTHMS_FLOWING = [((0, 1.5), (1.5, 0.5), (2, 2)), ((0, 1), (1, 1), (2, 1), (3, 1)),
                   ((0, 2), (2, 1), (3, 1)), ((0, 1), (1.5, 0.5), (2, 1.5), (3.5, 0.5))]
RHYTHMS_SPARSE = [((0, 3), (3, 1)), ((0, 2), (2, 2)), ((0, 4),), ((1, 3),)]
RHYTHMS_BUSY = [((0, 0.5), (0.5, 0.5), (1, 1), (2, 0.5), (2.5, 0.5), (3, 1)),
                ((0, 1), (1, 0.5), (1.5, 0.5), (2, 2)), ((0, 0.5), (0.5, 1.5), (2, 1), (3, 1))]


def ladder_of(tones):
    return tones[:3] + [tones[0] + 12, tones[1] + 12]


def make_music_menu():
    n = samples(6 * SECTION_BARS * BAR)
    layers = {k: np.zeros(n) for k in ("pad", "arp", "keys", "bass", "lead", "bells", "shaker", "kick", "rim")}
    rng = np.random.default_rng(310)

    def section(index, chords, pad_shift=0, pad_gain=0.22, arp=None, bass=None, keys=None, shaker=0.0,
                kick_gain=0.0, rim=0.0):
        s0 = index * SECTION_BARS * BAR
        for b, (root, tones) in enumerate(chords):
            t0 = s0 + b * BAR
            for note in tones[:3]:
                pitch = (note - 12 if note > 62 else note) + pad_shift
                place(layers["pad"], samples(t0), pad_gain * pad_voice(midi_hz(pitch), BAR + 0.6, 0.45, 0.7),
                      wrap=True)
            ladder = ladder_of(tones)
            if arp == "eighths":
                for i, k in enumerate([0, 1, 2, 3, 4, 3, 2, 1]):
                    place(layers["arp"], samples(t0 + i * BEAT / 2), 0.3 * e_piano(midi_hz(ladder[k] + 12), 0.7),
                          wrap=True)
            elif arp == "sixteenths":
                for i, k in enumerate([0, 2, 1, 3, 2, 4, 3, 1] * 2):
                    place(layers["arp"], samples(t0 + i * BEAT / 4), 0.2 * e_piano(midi_hz(ladder[k] + 12), 0.45),
                          wrap=True)
            if bass == "pluck":
                steps = [(0, root + 12), (2, root + 12), (3.5, root + 19)]
            elif bass == "pluck-busy":
                steps = [(0, root + 12), (1.5, root + 12), (2, root + 19), (3, root + 24), (3.5, root + 19)]
            elif bass == "long":
                steps = [(0, root + 12)]
            elif bass == "walk":
                nxt = chords[(b + 1) % len(chords)][0]
                steps = [(0, root + 12), (1, root + 16 if (tones[1] - tones[0]) % 12 == 4 else root + 15),
                         (2, root + 19), (3, nxt + 12 + (1 if nxt < root else -1))]
            else:
                steps = []
            for at, note in steps:
                tau = 1.6 if bass == "long" else 0.5
                place(layers["bass"], samples(t0 + at * BEAT), pluck_bass(midi_hz(note), BAR if bass == "long" else 1.1, tau),
                      wrap=True)
            if keys == "stabs":
                for at in (0.5, 1.5, 2.5, 3.5):
                    for note in tones:
                        place(layers["keys"], samples(t0 + at * BEAT), 0.13 * e_piano(midi_hz(note), 0.35), wrap=True)
            elif keys == "chord":
                for note in tones:
                    place(layers["keys"], samples(t0), 0.16 * e_piano(midi_hz(note), 1.6), wrap=True)
            for i in range(8 if shaker else 0):
                at = samples(t0 + i * BEAT / 2)
                hit = bandpass(rng.standard_normal(samples(0.06)), 5000, 9000) * perc_env(samples(0.06), 0.003, 0.018)
                place(layers["shaker"], at, shaker * hit * (1.0 if i % 2 else 0.45), wrap=True)
            for at in ((0, 2) if kick_gain else ()):
                place(layers["kick"], samples(t0 + at * BEAT), kick(kick_gain), wrap=True)
            for at in ((1, 3) if rim else ()):
                place(layers["rim"], samples(t0 + at * BEAT), click(rng, rim), wrap=True)
        return s0

    # A: the calm opening.
    s = section(0, MENU_A, arp="eighths", bass="pluck", shaker=1.0)
    play_tune(layers["lead"], MENU_TUNE_A, s, flute, 1.0)
    # B: the relative minor, half the motion; a glockenspiel line high above.
    s = section(1, MENU_B, pad_shift=-12, pad_gain=0.26, bass="long", keys="chord", rim=0.5)
    play_tune(layers["bells"], tune(311, MENU_B, 79, 91, C_MAJOR, RHYTHMS_FLOWING), s,
              lambda f, d: glock(f, d + 0.6, tau=0.5), 0.55)
    # A': the opening again, busier underneath, the tune's second half answered differently.
    s = section(2, MENU_A, arp="sixteenths", bass="pluck-busy", shaker=1.0, kick_gain=0.7)
    answer = [x for x in MENU_TUNE_A if x[0] < 16] + [
        (b + 16, d, p) for b, d, p in tune(312, MENU_A[4:], 67, 81, C_MAJOR, RHYTHMS_FLOWING)]
    play_tune(layers["lead"], answer, s, flute, 1.0)
    play_tune(layers["bells"], tune(313, MENU_A, 84, 96, C_MAJOR, RHYTHMS_SPARSE), s,
              lambda f, d: glock(f, d + 0.4, tau=0.4), 0.3)
    # C: up a fourth into F, walking bass and piano stabs, the tune low on the electric piano.
    s = section(3, MENU_C, pad_gain=0.14, bass="walk", keys="stabs", shaker=0.8, kick_gain=0.8)
    play_tune(layers["lead"], tune(314, MENU_C, 60, 74, F_MAJOR, RHYTHMS_BUSY), s,
              lambda f, d: e_piano(f, d + 0.3), 0.55)
    # D: the breakdown: high pads, bells and long flute notes, no drums; the bass returns at the end.
    s = section(4, MENU_D, pad_shift=12, pad_gain=0.16)
    play_tune(layers["bells"], tune(315, MENU_D, 74, 88, F_MAJOR, RHYTHMS_SPARSE), s,
              lambda f, d: fm_bell(f, d + 1.0, tau=0.9, index=1.4), 0.45)
    play_tune(layers["lead"], tune(316, MENU_D, 69, 81, F_MAJOR, RHYTHMS_SPARSE), s, flute, 0.6)
    for b in (6, 7):
        root = MENU_D[b][0]
        for at in (0, 2, 3):
            place(layers["bass"], samples(s + b * BAR + at * BEAT), pluck_bass(midi_hz(root + 12), 1.1), wrap=True)
    riser = loop_noise(samples(BAR), 317, 2000, 7000) * np.linspace(0, 1, samples(BAR)) ** 2
    place(layers["shaker"], samples(s + 7 * BAR), 0.5 * riser, wrap=True)
    # A'': everything, the tune doubled an octave up, leading round to the start.
    s = section(5, MENU_A, arp="eighths", bass="pluck", shaker=1.0, kick_gain=0.8)
    play_tune(layers["lead"], MENU_TUNE_A, s, flute, 1.0)
    play_tune(layers["bells"], MENU_TUNE_A, s, lambda f, d: glock(f, d + 0.4, tau=0.35), 0.25, transpose=12)

    arp = echo(layers["arp"], 0.375, 0.35, 3)
    lead = echo(layers["lead"], 0.75, 0.25, 2)
    bells = echo(layers["bells"], 0.75, 0.3, 2)
    dry = (0.55 * layers["pad"] + 0.5 * arp + 0.45 * layers["keys"] + 0.7 * layers["bass"] + 0.45 * lead +
           0.4 * bells + 0.035 * layers["shaker"] + 0.5 * layers["kick"] + 0.05 * layers["rim"])
    wet = reverb(0.6 * layers["pad"] + arp + layers["keys"] + lead + bells, 2.5, 0.7, seed=302)
    write_wav("music-menu", dry + 0.35 * wet * np.std(dry) / (np.std(wet) + 1e-12), music=True)


def norm(x):
    return x / (np.max(np.abs(x)) + 1e-12)


def weather(n, cycles, thunder_at, swell=1.0):
    """Rumble, gusting wind and thunder rolls for a storm loop of n samples.

    cycles: whole slow waves per loop for the rumble, the three wind bands and the gusts."""
    rumble_c, low_c, mid_c, high_c, gust_c = cycles
    rumble = loop_noise(n, 401, 25, 110, order=3) * (0.6 + 0.4 * lfo(n, rumble_c, 0.1))
    wind = (loop_noise(n, 402, 300, 700) * lfo(n, low_c, 0.0) +
            loop_noise(n, 403, 650, 1400) * lfo(n, mid_c, 0.3) ** 2 +
            loop_noise(n, 404, 1300, 2600) * lfo(n, high_c, 0.6) ** 3 * 0.5)
    wind = wind * (0.5 + 0.5 * lfo(n, gust_c, 0.2)) * swell + 0.3 * loop_noise(n, 408, 400, 1100)
    thunder = np.zeros(n)
    for at, seed in thunder_at:
        m = samples(3.0)
        tt = np.arange(m) / SR
        roll = loop_noise(m, seed, 30, 400, order=2) * perc_env(m, 0.04, 0.9)
        roll *= 0.7 + 0.3 * np.sin(2 * math.pi * 2.3 * tt) ** 2
        place(thunder, samples(at), roll, wrap=True)
    return 0.35 * norm(rumble) + 0.16 * norm(wind) + 0.45 * norm(thunder)


STORM_A = [(26, [50, 53, 57]), (26, [50, 53, 57]), (22, [50, 53, 58]), (21, [49, 52, 57]),
           (26, [50, 53, 57]), (26, [50, 53, 57]), (19, [50, 55, 58]), (21, [49, 52, 57])]
STORM_B = [(22, [53, 58, 62]), (29, [53, 57, 60]), (19, [55, 58, 62]), (26, [53, 57, 62]),
           (22, [53, 58, 62]), (29, [53, 57, 60]), (27, [55, 58, 63]), (21, [52, 57, 61])]
STORM_C = [(26, [50, 53, 57]), (26, [50, 53, 57]), (28, [50, 52, 55, 58]), (21, [49, 52, 57]),
           (26, [50, 53, 57]), (26, [50, 53, 57]), (22, [50, 53, 58]), (21, [49, 52, 55])]
STORM_D = [(19, [55, 58, 62]), (19, [55, 58, 62]), (27, [55, 58, 63]), (27, [55, 58, 63]),
           (22, [53, 58, 62]), (22, [53, 58, 62]), (21, [52, 57, 61]), (21, [52, 55, 61])]


def make_music_storm():
    n = samples(6 * SECTION_BARS * BAR)
    layers = {k: np.zeros(n) for k in ("strings", "pulse", "drums", "high", "lead", "drone", "clicks")}
    rng = np.random.default_rng(410)

    def section(index, chords, strings=0.2, octave=0, pulse=None, drums=None, tremolo=None):
        s0 = index * SECTION_BARS * BAR
        for b, (root, tones) in enumerate(chords):
            t0 = s0 + b * BAR
            for note in tones:
                place(layers["strings"], samples(t0), strings * pad_voice(midi_hz(note + octave), BAR + 0.9, 0.7, 0.9,
                                                                          rolloff=1.3, harmonics=10, detune=0.006),
                      wrap=True)
            if pulse:
                accents, step = pulse
                for i, acc in enumerate(accents):
                    if acc:
                        m = samples(0.24 if step == 0.5 else 0.14)
                        f = midi_hz(root + 12 + (12 if i == 6 else 0))
                        tone = additive(f, m, saw_partials(12, 1.2)) * perc_env(m, 0.003, 0.09) * ar_env(m, 0, 0.03)
                        place(layers["pulse"], samples(t0 + i * BEAT * step), acc * tone, wrap=True)
            for at, what, gain in (drums or ()):
                hit = tom(what, gain) if what else kick(gain)
                place(layers["drums"], samples(t0 + at * BEAT), hit, wrap=True)
            if tremolo and b in tremolo:
                place(layers["high"], samples(t0), tremolo_line(midi_hz(tremolo[b]), BAR + 0.4), wrap=True)
        return s0

    limp = ([1.0, 0.0, 0.6, 0.8, 0.0, 0.6, 0.9, 0.5], 0.5)
    gallop = ([1.0, 0.4, 0.7, 0.0, 0.9, 0.4, 0.7, 0.0, 1.0, 0.4, 0.7, 0.0, 0.9, 0.5, 0.8, 0.6], 0.25)
    heavy = [(0.0, 0, 1.0), (2.5, 0, 0.6), (3.0, 0, 0.75)]
    rolling = [(0.0, 0, 1.0), (1.5, 0, 0.5), (2.0, 0, 0.8), (3.0, 150, 0.6), (3.5, 110, 0.7)]
    toms = [(0.0, 95, 0.9), (1.0, 0, 0.5), (2.0, 130, 0.6), (2.75, 95, 0.5), (3.5, 75, 0.8)]

    # A: the storm theme as it began: the limping pulse, drums, tremolo on the turnarounds.
    section(0, STORM_A, pulse=limp, drums=heavy, tremolo={1: 81, 2: 82, 3: 81, 5: 81, 6: 82, 7: 85})
    # B: into B flat, the strings an octave up, toms instead of the pulse, a low horn line.
    s = section(1, STORM_B, strings=0.16, octave=12, drums=toms)
    play_tune(layers["lead"], tune(411, STORM_B, 50, 65, D_MINOR, RHYTHMS_FLOWING), s, brass, 0.5)
    # C: the lull: a low drone, quiet strings, a lone high line over the wind.
    s = section(2, STORM_C, strings=0.1)
    for b in range(0, SECTION_BARS, 2):
        place(layers["drone"], samples(s + b * BAR), pad_voice(midi_hz(38), 2 * BAR + 1.0, 1.0, 1.0, rolloff=2.0),
              wrap=True)
    play_tune(layers["high"], tune(412, STORM_C, 74, 86, D_MINOR, RHYTHMS_SPARSE), s,
              lambda f, d: flute(f, d + 0.2), 0.6)
    for b in range(SECTION_BARS):
        for at in (0.5, 1.75, 3.25):
            place(layers["clicks"], samples(s + b * BAR + at * BEAT), click(rng, 0.4 + 0.3 * rng.random(), 600, 2500),
                  wrap=True)
    # A': the theme returns, galloping, the horn answering high.
    s = section(3, STORM_A, pulse=gallop, drums=rolling, tremolo={3: 81, 7: 85})
    play_tune(layers["lead"], tune(413, STORM_A, 57, 72, D_MINOR, RHYTHMS_BUSY), s, brass, 0.4)
    # D: the height of it, in G minor, every drum and a tremolo on each bar.
    s = section(4, STORM_D, strings=0.22, pulse=gallop, drums=rolling + [(1.0, 95, 0.5)],
                tremolo={b: 86 - (b // 2) for b in range(SECTION_BARS)})
    play_tune(layers["lead"], tune(414, STORM_D, 55, 70, [7, 9, 10, 0, 2, 3, 6], RHYTHMS_FLOWING), s, brass, 0.5)
    # A'': the theme once more, heading back to where it started.
    s = section(5, STORM_A, pulse=limp, drums=heavy, tremolo={1: 81, 2: 82, 3: 81, 5: 81, 6: 82, 7: 85})
    play_tune(layers["lead"], tune(415, STORM_A, 50, 62, D_MINOR, RHYTHMS_SPARSE), s, brass, 0.35)

    # Louder in the lull, where nothing else moves.
    swell = np.interp(np.arange(n), [0, samples(32), samples(34), samples(46), samples(50), n],
                      [1.0, 1.0, 1.8, 1.8, 1.0, 1.0])
    ambience = weather(n, (12, 6, 11, 17, 29), [(3.1, 405), (19.4, 406), (36.2, 420), (44.8, 421), (61.5, 422),
                                               (71.0, 423), (85.3, 424)], swell)

    music = (0.5 * norm(layers["strings"]) + 0.45 * norm(layers["pulse"]) + 0.6 * norm(layers["drums"]) +
             0.2 * norm(layers["high"]) + 0.3 * norm(layers["lead"]) + 0.25 * norm(layers["drone"]) +
             0.05 * norm(layers["clicks"]))
    wet = reverb(0.8 * layers["strings"] + layers["drums"] + layers["high"] + layers["lead"], 3.0, 0.9, seed=407,
                 brightness=2500)
    music = music + 0.4 * norm(wet)
    write_wav("music-storm", music + ambience, music=True)


def make_music_hurry():
    """The time-is-short music: a short loop, since the timer plays it faster and faster."""
    n = samples(HURRY_SECONDS)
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
    ambience = weather(n, (2, 1, 2, 3, 5), [(3.1, 405), (11.4, 406)])
    music = 0.5 * norm(strings) + 0.45 * norm(pulse) + 0.6 * norm(drums) + 0.18 * norm(tremolo)
    wet = reverb(0.8 * strings + drums + tremolo, 3.0, 0.9, seed=407, brightness=2500)
    music = music + 0.4 * norm(wet)
    write_wav("music-hurry", music + ambience, music=True)


def make_music():
    make_music_menu()
    make_music_storm()
    make_music_hurry()
