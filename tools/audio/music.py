"""The game's two pieces of module music: a bright front-end theme and a calm
in-game piece for long thinking. Instruments are synthesised here; every
looping instrument holds whole cycles in its loop, so it sustains cleanly."""

import numpy as np

from modwriter import Cell, Pattern, Sample, note_index, write_module
from synth import TWO_PI, exp_decay, one_pole_highpass, one_pole_lowpass, rng, sweep_phase, to_s8

RATE = 8363          # bytes per second at period 428
CYCLE = 32           # one cycle of a tuned instrument: C4 at period 428
# Every note's volume is scaled by this, so that where the four channels peak
# together the music stays below full scale at the top music volume.
HEADROOM = 0.78


# ---------------------------------------------------------------- instruments

def kick():
    n = 2600
    x = np.sin(sweep_phase(160, 42, n, RATE)) * exp_decay(n, RATE, 0.11)
    click = rng(1).standard_normal(n) * exp_decay(n, RATE, 0.003) * 0.4
    x = x + click
    x[:2] = 0
    return to_s8(0.95 * x / np.max(np.abs(x)))


def snare():
    n = 2400
    t = np.arange(n) / RATE
    noise = one_pole_highpass(rng(2).standard_normal(n), 900, RATE) * exp_decay(n, RATE, 0.07)
    tone = np.sin(TWO_PI * 185 * t) * exp_decay(n, RATE, 0.04)
    x = 0.85 * noise / np.max(np.abs(noise)) + 0.6 * tone
    x[:2] = 0
    return to_s8(0.95 * x / np.max(np.abs(x)))


def hat(length, tau, seed):
    n = length
    noise = one_pole_highpass(rng(seed).standard_normal(n), 2600, RATE)
    x = noise * exp_decay(n, RATE, tau)
    x[:2] = 0
    return to_s8(0.9 * x / np.max(np.abs(x)))


def tuned_loop(cycle_amps, attack_cycles=0, attack_amps=None):
    """A tuned instrument: optional attack cycles whose harmonics fade from
    attack_amps to cycle_amps, then a 4-cycle loop of the steady tone."""
    t = np.arange(CYCLE) / CYCLE
    cycles = []
    width = max(len(cycle_amps), len(attack_amps or []))
    steady = np.zeros(width)
    steady[:len(cycle_amps)] = cycle_amps
    bright = np.zeros(width)
    bright[:len(attack_amps or [])] = attack_amps or []
    for k in range(attack_cycles):
        w = 1.0 - k / max(attack_cycles, 1)
        amps = steady + (bright - steady) * w * w
        cycles.append(sum(a * np.sin(TWO_PI * (h + 1) * t) for h, a in enumerate(amps)))
    steady_cycle = sum(a * np.sin(TWO_PI * (h + 1) * t) for h, a in enumerate(steady))
    loop = np.tile(steady_cycle, 4)
    x = np.concatenate(cycles + [loop]) if cycles else loop
    peak = np.max(np.abs(x))
    data = to_s8(0.92 * x / peak)
    loop_start = len(data) - len(loop)
    return data, loop_start, len(loop)


def chord(ratios, root_cycles, detune=1):
    """A sustained chord: partials at whole cycle counts over the loop, each a
    soft saw with a slightly detuned twin for width."""
    length = CYCLE * root_cycles
    t = np.arange(length) / length
    x = np.zeros(length)
    for r in ratios:
        cycles = root_cycles * r
        for c, amp in ((cycles, 1.0), (cycles + detune, 0.6)):
            for h in range(1, 7):
                x += amp * np.sin(TWO_PI * c * h * t) / (h ** 1.6)
    return to_s8(0.9 * x / np.max(np.abs(x)))


def pluck(seed):
    """A plucked string (Karplus-Strong), tuned to C4, decaying naturally."""
    n = 5200
    period = CYCLE
    r = rng(seed)
    buf = one_pole_lowpass(r.uniform(-1, 1, period), 3000, RATE)
    out = np.zeros(n)
    ring = list(buf)
    for i in range(n):
        a = ring[i % period]
        b = ring[(i + 1) % period]
        v = 0.996 * 0.5 * (a + b)
        out[i] = a
        ring[i % period] = v
    out *= np.minimum(1.0, (n - np.arange(n)) / 400.0)
    out[:2] = 0
    return to_s8(0.92 * out / np.max(np.abs(out)))


