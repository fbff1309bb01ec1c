"""The field grid and frame, the score and mission panels, the bonus caption, small icons.

Geometry (screen coordinates): the grid and frame lie at (9, 37); cell (c, r) covers
x 12 + 26c .. 37 + 26c and y 40 + 26r .. 65 + 26r, so inside the picture the cells start
at 3 + 26c.  The mission panel is centred on (155, 298): its item slots sit under the
items at x 142 + 15i, y 289 .. 303 and its brick tray under x 89 + 23k, y 306 .. 311.
The score panel is centred on (75, 20) behind "Score" and "Hi Score" at x 21.
"""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

import common
import fonts
import sprites
from common import c01, mix

CELL, ORIGIN, COUNT = 26, 3, 8
STEEL_LIGHT = (0xB8, 0xD8, 0xFF)
STEEL = (0x4A, 0x6C, 0xB0)
STEEL_DARK = (0x14, 0x20, 0x48)
GLASS = (0x08, 0x12, 0x30)
GOLD = (0xFF, 0xD0, 0x50)


def grid():
    s = 215
    rgb = np.zeros((s, s, 3))
    alpha = np.zeros((s, s))
    end = ORIGIN + CELL * COUNT          # 211, the closing line
    for r in range(COUNT):
        for c in range(COUNT):
            x0, y0 = ORIGIN + CELL * c, ORIGIN + CELL * r
            even = (r + c) % 2 == 0
            tile = c01((0x10, 0x1E, 0x4A)) if even else c01((0x0A, 0x14, 0x36))
            rgb[y0:y0 + CELL, x0:x0 + CELL] = tile
            alpha[y0:y0 + CELL, x0:x0 + CELL] = 0.55
            # a soft inner bevel: lit bottom-right edge of the well, dark top-left
            rgb[y0 + 1, x0 + 1:x0 + CELL] = tile * 0.6
            rgb[y0 + 1:y0 + CELL, x0 + 1] = tile * 0.6
            rgb[y0 + CELL - 1, x0 + 2:x0 + CELL] = mix(tile, c01(STEEL), 0.35)
            rgb[y0 + 2:y0 + CELL, x0 + CELL - 1] = mix(tile, c01(STEEL), 0.35)
    line = c01((0x5C, 0x84, 0xD0))
    for k in range(COUNT + 1):
        p = ORIGIN + CELL * k
        rgb[ORIGIN:end + 1, p] = line
        alpha[ORIGIN:end + 1, p] = 0.7
        rgb[p, ORIGIN:end + 1] = line
        alpha[p, ORIGIN:end + 1] = 0.7
    for i in range(COUNT + 1):
        for j in range(COUNT + 1):
            x, y = ORIGIN + CELL * i, ORIGIN + CELL * j
            rgb[y, x] = c01((0xC8, 0xE8, 0xFF))
            alpha[y, x] = 1.0
    return rgb, alpha


def frame():
    """The bezel around the field with corner brackets; open in the middle."""
    s = 215
    rgb = np.zeros((s, s, 3))
    alpha = np.zeros((s, s))
    # outer rail: rows/cols 0..2 around the field, lit from the upper left
    for k in range(3):
        tone = [STEEL_LIGHT, STEEL, STEEL_DARK][k]
        lo, hi = k, s - 1 - k
        rgb[lo, lo:hi + 1] = c01(tone)
        rgb[lo:hi + 1, lo] = c01(tone)
        rgb[hi, lo:hi + 1] = c01([STEEL_DARK, STEEL_DARK, STEEL][k])
        rgb[lo:hi + 1, hi] = c01([STEEL_DARK, STEEL_DARK, STEEL][k])
        for arr in (alpha[lo, lo:hi + 1], alpha[lo:hi + 1, lo], alpha[hi, lo:hi + 1], alpha[lo:hi + 1, hi]):
            arr[...] = 0.85 if k != 1 else 0.95
    # corner brackets: L-shaped plates, 20 pixels long and 5 wide, each with a rivet
    L, W = 20, 5
    for (cx, cy, sx, sy) in ((0, 0, 1, 1), (s - 1, 0, -1, 1), (0, s - 1, 1, -1), (s - 1, s - 1, -1, -1)):
        for i in range(L):
            for j in range(W):
                for (x, y, along_x) in ((cx + sx * i, cy + sy * j, True), (cx + sx * j, cy + sy * i, False)):
                    # position across the arm: 0 on the outer edge, W - 1 on the inner edge
                    across = j
                    tip = i == L - 1
                    if across == 0:
                        tone = STEEL_LIGHT if (sy > 0 if along_x else sx > 0) else STEEL
                    elif across == W - 1 or tip:
                        tone = STEEL_DARK
                    else:
                        tone = (0x6C, 0x90, 0xD8) if across == 1 else STEEL
                    if alpha[y, x] < 1.0 or tone == STEEL_DARK:
                        rgb[y, x] = c01(tone)
                    alpha[y, x] = 1.0
        rx, ry = cx + sx * 2, cy + sy * 2
        rgb[ry, rx] = c01(GOLD)
        rgb[ry + sy, rx + sx] = c01((0x8A, 0x60, 0x10))
        rgb[min(ry, ry + sy), min(rx, rx + sx)] = c01((0xFF, 0xF4, 0xC0))
    return rgb, alpha


