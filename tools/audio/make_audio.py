#!/usr/bin/python3
"""Regenerates the game's sound effects (resources/sound/*.wav) and music
(resources/music/*.mod) byte for byte. Needs python3-numpy (Debian).

    /usr/bin/python3 tools/audio/make_audio.py
"""

import os
import sys
import wave

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import effects  # noqa: E402
import music  # noqa: E402
from synth import to_s16, to_u8  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def write_wave(path, samples, rate, bits):
    data = to_u8(samples).tobytes() if bits == 8 else to_s16(samples).tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(data)


def main():
    sound_dir = os.path.join(ROOT, "resources", "sound")
    music_dir = os.path.join(ROOT, "resources", "music")
    os.makedirs(sound_dir, exist_ok=True)
    os.makedirs(music_dir, exist_ok=True)
    for rid, (name, fn) in sorted(effects.EFFECTS.items()):
        samples, rate, bits = fn()
        path = os.path.join(sound_dir, "%d_%s.wav" % (rid, name))
        write_wave(path, samples, rate, bits)
        print("WAVE %d %-14s %5d Hz %2d-bit %6.3f s peak %.2f" %
              (rid, name, rate, bits, len(samples) / rate, float(np.max(np.abs(samples)))))
    for name, size in sorted(music.make(music_dir).items()):
        print("PTMOD %-14s %6d bytes" % (name, size))


if __name__ == "__main__":
    main()
