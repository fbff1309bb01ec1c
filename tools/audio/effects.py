"""The game's sound effects. Each function returns (float samples, rate, bits)
in the exact format the game's sound table asks for."""

import numpy as np

from synth import (TWO_PI, exp_decay, fade_edges, harmonic_cycle, normalise, one_pole_highpass,
                   one_pole_lowpass, periodic_noise, remove_dc, rng, sweep_phase, t_axis)


def start_at_rising_zero(x):
    """A periodic loop turned to begin at the rising zero crossing that lies
    closest to zero; the turn keeps every pair of neighbours, the wrap too."""
    rising = np.nonzero((np.roll(x, 1) < 0) & (x >= 0))[0]
    return np.roll(x, -int(rising[np.argmin(np.abs(x[rising]))]))


def click():
    """Front-end click: a short, dry tick with a little pitch, 22050 Hz."""
    rate = 22050
    n = int(0.035 * rate)
    t = np.arange(n) / rate
    body = np.sin(sweep_phase(2400, 1400, n, rate)) * exp_decay(n, rate, 0.006)
    knock = np.sin(TWO_PI * 620 * t) * exp_decay(n, rate, 0.010) * 0.55
    noise = one_pole_highpass(rng(141).standard_normal(n), 3000, rate) * exp_decay(n, rate, 0.0015)
    x = body + knock + 0.35 * noise
    return normalise(fade_edges(remove_dc(x), rate, 0.0002, 0.004), 0.85), rate, 8


