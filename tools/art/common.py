"""Shared helpers of the art generators: colours, shading, and writing GIF and JPEG files.

Pictures are built as float arrays (height x width x 3 colour in 0..1, and an alpha
plane in 0..1).  A masked picture is written as a GIF twice as tall as the frame strip:
the colours on top, the alpha as grey levels directly below.
"""
import os

import numpy as np
from PIL import Image

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RES = os.path.join(ROOT, "resources")

# The five colours of the game: 0 green, 1 red, 2 blue, 3 orange, 4 purple.
# Each has a dark, a base and a light tone; shading runs through them.
COLOURS = {
    0: dict(name="green", dark=(0x0B, 0x3A, 0x1A), base=(0x2F, 0xB8, 0x4A), light=(0xB8, 0xFF, 0x9A)),
    1: dict(name="red", dark=(0x4A, 0x08, 0x10), base=(0xD8, 0x2A, 0x30), light=(0xFF, 0xB0, 0x98)),
    2: dict(name="blue", dark=(0x08, 0x18, 0x5A), base=(0x2A, 0x6C, 0xE8), light=(0xA8, 0xE4, 0xFF)),
    3: dict(name="orange", dark=(0x5A, 0x26, 0x04), base=(0xF0, 0x8C, 0x18), light=(0xFF, 0xE8, 0x90)),
    4: dict(name="purple", dark=(0x2C, 0x0A, 0x4A), base=(0x9A, 0x3C, 0xD8), light=(0xF0, 0xB8, 0xFF)),
}

KEY = (255, 0, 255)          # background of colour-keyed pictures
LIGHT = np.array([-0.55, -0.65, 0.52])   # light from the upper left, towards the viewer
LIGHT = LIGHT / np.linalg.norm(LIGHT)


def c01(rgb):
    return np.array(rgb, dtype=np.float64) / 255.0


def mix(a, b, t):
    t = np.asarray(t, dtype=np.float64)
    if t.ndim:
        t = t[..., None]
    return np.asarray(a) * (1 - t) + np.asarray(b) * t


def ramp(colour, t):
    """Tone of a game colour for a brightness t in 0..1 (dark, base, light)."""
    c = COLOURS[colour]
    d, b, l = c01(c["dark"]), c01(c["base"]), c01(c["light"])
    t = np.clip(np.asarray(t, dtype=np.float64), 0, 1)
    lo = mix(d, b, np.clip(t / 0.6, 0, 1))
    hi = mix(b, l, np.clip((t - 0.6) / 0.4, 0, 1))
    return np.where((t < 0.6)[..., None], lo, hi)


def posterise(t, levels):
    """Quantises brightness to a few steps: crisp pixel-art shading."""
    return np.floor(np.clip(t, 0, 0.9999) * levels) / (levels - 1)


def disc_coverage(w, h, cx, cy, r, ss=4):
    """Anti-aliased coverage of a disc, by supersampling."""
    ys, xs = np.mgrid[0:h * ss, 0:w * ss]
    xs = (xs + 0.5) / ss
    ys = (ys + 0.5) / ss
    inside = ((xs - cx) ** 2 + (ys - cy) ** 2 <= r * r).astype(np.float64)
    return inside.reshape(h, ss, w, ss).mean(axis=(1, 3))


def sphere(w, h, cx, cy, r):
    """Per-pixel sphere data at pixel centres: (u, v, nz, lambert, inside)."""
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    u = (xs + 0.5 - cx) / r
    v = (ys + 0.5 - cy) / r
    d2 = u * u + v * v
    inside = d2 <= 1.0
    nz = np.sqrt(np.clip(1 - d2, 0, 1))
    lam = np.clip(u * LIGHT[0] + v * LIGHT[1] + nz * LIGHT[2], 0, 1)
    return u, v, nz, lam, inside


def rng(seed):
    return np.random.default_rng(seed)


def to8(a):
    return np.clip(np.round(np.asarray(a) * 255.0), 0, 255).astype(np.uint8)


def _palette_image(rgb8):
    """Exact palette when the picture has at most 256 colours, else median-cut."""
    h, w, _ = rgb8.shape
    flat = rgb8.reshape(-1, 3)
    packed = (flat[:, 0].astype(np.uint32) << 16) | (flat[:, 1].astype(np.uint32) << 8) | flat[:, 2]
    uniq, inv = np.unique(packed, return_inverse=True)
    if len(uniq) <= 256:
        pal = np.stack([(uniq >> 16) & 255, (uniq >> 8) & 255, uniq & 255], axis=1).astype(np.uint8)
        img = Image.fromarray(inv.reshape(h, w).astype(np.uint8), "P")
        img.putpalette(pal.reshape(-1).tolist() + [0] * (768 - 3 * len(pal)))
        return img, len(uniq)
    raise ValueError("more than 256 colours")


def quantise_colours(rgb, alpha, budget):
    """Reduces the colours of the visible pixels to at most `budget` (median cut, no dither)."""
    rgb8 = to8(rgb)
    vis = alpha > 0
    flat = rgb8[vis]
    if len(np.unique(flat.reshape(-1, 3) @ np.array([65536, 256, 1]))) <= budget:
        out = rgb8.copy()
        out[~vis] = 0
        return out
    img = Image.fromarray(flat.reshape(1, -1, 3), "RGB")
    q = img.quantize(colors=budget, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    qrgb = np.array(q.convert("RGB")).reshape(-1, 3)
    out = np.zeros_like(rgb8)
    out[vis] = qrgb
    return out


def save_gif(path, rgb8):
    img, _ = _palette_image(rgb8)
    full = os.path.join(RES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    img.save(full, format="GIF", optimize=False)


def save_masked(path, rgb, alpha, mask_levels=33):
    """Colour strip on top, its grey alpha mask below; at most 256 colours in all."""
    a = np.round(np.clip(alpha, 0, 1) * (mask_levels - 1)) / (mask_levels - 1)
    mask8 = to8(a)
    greys = len(np.unique(mask8))
    col8 = quantise_colours(rgb, a, 256 - greys)
    stacked = np.concatenate([col8, np.repeat(mask8[..., None], 3, axis=2)], axis=0)
    save_gif(path, stacked)


def save_keyed(path, rgb, alpha, with_mask=True, key=KEY, budget=None):
    """Colour-keyed picture: pixels less than half covered become the key colour."""
    solid = alpha >= 0.5
    h = rgb.shape[0]
    col8 = quantise_colours(rgb, solid.astype(float), budget or (254 if with_mask else 255))
    col8[~solid] = key
    if with_mask:
        m = np.repeat(to8(solid.astype(float))[..., None], 3, axis=2)
        col8 = np.concatenate([col8, m], axis=0)
    assert col8.shape[0] == (2 * h if with_mask else h)
    save_gif(path, col8)


def save_jpeg(path, rgb):
    full = os.path.join(RES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    Image.fromarray(to8(rgb), "RGB").save(full, format="JPEG", quality=95, subsampling=0,
                                          optimize=False, progressive=False)


def strip(frames):
    """Joins equally sized (rgb, alpha) frames side by side."""
    return (np.concatenate([f[0] for f in frames], axis=1),
            np.concatenate([f[1] for f in frames], axis=1))
