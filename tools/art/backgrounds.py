"""The four full-screen backgrounds, the maker's logo and the waiting ring.

Deep space: a dark gradient, faint nebula clouds, crisp stars, and a banded giant planet
lit from the upper left.  Words and buttons are painted where the screens put their tap
areas: the menu words inside their rectangles, the game's exit, pause and mute buttons
under their boxes (with the slots where the 11 x 11 indicators light up), and the title
picture leaves the ring's place at (118, 125) and the "LOADING..." line at y = 180 calm.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import boards
import common
import fonts
import sprites
from common import c01, mix

W, H = 240, 320

MENU_ITEMS = [("PLAY", (102, 75, 143, 87)), ("HALL OF FAME", (64, 94, 178, 106)),
              ("HELP", (103, 113, 141, 125)), ("OPTIONS", (87, 132, 154, 144)),
              ("TOURNAMENT", (69, 151, 175, 163)), ("EXIT", (103, 189, 139, 201))]
GAME_BUTTONS = {"exit": (13, 271, 38, 282), "pause": (13, 285, 38, 296), "mute": (13, 301, 38, 312)}
INDICATOR_SLOTS = {"pause": (14, 286), "mute": (14, 301)}   # top-left of the 11 x 11 lamps


def smooth_noise(h, w, seed, octaves=5, base=4):
    r = common.rng(seed)
    out = np.zeros((h, w))
    amp, total = 1.0, 0.0
    for o in range(octaves):
        n = base * 2 ** o
        g = r.random((n + 1, n + 1))
        img = Image.fromarray((g * 255).astype(np.uint8), "L").resize((w, h), Image.BICUBIC)
        out += amp * np.array(img, dtype=np.float64) / 255
        total += amp
        amp *= 0.5
    return out / total


def space(seed, top=(0x04, 0x06, 0x16), bottom=(0x0E, 0x06, 0x22), neb=((0x30, 0x10, 0x58), (0x08, 0x3A, 0x60))):
    ys = np.linspace(0, 1, H)[:, None]
    rgb = mix(c01(top), c01(bottom), np.broadcast_to(ys, (H, W)))
    n1 = smooth_noise(H, W, seed)
    n2 = smooth_noise(H, W, seed + 1)
    cloud1 = np.clip((n1 - 0.48) * 3.0, 0, 1) ** 1.5
    cloud2 = np.clip((n2 - 0.5) * 3.0, 0, 1) ** 1.5
    rgb = rgb + c01(neb[0]) * cloud1[..., None] * 0.9 + c01(neb[1]) * cloud2[..., None] * 0.8
    r = common.rng(seed + 2)
    for _ in range(420):
        x, y = int(r.integers(0, W)), int(r.integers(0, H))
        b = r.random() ** 3
        tint = [np.array([1.0, 0.95, 0.85]), np.array([0.8, 0.9, 1.0]), np.array([1.0, 1.0, 1.0])][int(r.integers(0, 3))]
        rgb[y, x] = np.maximum(rgb[y, x], tint * (0.25 + 0.75 * b))
    for _ in range(14):
        x, y = int(r.integers(3, W - 3)), int(r.integers(3, H - 3))
        rgb[y, x] = 1.0
        for d, k in ((1, 0.55), (2, 0.22)):
            for dx, dy in ((d, 0), (-d, 0), (0, d), (0, -d)):
                rgb[y + dy, x + dx] = np.maximum(rgb[y + dy, x + dx], np.array([0.75, 0.85, 1.0]) * k)
    return np.clip(rgb, 0, 1)


def giant(rgb, cx, cy, r, colour_a, colour_b, ring=True, seed=3):
    """A banded giant planet, lit from the upper left, with an optional thin ring."""
    u, v, nz, lam, inside = common.sphere(W, H, cx, cy, r)
    lat = np.arcsin(np.clip(v, -1, 1))
    n = smooth_noise(H, W, seed, octaves=3, base=6)
    bands = 0.5 + 0.5 * np.sin(lat * 9 + n * 2.5)
    base = mix(c01(colour_a), c01(colour_b), bands)
    tone = common.posterise(0.05 + 0.95 * lam, 8)
    body = base * (0.15 + 1.0 * tone)[..., None]
    atmo = inside & (nz < 0.25) & (u + v < -0.2)
    body[atmo] = mix(body[atmo], np.array([0.7, 0.85, 1.0]), 0.35)
    cov = common.disc_coverage(W, H, cx, cy, r, 2)
    out = mix(rgb, np.clip(body, 0, 1), cov)
    if ring:
        ring_cov, back = sprites.ellipse_band(W, H, cx, cy, r * 1.9, r * 0.32, -0.22, 0.82, 1.0, ss=2)
        front = np.clip(ring_cov - back, 0, 1)
        behind = back * (1 - cov)
        col = np.array([0.78, 0.74, 0.9])
        out = mix(out, col * 0.75, front * 0.85)
        out = mix(out, col * 0.5, behind * 0.7)
    return np.clip(out, 0, 1)


def text_layer(text, size, box=None, tracking=0):
    """Coverage of a word in DejaVu Sans Bold, rendered 8 times larger and reduced."""
    ss = 8
    font = ImageFont.truetype(fonts.DEJAVU_BOLD, size * ss)
    x0, y0, x1, y1 = font.getbbox(text, anchor="ls")
    width = x1 - x0 + tracking * ss * (len(text) - 1)
    im = Image.new("L", (width + 4 * ss, y1 - y0 + 4 * ss), 0)
    d = ImageDraw.Draw(im)
    x = 2 * ss - x0
    for ch in text:
        d.text((x, 2 * ss - y0), ch, font=font, fill=255, anchor="ls")
        x += font.getlength(ch) + tracking * ss
    a = np.array(im, dtype=np.float64) / 255
    rows = np.where(a.any(axis=1))[0]
    cols = np.where(a.any(axis=0))[0]
    a = a[rows[0]:rows[-1] + 1, cols[0]:cols[-1] + 1]
    if box is not None:
        bw, bh = box
        img = Image.fromarray((a * 255).astype(np.uint8), "L").resize((bw * ss, bh * ss), Image.BILINEAR)
        a = np.array(img, dtype=np.float64).reshape(bh, ss, bw, ss).mean(axis=(1, 3)) / 255
    else:
        h, w = a.shape
        h8, w8 = (h + ss - 1) // ss * ss, (w + ss - 1) // ss * ss
        pad = np.zeros((h8, w8))
        pad[:h, :w] = a
        a = pad.reshape(h8 // ss, ss, w8 // ss, ss).mean(axis=(1, 3))
    return a


def dilate(a, radius):
    out = a.copy()
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            if dx * dx + dy * dy <= radius * radius + 1:
                out = np.maximum(out, np.roll(np.roll(a, dy, 0), dx, 1))
    return out


def paint_word(rgb, cov, x, y, top, bottom, outline=(0x02, 0x06, 0x1C), glow=None, outline_r=1):
    h, w = cov.shape
    pad = outline_r + (3 if glow else 0)
    big = np.zeros((h + 2 * pad, w + 2 * pad))
    big[pad:pad + h, pad:pad + w] = cov
    edge = dilate(big, outline_r)
    region = rgb[y - pad:y - pad + big.shape[0], x - pad:x - pad + big.shape[1]]
    if glow is not None:
        g = dilate(big, outline_r + 3) * 0.35
        region[...] = mix(region, c01(glow), g)
    region[...] = mix(region, c01(outline), edge)
    t = np.linspace(0, 1, big.shape[0])[:, None]
    fill = mix(c01(top), c01(bottom), np.broadcast_to(t, big.shape))
    region[...] = mix(region, fill, big)


def title(rgb, cx, y, size, tracking=1):
    cov = text_layer("ORBISK", size, tracking=tracking)
    h, w = cov.shape
    paint_word(rgb, cov, cx - w // 2, y, (0xFF, 0xFF, 0xFF), (0x5C, 0xB8, 0xFF), glow=(0x40, 0x80, 0xFF),
               outline_r=2 if size > 20 else 1)
    return h


def console(rgb, l, t, r, b, radius=7):
    """A translucent dark plate with a thin rim, lit from the upper left."""
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float64) + 0.5
    cx = np.clip(xs, l + radius, r - radius)
    cy = np.clip(ys, t + radius, b - radius)
    d = np.sqrt((xs - cx) ** 2 + (ys - cy) ** 2)
    inside = d <= radius
    rim = inside & (d > radius - 1.0)
    rgb = mix(rgb, c01((0x02, 0x04, 0x12)), inside * 0.5)
    lit = (xs - l) + (ys - t) < (r - l + b - t) * 0.5
    rgb = np.where((rim & lit)[..., None], mix(rgb, c01(boards.STEEL_LIGHT), 0.7), rgb)
    rgb = np.where((rim & ~lit)[..., None], mix(rgb, c01(boards.STEEL), 0.6), rgb)
    return rgb


def menu_background():
    rgb = space(101)
    rgb = giant(rgb, 196, 292, 74, (0x7A, 0x3C, 0xB8), (0xD8, 0x90, 0x48), seed=11)
    title(rgb, 120, 18, 34)
    # a dim plate behind the word column keeps the words readable
    rgb = console(rgb, 50, 68, 192, 209)
    for word, (l, t, r, b) in MENU_ITEMS:
        cov = text_layer(word, 12, box=(r - l, b - t))
        paint_word(rgb, cov, l, t, (0xFF, 0xFF, 0xFF), (0x9C, 0xD8, 0xFF))
    return rgb


def panel_background():
    rgb = space(202, neb=((0x12, 0x2A, 0x60), (0x30, 0x10, 0x48)))
    rgb = giant(rgb, 34, 352, 90, (0x20, 0x6C, 0xB8), (0x70, 0xD0, 0xE8), ring=False, seed=21)
    title(rgb, 120, 16, 30)
    return rgb


def title_background():
    rgb = space(303, neb=((0x40, 0x14, 0x60), (0x0C, 0x30, 0x68)))
    rgb = giant(rgb, 176, 404, 150, (0x2A, 0x50, 0xA8), (0x9A, 0x60, 0xC8), seed=31)
    title(rgb, 120, 34, 38, tracking=2)
    # a faint halo where the waiting ring turns, and calm behind the loading line
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float64) + 0.5
    d = np.sqrt((xs - 118) ** 2 + (ys - 125) ** 2)
    halo = np.clip(1 - np.abs(d - 29) / 14, 0, 1) * 0.22
    rgb = mix(rgb, c01((0x30, 0x70, 0xE0)), halo)
    calm = np.clip(1 - np.abs(ys - 180) / 12, 0, 1) * np.clip(1 - np.abs(xs - 120) / 70, 0, 1) * 0.6
    rgb = mix(rgb, c01((0x02, 0x04, 0x12)), calm)
    return rgb


# The corner of the game's title that the daily challenge paints over with its
# caption: whole 16 x 16 blocks of the JPEG, so that the patch meets the
# background on block edges.
CAPTION_PLATE = (144, 0, 240, 32)


def game_background(title=True, exit_word="EXIT"):
    rgb = space(404)
    rgb = giant(rgb, 250, 268, 60, (0x9A, 0x50, 0x20), (0xE8, 0xB0, 0x60), seed=41)
    # the title at the top right, beside the score panel
    if title:
        cov = text_layer("ORBISK", 15, tracking=1)
        h, w = cov.shape
        paint_word(rgb, cov, 194 - w // 2, 11, (0xFF, 0xFF, 0xFF), (0x5C, 0xB8, 0xFF), glow=(0x40, 0x80, 0xFF))
    # the three buttons at the lower left
    for name, (l, t, r, b) in GAME_BUTTONS.items():
        plate, pa = sprites.pill(r - l, b - t, (0x2C, 0x4C, 0x9C), (0x10, 0x1C, 0x4C), boards.STEEL_LIGHT)
        region = rgb[t:b, l:r]
        region[...] = mix(region, plate, pa)
    l, t, r, b = GAME_BUTTONS["exit"]
    boards.tiny_text(rgb, exit_word, l + (r - l - boards.text_width(exit_word)) // 2 + 1, t + 3, (0xFF, 0xFF, 0xFF))
    for name in ("pause", "mute"):
        x, y = INDICATOR_SLOTS[name]
        slot = rgb[y:y + 11, x:x + 11]
        slot[...] = c01(sprites.SLOT_DARK)
        slot[0, :] = c01(sprites.SLOT_EDGE_DARK)
        slot[:, 0] = c01(sprites.SLOT_EDGE_DARK)
        slot[-1, :] = c01(sprites.SLOT_EDGE_LIGHT)
        slot[:, -1] = c01(sprites.SLOT_EDGE_LIGHT)
    # pause: two bars; mute: a small loudspeaker
    x0, y0 = 28, 287
    rgb[y0:y0 + 7, x0:x0 + 2] = 1.0
    rgb[y0:y0 + 7, x0 + 4:x0 + 6] = 1.0
    x0, y0 = 27, 303
    spk = ["..#...", ".##.#.", "###..#", "###..#", ".##.#.", "..#...", "......"]
    for j, row in enumerate(spk):
        for i, ch in enumerate(row):
            if ch == "#":
                rgb[y0 + j, x0 + i] = 1.0
    return rgb


def logo():
    """The maker's emblem: a ringed planet over the word VELMORA, on black (keyed corner)."""
    w, h = 76, 90
    rgb = np.zeros((h, w, 3))
    u, v, nz, lam, inside = common.sphere(w, h, 38, 30, 19)
    tone = common.posterise(0.08 + 0.92 * lam, 7)
    body = mix(c01((0x10, 0x24, 0x6C)), c01((0x8C, 0xE0, 0xFF)), tone)
    cov = common.disc_coverage(w, h, 38, 30, 19)
    rgb = mix(rgb, body, cov)
    ring, back = sprites.ellipse_band(w, h, 38, 30, 35, 9, -0.3, 0.8, 1.0)
    front = np.clip(ring - back, 0, 1)
    col = c01((0xFF, 0xD0, 0x60))
    rgb = mix(rgb, col, front)
    rgb = mix(rgb, col * 0.6, back * (1 - cov))
    word = text_layer("VELMORA", 11, box=(70, 11))
    pad = np.zeros((h, w))
    pad[66:77, 3:73] = word
    rgb = mix(rgb, c01((0xE8, 0xF0, 0xFF)), pad)
    sub = text_layer("GAMES", 6, box=(30, 6))
    pad2 = np.zeros((h, w))
    pad2[80:86, 23:53] = sub
    rgb = mix(rgb, c01((0xFF, 0xD0, 0x60)), pad2)
    alpha = np.maximum.reduce([cov, front, back * (1 - cov), pad, pad2])
    return rgb, alpha