def instruments():
    bass_data, bass_ls, bass_ll = tuned_loop([1.0, 0.55, 0.3, 0.18, 0.1, 0.05], attack_cycles=10,
                                             attack_amps=[1.0, 0.8, 0.6, 0.5, 0.4, 0.3, 0.2])
    lead_data, lead_ls, lead_ll = tuned_loop([1.0, 0.0, 0.33, 0.0, 0.18, 0.0, 0.09, 0.0, 0.05],
                                             attack_cycles=12,
                                             attack_amps=[1.0, 0.3, 0.5, 0.2, 0.35, 0.1, 0.2, 0.05, 0.1])
    flute_data, flute_ls, flute_ll = tuned_loop([1.0, 0.22, 0.07, 0.02], attack_cycles=16,
                                                attack_amps=[0.7, 0.4, 0.25, 0.1])
    major = chord((1.0, 1.25, 1.5), 128)       # 4:5:6
    minor = chord((1.0, 1.2, 1.5), 130)        # 10:12:15
    samples = [
        Sample("kick", kick(), 64),                                          # 1
        Sample("snare", snare(), 56),                                        # 2
        Sample("hat closed", hat(700, 0.018, 3), 40),                        # 3
        Sample("hat open", hat(2400, 0.09, 4), 36),                          # 4
        Sample("bass", bass_data, 60, bass_ls, bass_ll),                     # 5
        Sample("lead", lead_data, 48, lead_ls, lead_ll),                     # 6
        Sample("flute", flute_data, 50, flute_ls, flute_ll),                 # 7
        Sample("pad major", major, 40, 0, len(major)),                       # 8
        Sample("pad minor", minor, 40, 0, len(minor)),                       # 9
        Sample("pluck", pluck(5), 52),                                       # 10
    ]
    return samples


KICK, SNARE, HAT, OHAT, BASS, LEAD, FLUTE, MAJOR, MINOR, PLUCK = range(1, 11)
DRUMS, BASS_CH, CHORD_CH, LEAD_CH = 0, 1, 2, 3

# Chords: name -> (pad sample, pad root note, bass root note)
CHORDS = {
    "C": (MAJOR, "C4", "C2"), "Dm": (MINOR, "D4", "D2"), "Em": (MINOR, "E4", "E2"),
    "E": (MAJOR, "E4", "E2"), "F": (MAJOR, "F3", "F2"), "G": (MAJOR, "G3", "G2"),
    "Am": (MINOR, "A3", "A2"), "Fmaj": (MAJOR, "F3", "F2"),
}


# ---------------------------------------------------------------- helpers

def set_note(pat, row, channel, note, sample, volume):
    pat.set(row, channel, note, sample, 0xC, max(1, int(round(volume * HEADROOM))))


def parse_line(text):
    """'E5:4 -:2 G5:2' -> [(note index or None, rows), ...]"""
    out = []
    for tok in text.split():
        name, dur = tok.split(":")
        out.append((None if name == "-" else note_index(name), int(dur)))
    return out


def put_melody(pat, bars, sample, volume, vibrato=0x34, channel=LEAD_CH):
    row = 0
    for bar in bars:
        start = row
        for note, dur in parse_line(bar):
            if note is not None:
                set_note(pat, row, channel, note, sample, volume)
                if dur >= 6:
                    for r in range(row + 3, row + dur):
                        pat.set(r, channel, effect=0x4, param=vibrato if r == row + 3 else 0)
                if dur >= 8:
                    # a gentle fade towards the end of long notes
                    pat.set(row + dur - 2, channel, effect=0xA, param=0x02)
            else:
                pat.set(row, channel, effect=0xE, param=0xC0)   # rest: cut the note
            row += dur
        if row - start != 16:
            raise ValueError("bar of %d rows: %s" % (row - start, bar))


def put_chords(pat, chords, strikes, volume):
    for b, name in enumerate(chords):
        smp, root, _ = CHORDS[name]
        for r, vol in strikes:
            set_note(pat, 16 * b + r, CHORD_CH, note_index(root), smp, int(volume * vol))


def put_bass(pat, chords, figure, volume):
    """figure: [(row, semitone offset or None for a cut), ...] per bar."""
    for b, name in enumerate(chords):
        root = note_index(CHORDS[name][2])
        for r, off in figure:
            if off is None:
                pat.set(16 * b + r, BASS_CH, effect=0xE, param=0xC0)
            else:
                set_note(pat, 16 * b + r, BASS_CH, root + off, BASS, volume)