def rounded_panel(w, h, radius, body_top, body_bottom, rim_light, rim_dark, open_bottom=False):
    """A crisp panel (colour-keyed, no soft edge): bevelled rim and a glassy body."""
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    cx = np.clip(xs, radius, w - radius)
    cy = np.clip(ys, radius, (h + 100 if open_bottom else h) - radius)
    d = np.sqrt((xs - cx) ** 2 + (ys - cy) ** 2)
    inside = d <= radius
    t = np.clip(ys / h, 0, 1)
    rgb = mix(c01(body_top), c01(body_bottom), t)
    rim = inside & (d > radius - 1.6)
    light_side = (xs + ys * 0.8) < (w + h) * 0.35
    rgb[rim & light_side] = c01(rim_light)
    rgb[rim & ~light_side] = c01(rim_dark)
    inner = inside & (d > radius - 2.6) & (d <= radius - 1.6)
    rgb[inner] = mix(rgb[inner], c01(rim_dark), 0.6)
    return rgb, inside.astype(float)


def inset(rgb, x0, y0, x1, y1, fill=GLASS):
    """A recessed well from (x0, y0) to (x1, y1) inclusive: dark top-left edge, lit bottom-right."""
    rgb[y0:y1 + 1, x0:x1 + 1] = c01(fill)
    rgb[y0, x0:x1 + 1] = c01((0x02, 0x06, 0x14))
    rgb[y0:y1 + 1, x0] = c01((0x02, 0x06, 0x14))
    rgb[y1, x0 + 1:x1 + 1] = c01(STEEL)
    rgb[y0 + 1:y1 + 1, x1] = c01(STEEL)


def score_panel():
    w, h = 149, 36
    rgb, a = rounded_panel(w, h, 7, (0x2C, 0x4C, 0x9C), (0x10, 0x1C, 0x4C), STEEL_LIGHT, STEEL_DARK)
    inset(rgb, 15, 4, 113, 29)
    rgb[16:29, 16:113] = mix(c01(GLASS), c01((0x10, 0x2A, 0x5C)), np.linspace(0, 1, 13))[:, None, :]
    rgb[16, 16:113] = c01((0x1C, 0x34, 0x6C))    # faint rule between the two lines
    # a small ringed planet emblem at the right
    p_rgb, p_a = sprites.planet(4, 14, small=True)
    em = slice(11, 25), slice(124, 138)
    rgb[em] = mix(rgb[em], p_rgb, p_a)
    return rgb, a


def tiny_text(rgb, text, x, y, colour, shadow=(0x02, 0x06, 0x14), font="4x6"):
    glyphs = fonts.misc_every(font)
    for ch in text:
        if ch == " ":
            x += 3
            continue
        ink = glyphs[ch]
        sprites.ink_text(rgb, ink, x, y, colour, shadow)
        x += ink.shape[1] + 1
    return x


def text_width(text, font="4x6"):
    glyphs = fonts.misc_every(font)
    return sum(3 if ch == " " else glyphs[ch].shape[1] for ch in text) + len(text) - 1


