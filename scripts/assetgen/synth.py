"""Sound toolkit: oscillators, envelopes, filters and the WAV writer."""

import math
import wave

import numpy as np

from . import loudness, paths

SR = 22050


PEAK = 10 ** (-3.0 / 20.0)  # -3 dBFS leaves headroom for the mixer

# Effects are levelled to one loudness; the ceiling keeps the peak between samples off full
# scale, so a clip with a sharp attack (an explosion) may end up a little under the target.
EFFECT_LUFS = -18.0
CEILING_DBTP = -1.0
# Both music pieces sit at one loudness, so a swap to the storm piece keeps the level.
MUSIC_LUFS = -20.0


def samples(seconds):
    return int(round(seconds * SR))


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def phase(freq, n):
    """Running phase for a (possibly gliding) frequency."""
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    return 2 * math.pi * (np.cumsum(f) - f[0]) / SR


def additive(freq, n, partials):
    """Sum of harmonics; partials are (ratio, gain) pairs. Drops what would alias."""
    ph = phase(freq, n)
    top = float(np.max(np.broadcast_to(freq, (n,))))
    out = np.zeros(n)
    for ratio, gain in partials:
        if ratio * top < SR * 0.45:
            out += gain * np.sin(ph * ratio)
    return out


def saw_partials(count, rolloff=1.0):
    return [(k, 1.0 / k ** rolloff) for k in range(1, count + 1)]


def square_partials(count, rolloff=1.0):
    return [(k, 1.0 / k ** rolloff) for k in range(1, 2 * count, 2)]


def perc_env(n, attack, tau):
    t = np.arange(n) / SR
    rise = np.clip(t / max(attack, 1e-4), 0, 1)
    return rise * np.exp(-t / tau)


def ar_env(n, attack, release):
    """Rise, hold, then fall to exactly zero at the end."""
    env = np.ones(n)
    a, r = min(samples(attack), n // 2), min(samples(release), n // 2)
    if a:
        env[:a] = 0.5 - 0.5 * np.cos(np.linspace(0, math.pi, a))
    if r:
        env[n - r:] *= 0.5 + 0.5 * np.cos(np.linspace(0, math.pi, r))
    return env


def spectral(x, gain_fn, circular=False):
    """Filter in the frequency domain. Circular keeps loops seamless; otherwise pad."""
    n = len(x)
    m = n if circular else 2 * n
    specular = np.fft.rfft(x, m)
    f = np.fft.rfftfreq(m, 1.0 / SR)
    return np.fft.irfft(specular * gain_fn(f), m)[:n]


def lowpass(x, cutoff, order=2, circular=False):
    return spectral(x, lambda f: 1.0 / np.sqrt(1.0 + (f / cutoff) ** (2 * order)), circular)


def highpass(x, cutoff, order=2, circular=False):
    return spectral(x, lambda f: 1.0 / np.sqrt(1.0 + (cutoff / np.maximum(f, 1e-3)) ** (2 * order)), circular)


def bandpass(x, lo, hi, order=2, circular=False):
    return highpass(lowpass(x, hi, order, circular), lo, order, circular)


def svf(x, cutoff, q=0.7):
    """Chamberlin state-variable filter with a moving cutoff; returns (low, band)."""
    cutoff = np.broadcast_to(np.asarray(cutoff, dtype=np.float64), x.shape)
    coef = 2.0 * np.sin(math.pi * np.minimum(cutoff, SR / 6.5) / SR)
    damp = 1.0 / q
    low = band = 0.0
    lo = np.empty_like(x)
    bp = np.empty_like(x)
    for i in range(len(x)):
        f = coef[i]
        low += f * band
        high = x[i] - low - damp * band
        band += f * high
        lo[i] = low
        bp[i] = band
    return lo, bp


def place(buf, start, sig, wrap=False):
    """Mix sig into buf at a sample offset; wrapping folds tails onto the start."""
    n = len(buf)
    if wrap:
        idx = (start + np.arange(len(sig))) % n
        np.add.at(buf, idx, sig)
    else:
        end = min(n, start + len(sig))
        if end > start:
            buf[start:end] += sig[:end - start]


def fm_bell(freq, seconds, ratio=2.0, index=2.0, tau=0.4, index_tau=0.12, attack=0.002):
    n = samples(seconds)
    ph = phase(freq, n)
    t = np.arange(n) / SR
    mod = index * np.exp(-t / index_tau) * np.sin(ph * ratio)
    return np.sin(ph + mod) * perc_env(n, attack, tau)


def glock(freq, seconds, tau=0.35):
    """Struck metal bar: slightly inharmonic partials that die out high first."""
    n = samples(seconds)
    out = np.zeros(n)
    for ratio, gain, k in [(1.0, 1.0, 1.0), (2.76, 0.35, 0.45), (5.4, 0.14, 0.22), (2.0, 0.2, 0.7)]:
        if freq * ratio < SR * 0.45:
            out += gain * np.sin(phase(freq * ratio, n)) * perc_env(n, 0.001, tau * k)
    return out


def finish(x, fade_in=0.002, fade_out=0.02):
    x = np.array(x, dtype=np.float64)
    n = len(x)
    a, r = samples(fade_in), samples(fade_out)
    if a:
        x[:a] *= np.linspace(0.0, 1.0, a)
    if r:
        x[n - r:] *= 0.5 + 0.5 * np.cos(np.linspace(0, math.pi, r))
    x[-1] = 0.0
    return x


def level_to(x, target):
    """Gain that brings x to the target loudness, or as close as the ceiling allows."""
    x = np.asarray(x, dtype=np.float64)
    peak = loudness.true_peak(x)
    if peak <= 0:
        return x
    to_target = 10 ** ((target - loudness.integrated(x, SR)) / 20.0)
    to_ceiling = 10 ** (CEILING_DBTP / 20.0) / peak
    return x * min(to_target, to_ceiling)


def write_wav(name, x, effect=False, music=False):
    """Effects and music are levelled by loudness, each to its own target; the voice by peak."""
    if effect or music:
        x = level_to(x, EFFECT_LUFS if effect else MUSIC_LUFS)
    else:
        peak = np.max(np.abs(x))
        if peak > 0:
            x = x * (PEAK / peak)
    data = np.round(x * 32767.0).astype("<i2")
    path = paths.SOUNDS / (name + ".wav")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())
    return path