def end_lead_with_song(sections, speed):
    """The song loops back to its first section, where the lead rests (its
    instruments sustain for ever): the lead's last note is cut on the last tick
    of the last row, so that every pass starts as the first one does."""
    sections[-1].set(63, LEAD_CH, effect=0xE, param=0xC0 | (speed - 1))


def put_drums(pat, bars, kit):
    """bars: list of 16-char strings per bar; kit maps a letter to (sample, volume)."""
    for b, line in enumerate(bars):
        if len(line) != 16:
            raise ValueError("drum bar must have 16 steps: " + line)
        for r, ch in enumerate(line):
            if ch in kit:
                smp, vol = kit[ch]
                set_note(pat, 16 * b + r, DRUMS, note_index("C4"), smp, vol)


# ---------------------------------------------------------------- front end

def front_end():
    kit = {"K": (KICK, 60), "k": (KICK, 40), "S": (SNARE, 50), "s": (SNARE, 28),
           "H": (HAT, 34), "h": (HAT, 20), "O": (OHAT, 30)}
    beat = "K-H-S-H-K-HkS-Hh"
    beat2 = "K-H-S-HhK-K-S-Ho"
    fill = "K-H-S-H-K-SsSsSS"
    sparse = "K---h---K---h---"
    pump = [(0, 1.0), (6, 0.8), (10, 0.9)]
    bass_fig = [(0, 0), (3, 0), (6, 12), (8, 0), (11, 7), (14, 12)]
    bass_walk = [(0, 0), (4, 12), (6, 0), (8, 7), (10, 12), (12, 0), (14, 7)]

    sections = []

    def section(chords, melody, drums, bass=bass_fig, lead=LEAD, lead_vol=0x2C, chord_vol=0x22):
        p = Pattern()
        put_chords(p, chords, pump, chord_vol)
        put_bass(p, chords, bass, 0x30)
        put_drums(p, drums, kit)
        if melody:
            put_melody(p, melody, lead, lead_vol)
        sections.append(p)

    prog_a = ["C", "Am", "F", "G"]
    section(prog_a, None, [sparse, sparse, beat, fill])
    section(prog_a, ["G4:2 C5:2 E5:4 D5:2 C5:2 G4:4", "A4:2 C5:2 E5:4 G5:4 E5:4",
                     "F5:4 E5:2 D5:2 C5:4 A4:4", "B4:4 D5:4 G5:6 -:2"], [beat, beat2, beat, fill])
    section(prog_a, ["G4:2 C5:2 E5:4 D5:2 C5:2 E5:2 G5:2", "A5:4 G5:2 E5:2 C5:4 E5:4",
                     "F5:2 G5:2 A5:4 G5:2 F5:2 E5:2 D5:2", "D5:4 B4:2 D5:2 G5:8"],
            [beat, beat2, beat, fill])
    section(["F", "G", "Em", "Am"], ["A5:6 G5:2 F5:4 C5:4", "D5:4 G5:4 B5:4 A5:2 G5:2",
                                     "G5:6 E5:2 B4:4 E5:4", "C5:4 E5:4 A5:8"],
            [beat, beat2, beat, fill], bass=bass_walk)
    section(["F", "G", "E", "Am"], ["A5:4 C6:4 A5:2 G5:2 F5:4", "G5:2 A5:2 B5:4 D6:4 B5:4",
                                    "G#5:6 B5:2 E6:4 D6:2 B5:2", "C6:8 A5:4 E5:4"],
            [beat, beat2, beat2, fill], bass=bass_walk)
    section(["Dm", "G", "C", "Am"], ["D5:2 F5:2 A5:2 D6:2 C6:2 A5:2 F5:2 A5:2",
                                     "B5:2 G5:2 D5:2 G5:2 B5:2 D6:2 B5:2 G5:2",
                                     "C6:2 G5:2 E5:2 G5:2 C6:2 E6:2 D6:2 C6:2",
                                     "A5:2 E5:2 C5:2 E5:2 A5:4 G5:4"],
            [sparse, sparse, beat, fill], lead=PLUCK, lead_vol=0x34, chord_vol=0x1A)
    section(prog_a, ["E5:2 G5:2 C6:4 B5:2 A5:2 G5:4", "A5:2 C6:2 E6:4 D6:4 C6:4",
                     "A5:4 C6:2 A5:2 G5:4 F5:4", "G5:4 B5:4 D6:4 -:4"], [beat, beat2, beat, fill])
    section(["F", "G", "Am", "G"], ["C6:8 A5:8", "B5:8 G5:8", "A5:6 E5:2 C5:8", "D5:4 G5:4 B4:4 D5:4"],
            [beat, beat2, beat, fill])
    # Speed 6 at 50 Hz on the first row: 125 beats a minute.
    sections[0].set(0, LEAD_CH, effect=0xF, param=0x06)
    end_lead_with_song(sections, 6)
    return sections, list(range(len(sections)))


