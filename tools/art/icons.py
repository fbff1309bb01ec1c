"""The window icon (a 64 x 64 32-bit BMP) and the desktop icons (PNG, 32 to 256 pixels).

The picture is the game in small: a dark field tile with its grid and a diagonal line of
four planets, the move that scores.
"""
import os

import numpy as np
from PIL import Image

import common
import sprites
from common import c01, mix

SIZES = (32, 48, 64, 128, 256)


def icon(size):
    ss = 4
    s = size
    ys, xs = np.mgrid[0:s * ss, 0:s * ss].astype(np.float64)
    xs = (xs + 0.5) / ss
    ys = (ys + 0.5) / ss
    m = s * 0.06
    rad = s * 0.16
    cx = np.clip(xs, m + rad, s - m - rad)
    cy = np.clip(ys, m + rad, s - m - rad)
    d = np.sqrt((xs - cx) ** 2 + (ys - cy) ** 2)
    tile = (d <= rad).astype(float).reshape(s, ss, s, ss).mean(axis=(1, 3))
    dd = d.reshape(s, ss, s, ss).mean(axis=(1, 3))
    t = np.linspace(0, 1, s)[:, None]
    rgb = mix(c01((0x1C, 0x34, 0x7C)), c01((0x06, 0x0A, 0x24)), np.broadcast_to(t, (s, s)))
    rim = dd > rad - max(1.0, s / 40)
    rgb[rim] = c01((0x8C, 0xC0, 0xFF))
    # a 4 x 4 grid inside the tile
    inner0, inner1 = m + s * 0.05, s - m - s * 0.05
    cell = (inner1 - inner0) / 4
    px = np.arange(s) + 0.5
    for k in range(5):
        p = inner0 + cell * k
        line = np.abs(px - p) <= max(0.5, s / 128)
        span = (px >= inner0) & (px <= inner1)
        rgb[np.ix_(span, line)] = mix(rgb[np.ix_(span, line)], c01((0x5C, 0x84, 0xD0)), 0.6)
        rgb[np.ix_(line, span)] = mix(rgb[np.ix_(line, span)], c01((0x5C, 0x84, 0xD0)), 0.6)
    alpha = tile.copy()
    # four planets on the rising diagonal, each in its own colour's look
    psize = int(round(cell * 1.12))
    for k, colour in enumerate((0, 0, 0, 0)):
        p_rgb, p_a = sprites.planet(colour, psize, small=psize < 20)
        x0 = int(round(inner0 + cell * k + (cell - psize) / 2))
        y0 = int(round(inner0 + cell * (3 - k) + (cell - psize) / 2))
        region = rgb[y0:y0 + psize, x0:x0 + psize]
        region[...] = mix(region, p_rgb, p_a)
    return rgb, alpha


def make():
    base = os.path.join(common.RES, "icons")
    for size in SIZES:
        rgb, a = icon(size)
        rgba = np.dstack([common.to8(rgb), common.to8(a)])
        folder = os.path.join(base, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        Image.fromarray(rgba, "RGBA").save(os.path.join(folder, "orbisk.png"), format="PNG", optimize=False)
        if size == 64:
            Image.fromarray(rgba, "RGBA").save(os.path.join(base, "orbisk.bmp"), format="BMP")
