"""Small deterministic synthesis helpers for the game's sound effects and
module instruments. Everything works on float numpy arrays in -1..1."""

import numpy as np

TWO_PI = 2.0 * np.pi


def rng(seed):
    return np.random.default_rng(seed)


def t_axis(seconds, rate):
    return np.arange(int(round(seconds * rate))) / float(rate)


def env_adsr(n, rate, a=0.005, d=0.05, s=0.7, r=0.1):
    """Attack/decay/sustain/release envelope over n samples."""
    env = np.full(n, s, dtype=float)
    na, nd, nr = int(a * rate), int(d * rate), int(r * rate)
    na = max(na, 1)
    env[:na] = np.linspace(0.0, 1.0, na, endpoint=False)
    end_d = min(n, na + nd)
    if end_d > na:
        env[na:end_d] = np.linspace(1.0, s, end_d - na, endpoint=False)
    if nr > 0 and nr < n:
        env[n - nr:] *= np.linspace(1.0, 0.0, nr)
    return env


def exp_decay(n, rate, tau):
    return np.exp(-np.arange(n) / (tau * rate))


def one_pole_lowpass(x, cutoff, rate):
    """Simple one-pole low-pass; cutoff may be an array (a sweep)."""
    cutoff = np.broadcast_to(np.asarray(cutoff, dtype=float), x.shape)
    a = 1.0 - np.exp(-TWO_PI * cutoff / rate)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc += a[i] * (x[i] - acc)
        y[i] = acc
    return y


def one_pole_highpass(x, cutoff, rate):
    return x - one_pole_lowpass(x, cutoff, rate)


def sweep_phase(f0, f1, n, rate, curve="exp"):
    """Phase of a tone sweeping from f0 to f1 over n samples."""
    if curve == "exp":
        f = f0 * (f1 / f0) ** (np.arange(n) / max(n - 1, 1))
    else:
        f = np.linspace(f0, f1, n)
    return np.cumsum(f) / rate * TWO_PI


def normalise(x, peak=0.89):
    m = np.max(np.abs(x))
    if m == 0:
        return x
    return x * (peak / m)


def remove_dc(x):
    return x - np.mean(x)


def fade_edges(x, rate, fade_in=0.002, fade_out=0.01):
    n_in = min(len(x), max(1, int(fade_in * rate)))
    n_out = min(len(x), max(1, int(fade_out * rate)))
    y = x.copy()
    y[:n_in] *= np.linspace(0.0, 1.0, n_in)
    y[-n_out:] *= np.linspace(1.0, 0.0, n_out)
    return y


def periodic_noise(n, seed, cutoff_bins):
    """Band-limited noise that repeats exactly every n samples: random phases
    on the FFT bins below cutoff_bins, so the end joins the start."""
    r = rng(seed)
    bins = np.zeros(n // 2 + 1, dtype=complex)
    k = np.arange(1, min(cutoff_bins, n // 2))
    bins[k] = (r.standard_normal(len(k)) + 1j * r.standard_normal(len(k))) / np.sqrt(k)
    return np.fft.irfft(bins, n)


def harmonic_cycle(n, amps, phases=None):
    """One exactly periodic cycle (or n samples holding whole cycles) from
    harmonic amplitudes amps[0] = fundamental."""
    t = np.arange(n) / float(n)
    x = np.zeros(n)
    for h, a in enumerate(amps, start=1):
        ph = 0.0 if phases is None else phases[h - 1]
        x += a * np.sin(TWO_PI * h * t + ph)
    return x


def to_u8(x):
    """Float -1..1 to unsigned 8-bit WAVE data, with rounding and clipping."""
    return np.clip(np.round(x * 127.0) + 128, 0, 255).astype(np.uint8)


def to_s16(x):
    return np.clip(np.round(x * 32767.0), -32768, 32767).astype("<i2")


def to_s8(x):
    return np.clip(np.round(x * 127.0), -128, 127).astype(np.int8)