def explosion():
    """A planet bursts: a crackling noise burst falling in pitch over a soft thump."""
    rate = 11025
    n = int(0.65 * rate)
    r = rng(199)
    noise = r.standard_normal(n)
    # crackle: sparse impulses layered on the noise in the first half
    crackle = np.zeros(n)
    idx = r.integers(0, n // 2, 60)
    crackle[idx] = r.uniform(-1, 1, 60) * 3.0
    cutoff = 3800 * np.exp(-np.arange(n) / (0.16 * rate)) + 180
    body = one_pole_lowpass(noise + crackle, cutoff, rate) * exp_decay(n, rate, 0.18)
    thump = np.sin(sweep_phase(140, 40, n, rate)) * exp_decay(n, rate, 0.09)
    x = 1.6 * body + 0.8 * thump
    return normalise(fade_edges(remove_dc(x), rate, 0.001, 0.05), 0.9), rate, 8


def panel_slide():
    """A panel slides in: an airy whoosh rising and falling, closing with a soft latch."""
    rate = 8000
    n = int(0.42 * rate)
    r = rng(200)
    pos = np.arange(n) / n
    shape = np.sin(np.pi * np.clip(pos / 0.85, 0, 1)) ** 1.5
    cutoff = 400 + 2200 * shape
    whoosh = one_pole_lowpass(r.standard_normal(n), cutoff, rate) * shape
    latch = np.zeros(n)
    k0 = int(0.80 * n)
    m = n - k0
    tt = np.arange(m) / rate
    latch[k0:] = (np.sin(TWO_PI * 190 * tt) + 0.4 * np.sin(TWO_PI * 520 * tt)) * exp_decay(m, rate, 0.025)
    x = 1.3 * whoosh + 0.9 * latch
    # Both panels slide in at once and play it together, in step: each copy
    # keeps to half of full scale so that the pair does not clip at the top
    # effects volume.
    return normalise(fade_edges(remove_dc(x), rate, 0.003, 0.02), 0.47), rate, 16


def rocket_placed():
    """A rocket lands on the field: a metallic clunk and a short rising two-tone beep."""
    rate = 11025
    n = int(0.36 * rate)
    t = np.arange(n) / rate
    clunk = (np.sin(TWO_PI * 310 * t) + 0.6 * np.sin(TWO_PI * 847 * t) + 0.3 * np.sin(TWO_PI * 1390 * t))
    clunk *= exp_decay(n, rate, 0.035)
    beep = np.zeros(n)
    for start, f in ((0.10, 880.0), (0.19, 1320.0)):
        k = int(start * rate)
        m = int(0.08 * rate)
        tt = np.arange(m) / rate
        seg = np.sign(np.sin(TWO_PI * f * tt)) * 0.35 + np.sin(TWO_PI * f * tt) * 0.4
        seg *= np.minimum(1, np.arange(m) / 40.0) * np.minimum(1, (m - np.arange(m)) / 120.0)
        beep[k:k + m] += one_pole_lowpass(seg, 3000, rate)
    x = clunk + beep
    return normalise(fade_edges(remove_dc(x), rate, 0.0005, 0.02), 0.88), rate, 8


def mission_match():
    """A destroyed colour matches the mission: a bright two-note chime, 44100 Hz 16-bit."""
    rate = 44100
    n = int(0.7 * rate)
    t = np.arange(n) / rate
    x = np.zeros(n)
    for start, f, amp in ((0.0, 1046.5, 1.0), (0.07, 1568.0, 0.9)):
        k = int(start * rate)
        tt = t[:n - k]
        bell = (np.sin(TWO_PI * f * tt) + 0.45 * np.sin(TWO_PI * f * 2.0 * tt) * np.exp(-tt / 0.08)
                + 0.25 * np.sin(TWO_PI * f * 3.01 * tt) * np.exp(-tt / 0.04))
        x[k:] += amp * bell * np.exp(-tt / 0.22) * np.minimum(1, np.arange(len(tt)) / 60.0)
    return normalise(fade_edges(remove_dc(x), rate, 0.0005, 0.05), 0.85), rate, 16


def travel_loop():
    """A planet travels: a soft airy hum that loops seamlessly (whole cycles only)."""
    rate = 11025
    n = 2205  # 0.2 s; every partial below completes whole cycles in it
    base = 5   # cycles per loop -> 27.56 Hz grid
    t = np.arange(n) / n
    hum = (np.sin(TWO_PI * base * 8 * t) * 0.5 + np.sin(TWO_PI * base * 12 * t) * 0.3
           + np.sin(TWO_PI * base * 16 * t) * 0.15)
    wobble = 0.75 + 0.25 * np.sin(TWO_PI * 2 * t)
    air = periodic_noise(n, 209, cutoff_bins=600)
    air = air / np.max(np.abs(air))
    x = normalise(remove_dc(hum * wobble + 0.45 * air), 0.6)
    # The loop is periodic, so it may begin anywhere in its cycle: it begins
    # where it rises through zero, and starting it from silence does not click.
    return start_at_rising_zero(x), rate, 8


def mission_laid():
    """A new mission appears: three quick rising blips."""
    rate = 11025
    n = int(0.42 * rate)
    x = np.zeros(n)
    for i, f in enumerate((659.3, 830.6, 987.8)):
        k = int(i * 0.09 * rate)
        m = int(0.16 * rate)
        m = min(m, n - k)
        tt = np.arange(m) / rate
        seg = np.sin(TWO_PI * f * tt) + 0.3 * np.sin(TWO_PI * 2 * f * tt)
        seg *= np.exp(-tt / 0.05) * np.minimum(1, np.arange(m) / 30.0)
        x[k:k + m] += seg
    return normalise(fade_edges(remove_dc(x), rate, 0.0005, 0.02), 0.85), rate, 8


def rocket_launch():
    """A rocket flies off: a rising roar with a climbing tone."""
    rate = 11025
    n = int(0.75 * rate)
    r = rng(213)
    pos = np.arange(n) / n
    env = np.minimum(1, pos / 0.15) * np.exp(-np.maximum(0, pos - 0.35) / 0.25)
    roar = one_pole_lowpass(r.standard_normal(n), 500 + 3000 * pos, rate)
    tone = np.sin(sweep_phase(180, 1400, n, rate)) * 0.45
    x = (1.4 * roar + tone) * env
    return normalise(fade_edges(remove_dc(x), rate, 0.002, 0.05), 0.88), rate, 8


def selection_hum(variant):
    """A planet is selected: a gentle pulsing hum that loops seamlessly. Two
    variants with different chords."""
    rate = 11025
    n = 4410  # 0.4 s; 2.5 Hz grid
    t = np.arange(n) / n
    if variant == 0:
        partials = ((88, 0.55), (132, 0.35), (176, 0.2), (264, 0.08))   # 220, 330, 440, 660 Hz
    else:
        partials = ((99, 0.55), (125, 0.3), (148, 0.25), (198, 0.1))    # 247.5, 312.5, 370, 495 Hz
    x = np.zeros(n)
    for cycles, amp in partials:
        x += amp * np.sin(TWO_PI * cycles * t)
    pulse = 0.7 + 0.3 * np.cos(TWO_PI * 2 * t)   # two soft pulses per loop
    shimmer = 1.0 + 0.15 * np.sin(TWO_PI * 6 * t)
    x *= pulse * shimmer
    return normalise(remove_dc(x), 0.55), rate, 8


def no_path():
    """A move that cannot be made: two soft, hollow notes stepping down, a
    short "uh-uh" that says no without alarm. Quieter than the other cues."""
    rate = 11025
    n = int(0.30 * rate)
    x = np.zeros(n)
    for start, f in ((0.0, 392.0), (0.13, 311.1)):   # G4 then E-flat 4: a falling major third
        k = int(start * rate)
        m = min(int(0.15 * rate), n - k)
        tt = np.arange(m) / rate
        # Odd partials only, falling fast: a hollow, rounded tone.
        seg = np.sin(TWO_PI * f * tt) + 0.22 * np.sin(TWO_PI * 3 * f * tt) + 0.06 * np.sin(TWO_PI * 5 * f * tt)
        seg *= np.minimum(1, np.arange(m) / (0.006 * rate)) * np.exp(-tt / 0.07)
        # Each note ends at silence before the next begins.
        seg *= np.minimum(1, (m - np.arange(m)) / (0.02 * rate))
        x[k:k + m] += seg
    x = one_pole_lowpass(x, 2400, rate)
    # Soft, so 16-bit: at this level an 8-bit copy would hiss.
    return normalise(fade_edges(remove_dc(x), rate, 0.0005, 0.02), 0.32), rate, 16


EFFECTS = {
    141: ("click", click),
    199: ("explosion", explosion),
    200: ("panel_slide", panel_slide),
    201: ("rocket_placed", rocket_placed),
    204: ("mission_match", mission_match),
    205: ("no_path", no_path),
    209: ("travel_loop", travel_loop),
    212: ("mission_laid", mission_laid),
    213: ("rocket_launch", rocket_launch),
    214: ("select_hum_a", lambda: selection_hum(0)),
    215: ("select_hum_b", lambda: selection_hum(1)),
}