# ---------------------------------------------------------------- in game

def in_game():
    kit = {"K": (KICK, 44), "k": (KICK, 30), "S": (SNARE, 30), "H": (HAT, 18), "h": (HAT, 11),
           "O": (OHAT, 16)}
    calm = "K-h-H-h-S-h-H-hk"
    calm2 = "K-h-H-h-S-hkH-O-"
    none = "----------------"
    soft = [(0, 1.0), (8, 0.7)]
    long_pad = [(0, 1.0)]
    bass_calm = [(0, 0), (6, 0), (8, 7), (12, 12)]
    bass_long = [(0, 0), (10, 7)]

    sections = []

    def section(chords, melody, drums, bass=bass_calm, pad=soft, chord_vol=0x24, lead=FLUTE):
        p = Pattern()
        put_chords(p, chords, pad, chord_vol)
        put_bass(p, chords, bass, 0x2A)
        put_drums(p, drums, kit)
        if melody:
            put_melody(p, melody, lead, 0x2C, vibrato=0x33)
        sections.append(p)

    prog = ["Am", "F", "C", "G"]
    section(prog, None, [none, none, none, "----------h-h-H-"], bass=bass_long, pad=long_pad)
    section(prog, ["E5:8 D5:4 C5:4", "A4:12 C5:4", "G4:8 E5:4 D5:4", "D5:16"],
            [calm, calm, calm, calm2])
    section(prog, ["E5:8 G5:4 E5:4", "F5:8 E5:4 C5:4", "E5:6 D5:2 C5:8", "B4:12 -:4"],
            [calm, calm, calm, calm2])
    section(["Dm", "Am", "E", "Am"], ["F5:8 E5:4 D5:4", "C5:8 E5:8", "G#4:4 B4:4 D5:4 E5:4", "A4:16"],
            [calm, calm, calm, calm2])
    section(["Dm", "Am", "F", "E"], ["A5:8 G5:4 F5:4", "E5:6 C5:2 A4:8", "C5:4 D5:4 F5:4 A5:4",
                                     "G#5:12 -:4"], [calm, calm, calm, calm2])
    section(["F", "G", "Am", "Am"], ["C5:2 F5:2 A5:2 C6:2 A5:2 F5:2 C5:2 F5:2",
                                     "D5:2 G5:2 B5:2 D6:2 B5:2 G5:2 D5:2 G5:2",
                                     "E5:2 A5:2 C6:2 E6:2 C6:2 A5:2 E5:2 A5:2", "A5:16"],
            [none, none, "K-------K-------", "K-------S---H-h-"], bass=bass_long, pad=long_pad,
            lead=PLUCK)
    section(prog, ["E5:8 D5:4 C5:4", "A4:8 C5:4 E5:4", "G5:8 E5:4 G5:4", "A5:16"],
            [calm, calm, calm, calm2])
    section(["F", "G", "Am", "Am"], ["-:16", "B4:8 D5:8", "C5:8 B4:4 G4:4", "A4:16"],
            [calm, calm, "K-h-H-h---------", none], bass=bass_long)
    # Speed 7 at 50 Hz: a row lasts 0.14 s, about 107 beats a minute.
    sections[0].set(0, LEAD_CH, effect=0xF, param=0x07)
    end_lead_with_song(sections, 7)
    return sections, list(range(len(sections)))


def make(out_dir):
    import os
    samples = instruments()
    sizes = {}
    for name, (fn, title) in {"139_front_end.mod": (front_end, "orbisk front end"),
                              "196_in_game.mod": (in_game, "orbisk in game")}.items():
        patterns, order = fn()
        path = os.path.join(out_dir, name)
        sizes[name] = write_module(path, title, samples, patterns, order, restart=0)
    return sizes