def waiting_ring(frame, frames=9, s=67, segments=18):
    """A ring of segments filling up, two more lit in every frame."""
    rgb = np.zeros((s, s, 3))
    alpha = np.zeros((s, s))
    c = s / 2.0
    ys, xs = np.mgrid[0:s, 0:s].astype(np.float64) + 0.5
    d = np.sqrt((xs - c) ** 2 + (ys - c) ** 2)
    ang = (np.arctan2(xs - c, -(ys - c)) % (2 * math.pi)) / (2 * math.pi)   # 0 at the top, clockwise
    seg = np.floor(ang * segments)
    inseg = (ang * segments - seg) < 0.72
    band = (d >= 24) & (d <= 31) & inseg
    lit_count = 2 * (frame + 1)
    lit = band & (seg < lit_count)
    dim = band & ~lit
    t = np.clip((seg + 1) / segments, 0, 1)
    lit_col = mix(c01((0x40, 0xA0, 0xFF)), c01((0xE8, 0xFF, 0xFF)), t)
    rgb[lit] = lit_col[lit]
    edge = lit & (d > 29.5)
    rgb[edge] = mix(rgb[edge], np.ones(3), 0.5)
    rgb[dim] = c01((0x1C, 0x2C, 0x5C))
    alpha[band] = 1.0
    # the newest two segments glow white
    head = band & (seg >= lit_count - 2) & (seg < lit_count)
    rgb[head] = c01((0xFF, 0xFF, 0xFF))
    return rgb, alpha


def make():
    common.save_jpeg("gfx/169_menu_background.jpg", menu_background())
    common.save_jpeg("gfx/168_panel_background.jpg", panel_background())
    common.save_jpeg("gfx/198_title_background.jpg", title_background())
    common.save_jpeg("gfx/104_game_background.jpg", game_background())
    l, t, r, b = CAPTION_PLATE
    common.save_jpeg("gfx/225_caption_plate.jpg", game_background(title=False)[t:b, l:r])
    rgb, a = logo()
    # Shown on black: the edges are blended with black and the key colour is black
    # too, so the logo looks the same whether or not a blit honours the key.
    common.save_keyed("gfx/119_logo.gif", rgb, (a > 0.02).astype(float), with_mask=False, key=(0, 0, 0))
    rgb, a = common.strip([waiting_ring(f) for f in range(9)])
    common.save_keyed("gfx/217_waiting_ring.gif", rgb, a)
