"""Loudness as the ear hears it: K-weighted, gated integrated loudness in LUFS, and true peak.

Effects are levelled by loudness rather than peak, so a short click and a long rumble that
both touch the same peak no longer sound 12 dB apart in the game.
"""

import math

import numpy as np

# K-weighting: a +4 dB shelf above ~1.7 kHz (the head) and a high-pass near 38 Hz.
# Designed for the actual rate through the bilinear transform, not fixed 48 kHz coefficients.
SHELF_HZ, SHELF_Q, SHELF_DB = 1681.974450955533, 0.7071752369554196, 3.999843853973347
HIGHPASS_HZ, HIGHPASS_Q = 38.13547087602444, 0.5003270373238773

BLOCK = 0.4
HOP = 0.1
ABSOLUTE_GATE = -70.0
RELATIVE_GATE = -10.0


def _shelf(rate):
    k = math.tan(math.pi * SHELF_HZ / rate)
    vh = 10 ** (SHELF_DB / 20.0)
    vb = vh ** 0.4996667741545416
    a0 = 1.0 + k / SHELF_Q + k * k
    b = [(vh + vb * k / SHELF_Q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / SHELF_Q + k * k) / a0]
    a = [1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / SHELF_Q + k * k) / a0]
    return b, a


def _highpass(rate):
    k = math.tan(math.pi * HIGHPASS_HZ / rate)
    a0 = 1.0 + k / HIGHPASS_Q + k * k
    b = [1.0, -2.0, 1.0]
    a = [1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / HIGHPASS_Q + k * k) / a0]
    return b, a


def _response(coeffs, freqs, rate):
    b, a = coeffs
    z = np.exp(-2j * np.pi * freqs / rate)
    return (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)


def k_weight(x, rate):
    """Filters in the frequency domain with zero padding; the energy is what matters here."""
    n = len(x)
    m = 1 << max(1, (2 * n - 1).bit_length())
    spectrum = np.fft.rfft(x, m)
    f = np.fft.rfftfreq(m, 1.0 / rate)
    h = _response(_shelf(rate), f, rate) * _response(_highpass(rate), f, rate)
    return np.fft.irfft(spectrum * np.abs(h), m)[:n]


def _lufs(power):
    return -0.691 + 10.0 * math.log10(max(power, 1e-20))


def integrated(x, rate):
    """Gated integrated loudness of a mono clip. A clip shorter than one block is one block."""
    y = k_weight(np.asarray(x, dtype=np.float64), rate)
    block, hop = int(round(BLOCK * rate)), int(round(HOP * rate))
    if len(y) <= block:
        return _lufs(float(np.mean(y * y)))
    starts = range(0, len(y) - block + 1, hop)
    power = np.array([np.mean(y[s:s + block] ** 2) for s in starts])
    loud = np.array([_lufs(p) for p in power])
    kept = power[loud > ABSOLUTE_GATE]
    if len(kept) == 0:
        return _lufs(0.0)
    gate = _lufs(float(np.mean(kept))) + RELATIVE_GATE
    kept = power[(loud > ABSOLUTE_GATE) & (loud > gate)]
    return _lufs(float(np.mean(kept)))


def true_peak(x, oversample=4):
    """Peak between the samples too, found by band-limited upsampling."""
    x = np.asarray(x, dtype=np.float64)
    n = len(x)
    if n == 0:
        return 0.0
    up = np.fft.irfft(np.fft.rfft(x, 2 * n), 2 * n * oversample) * oversample
    return float(max(np.max(np.abs(up[:n * oversample])), np.max(np.abs(x))))


def db(gain):
    return 20.0 * math.log10(max(gain, 1e-20))