def mission_panel():
    w, h = 166, 45
    rgb, a = rounded_panel(w, h, 8, (0x2C, 0x4C, 0x9C), (0x10, 0x1C, 0x4C), STEEL_LIGHT, STEEL_DARK,
                           open_bottom=True)
    # title at the left
    tiny_text(rgb, "MISSION", 8, 6, STEEL_LIGHT, font="5x7")
    # the item rail: five round wells under the items (14 x 14 at x 70 + 15i, y 13)
    inset(rgb, 68, 12, 147, 27, fill=(0x06, 0x0E, 0x28))
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    for i in range(5):
        cx, cy = 77 + 15 * i, 20
        d = np.sqrt((xs - cx) ** 2 + (ys - cy) ** 2)
        well = d <= 7.2
        rgb[well] = c01((0x03, 0x08, 0x1C))
        rim = (d > 7.2) & (d <= 8.0) & (ys > cy)
        rgb[rim & (ys > 12) & (ys < 28)] = c01(STEEL)
        label = f"x{i + 2}"
        lw = text_width(label, "5x7")
        tiny_text(rgb, label, cx - lw // 2, 3, GOLD, font="5x7")
    # arrows between the title and the first slot: the order runs left to right
    tiny_text(rgb, ">>", 50, 17, STEEL_LIGHT, font="5x7")
    # the brick tray: five sockets of 21 x 5 at x 17 + 23k, y 30
    for k in range(5):
        x0 = 17 + 23 * k
        inset(rgb, x0 - 1, 29, x0 + 21, 35, fill=(0x03, 0x08, 0x1C))
    return rgb, a


def bonus():
    """A large golden 1000, crisp-edged (colour-keyed), drawn translucent by the game."""
    w, h = 215, 125
    font = ImageFont.truetype(fonts.DEJAVU_BOLD, 68)
    big = Image.new("L", (w, h), 0)
    ImageDraw.Draw(big).text((w // 2, 70), "1000", font=font, fill=255, anchor="mm")
    cov = np.array(big, dtype=np.float64) / 255
    small = Image.new("L", (w, h), 0)
    ImageDraw.Draw(small).text((w // 2, 14), "BONUS", font=ImageFont.truetype(fonts.DEJAVU_BOLD, 20),
                               fill=255, anchor="mm")
    cov2 = np.array(small, dtype=np.float64) / 255
    solid = (cov > 0.5) | (cov2 > 0.5)
    grown = solid.copy()
    for dy in range(-3, 4):
        for dx in range(-3, 4):
            if dx * dx + dy * dy <= 10:
                grown |= np.roll(np.roll(solid, dy, 0), dx, 1)
    ys = np.arange(h, dtype=np.float64)[:, None]
    t = np.clip((ys - 30) / 80, 0, 1)
    fill = mix(c01((0xFF, 0xFA, 0xD0)), c01((0xF0, 0x90, 0x10)), np.broadcast_to(t, (h, w)))
    rgb = np.where(solid[..., None], fill, c01((0x3A, 0x14, 0x02)))
    return rgb, grown.astype(float)


def small_icons():
    out = {}
    p_rgb, p_a = sprites.planet(2, 15, small=True)
    bg = c01((0x06, 0x0A, 0x1C))
    out[5] = mix(np.tile(bg, (15, 15, 1)), p_rgb, p_a)
    bar = np.zeros((4, 48, 3))
    for y, tone in enumerate([STEEL_LIGHT, (0x7C, 0xB0, 0xF0), STEEL, STEEL_DARK]):
        bar[y] = c01(tone)
    out[124] = bar
    arrow = np.tile(bg, (10, 7, 1))
    for y in range(10):
        n = 4 - abs(y - 4.5) + 0.5
        arrow[y, 1:1 + int(max(n, 0))] = c01(GOLD)
    out[125] = arrow
    for rid, sign in ((126, "-"), (127, "+")):
        plate, pa = sprites.pill(22, 11, (0x3A, 0x7C, 0xE8), (0x0C, 0x22, 0x6C), (0x9C, 0xE0, 0xFF))
        plate = mix(np.tile(bg, (11, 22, 1)), plate, pa)
        plate[5, 8:14] = 1.0
        if sign == "+":
            plate[2:9, 11] = 1.0
        out[rid] = plate
    return out


def make():
    rgb, a = grid()
    common.save_masked("gfx/164_field_grid.gif", rgb, a)
    rgb, a = frame()
    common.save_masked("gfx/165_field_frame.gif", rgb, a)
    rgb, a = score_panel()
    common.save_keyed("gfx/170_score_panel.gif", rgb, a)
    rgb, a = mission_panel()
    common.save_keyed("gfx/171_mission_panel.gif", rgb, a)
    rgb, a = bonus()
    # The game shrinks this picture with a smooth scaled blit: a near-black key leaves
    # no bright fringe should a blend ever reach the key colour.
    common.save_keyed("gfx/222_bonus_1000.gif", rgb, a, with_mask=False, key=(0x02, 0x01, 0x04))
    names = {5: "5_icon", 124: "124_bar", 125: "125_icon", 126: "126_icon", 127: "127_icon"}
    for rid, pic in small_icons().items():
        common.save_gif(f"gfx/{names[rid]}.gif", common.to8(pic))
