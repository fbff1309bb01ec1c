#!/usr/bin/env bash
# Makes the Microsoft ADPCM fixtures of the sound tests and their reference
# decodings. python3-numpy makes the signal, sox encodes it, and ffmpeg
# (Debian package ffmpeg) decodes it independently of the program's reader,
# dividing the prediction toward zero as the format does. Every file holds
# whole blocks only. Run from this folder.
set -euo pipefail
make() { # name rate samples python-expression-of-t
  local name=$1 rate=$2 samples=$3 expr=$4
  /usr/bin/python3 - "$rate" "$samples" "$expr" "/tmp/$name.raw" <<'PY'
import sys, numpy as np
rate, n, expr, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
t = np.arange(n) / rate
rng = np.random.default_rng(7)
x = eval(expr, {"np": np, "t": t, "rng": rng, "n": n})
np.clip(np.round(x * 32767), -32768, 32767).astype("<i2").tofile(out)
PY
  sox -t raw -r "$rate" -e signed -b 16 -c 1 "/tmp/$name.raw" -e ms-adpcm "$name.wav"
  ffmpeg -v error -y -i "$name.wav" -f s16le -acodec pcm_s16le "$name.s16"
  rm -f "/tmp/$name.raw"
}
# sox's blocks: 256 bytes (500 samples) at 11025 Hz, 512 bytes (1012) at 22050 Hz.
make adpcm-sine-11025 11025 1500 "0.8 * np.sin(2 * np.pi * 440 * t)"
make adpcm-noise-22050 22050 2024 "0.9 * (rng.random(n) * 2 - 1)"
make adpcm-loud-11025 11025 2000 "np.sign(np.sin(2 * np.pi * 97 * t)) * 0.98 - 0.5 * np.sin(2 * np.pi * 3000 * t)"
