"""Writes 4-channel, 31-sample "M.K." tracker modules."""

import struct

import numpy as np

# Periods of the finetune-0 row the game's player uses, notes 0..83 (C of the
# lowest octave upward). Index 24 (period 428) plays a 32-byte cycle at 261.6 Hz.
PERIODS = [
    1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907, 856, 808, 762, 720, 678,
    640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113, 107, 101, 95, 90, 85, 80, 76, 71,
    67, 64, 60, 57, 53, 50, 47, 45, 42, 40, 37, 35, 33, 31, 30, 28, 26, 25, 23, 22, 20, 19, 18, 17,
    16, 15, 14, 13,
]

NOTE_NAMES = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9,
              "A#": 10, "B": 11}


def note_index(name):
    """'C4' is note 24 (the 428 period); octave numbers follow scientific pitch."""
    pitch, octave = name[:-1], int(name[-1])
    idx = NOTE_NAMES[pitch] + 12 * (octave - 2)
    if not 0 <= idx < len(PERIODS):
        raise ValueError("note out of range: " + name)
    return idx


class Sample:
    def __init__(self, name, data, volume=64, loop_start=None, loop_len=None, finetune=0):
        data = np.asarray(data, dtype=np.int8)
        if len(data) % 2:
            data = np.append(data, np.int8(0))
        self.name = name
        self.data = data
        self.volume = volume
        self.finetune = finetune
        if loop_start is None:
            self.loop_start, self.loop_len = 0, 1       # no loop
        else:
            if loop_start % 2 or loop_len % 2:
                raise ValueError("loop points must be even: " + name)
            if loop_start + loop_len > len(data):
                raise ValueError("loop past the end: " + name)
            self.loop_start, self.loop_len = loop_start // 2, loop_len // 2


class Cell:
    __slots__ = ("note", "sample", "effect", "param")

    def __init__(self, note=None, sample=0, effect=0, param=0):
        self.note, self.sample, self.effect, self.param = note, sample, effect, param

    def encode(self):
        period = 0 if self.note is None else PERIODS[self.note]
        s = self.sample
        return bytes([(s & 0xF0) | (period >> 8), period & 0xFF, ((s & 0x0F) << 4) | self.effect,
                      self.param])


class Pattern:
    def __init__(self):
        self.rows = [[Cell() for _ in range(4)] for _ in range(64)]

    def set(self, row, channel, note=None, sample=0, effect=0, param=0):
        c = self.rows[row][channel]
        if note is not None:
            c.note = note
        if sample:
            c.sample = sample
        if effect or param:
            c.effect, c.param = effect, param

    def encode(self):
        return b"".join(c.encode() for row in self.rows for c in row)


def write_module(path, title, samples, patterns, order, restart=0):
    if len(samples) > 31:
        raise ValueError("at most 31 samples")
    out = bytearray(title.encode("ascii")[:20].ljust(20, b"\0"))
    for i in range(31):
        if i < len(samples):
            s = samples[i]
            out += s.name.encode("ascii")[:22].ljust(22, b"\0")
            out += struct.pack(">HBBHH", len(s.data) // 2, s.finetune & 0x0F, s.volume, s.loop_start,
                               s.loop_len)
        else:
            out += b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    out += bytes([len(order), restart])
    out += bytes(order).ljust(128, b"\0")
    out += b"M.K."
    count = max(order) + 1
    for p in patterns[:count]:
        out += p.encode()
    for s in samples:
        out += s.data.tobytes()
    with open(path, "wb") as f:
        f.write(out)
    return len(out)
