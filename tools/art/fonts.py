"""The four bitmap fonts of the game, as glyph strips.

Strip format: one row of glyph cells "!" .. "~" followed by the space, each cell followed
by one separator column of 0xFF00FF; the strip's height is the font height; the
background (black, which text widgets also treat as transparent) is at pixel (0, 4).
A cell's width is the character's advance; no glyph pixel is pure black.

Glyph shapes: the public-domain "misc-fixed" bitmap fonts of Debian's xfonts-base
(4x6, 6x10, 6x13) for the small fonts, and DejaVu Sans Bold (fonts-dejavu-core) for
the large one.  See resources/LICENSES.
"""
import gzip
import io

import numpy as np
from PIL import Image, ImageDraw, ImageFont, PcfFontFile

import common

MISC = "/usr/share/fonts/X11/misc/%s.pcf.gz"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SEPARATOR = (255, 0, 255)
CHARS = [chr(c) for c in range(33, 127)]   # the space comes last, as the extra glyph

# Wider m and w for the narrow font: the 3-pixel forms of 4x6 do not read apart.
NARROW_WIDE = {
    "m": [".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "....."],
    "w": [".....", "#...#", "#...#", "#.#.#", ".#.#.", "....."],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#", "....."],
    "W": ["#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", "....."],
}


def load_misc(name):
    """Glyphs of a misc-fixed font: char -> (ink rows x cols, baseline row) on a common grid."""
    font = PcfFontFile.PcfFontFile(io.BytesIO(gzip.open(MISC % name).read()))
    ascent = max(-font.glyph[c][1][1] for c in range(33, 127))
    descent = max(font.glyph[c][1][3] for c in range(33, 127))
    height = ascent + descent
    glyphs = {}
    for code in range(33, 127):
        _, (x0, y0, x1, y1), _, im = font.glyph[code]
        ink = np.zeros((height, max(x1, 1) + 1), dtype=bool)
        a = np.array(im.convert("L")) > 0
        top = ascent + y0
        ink[top:top + a.shape[0], x0:x0 + a.shape[1]] = a
        glyphs[chr(code)] = trim(ink)
    return glyphs, ascent, height


def trim(ink):
    cols = np.where(ink.any(axis=0))[0]
    if len(cols) == 0:
        return ink[:, :1] & False
    return ink[:, cols[0]:cols[-1] + 1]


def from_rows(rows):
    return np.array([[ch == "#" for ch in r] for r in rows], dtype=bool)


def assemble(cells, height, name):
    """Joins glyph cells (rgb float arrays of the strip's height) with separator columns."""
    cols = []
    sep = np.tile(common.c01(SEPARATOR), (height, 1, 1))
    for cell in cells:
        assert cell.shape[0] == height, name
        cols += [cell, sep]
    rgb = np.concatenate(cols, axis=1)
    sep_mask = np.zeros(rgb.shape[:2], dtype=bool)
    x = 0
    for cell in cells:
        x += cell.shape[1]
        sep_mask[:, x] = True
        x += 1
    ink = rgb.any(axis=2) & ~sep_mask
    rgb8 = common.quantise_colours(rgb, ink.astype(float), 254)
    rgb8[sep_mask] = SEPARATOR
    assert not (ink & (rgb8.sum(axis=2) == 0)).any(), name
    # Glyph pixels never come out pure black, which is the background and transparent.
    assert rgb8[4, 0].tolist() == [0, 0, 0], name
    return rgb8


def colourise(ink, height, top, grad_top, grad_bottom, shadow=None, shadow_dxdy=(0, 1)):
    """Paints an ink mask into a cell: a vertical gradient and an optional drop shadow."""
    h, w = ink.shape
    sdx, sdy = shadow_dxdy if shadow is not None else (0, 0)
    cell = np.zeros((height, w + sdx, 3))
    rows = np.arange(height, dtype=np.float64)
    t = np.clip((rows - top) / max(h - 1, 1), 0, 1)
    grad = common.mix(common.c01(grad_top), common.c01(grad_bottom), t)  # height x 3
    if shadow is not None:
        sh = np.zeros((height, w + sdx), dtype=bool)
        sh[top + sdy:top + sdy + h, sdx:sdx + w] = ink[:height - top - sdy]
        cell[sh] = common.c01(shadow)
    full = np.zeros((height, w + sdx), dtype=bool)
    full[top:top + h, :w] = ink
    cell[full] = np.broadcast_to(grad[:, None, :], (height, w + sdx, 3))[full]
    return cell


def lead_blank(cell):
    """The first glyph gets a blank column in front, so that (0, 4) stays background."""
    return np.concatenate([np.zeros((cell.shape[0], 1, 3)), cell], axis=1)


def small_font(glyphs, height, top, space, grad, shadow=None, shadow_dxdy=(0, 1), vscale=1):
    cells = []
    for ch in CHARS:
        ink = glyphs[ch]
        if vscale != 1:
            ink = np.repeat(ink, vscale, axis=0)
        cell = colourise(ink, height, top, grad[0], grad[1], shadow, shadow_dxdy)
        cells.append(lead_blank(cell) if ch == "!" else cell)
    cells.append(np.zeros((height, space, 3)))
    return cells


def font_175():
    """Narrow help and table font: 3-pixel glyphs drawn two pixels tall per row."""
    glyphs, ascent, h = load_misc("4x6")
    for ch, rows in NARROW_WIDE.items():
        glyphs[ch] = trim(from_rows(rows))
    cells = small_font(glyphs, 13, 1, 2, ((0xFF, 0xFF, 0xF4), (0xC8, 0xDC, 0xF0)), vscale=2)
    return assemble(cells, 13, "175")


def font_117():
    """Light-blue caption and score font."""
    glyphs, ascent, h = load_misc("6x13")
    cells = small_font(glyphs, 15, 1, 3, ((0xD8, 0xF6, 0xFF), (0x4C, 0xB4, 0xFF)),
                       shadow=(0x06, 0x1A, 0x44), shadow_dxdy=(0, 1))
    return assemble(cells, 15, "117")


def font_122():
    """Key-cap font of the on-screen keyboard: white with a dark shadow."""
    glyphs, ascent, h = load_misc("6x10")
    cells = small_font(glyphs, 12, 1, 4, ((0xFF, 0xFF, 0xFF), (0xE0, 0xE8, 0xF0)),
                       shadow=(0x18, 0x18, 0x28), shadow_dxdy=(1, 1))
    return assemble(cells, 12, "122")


def font_123():
    """Large white font: DejaVu Sans Bold inside a hard dark outline."""
    height, size, outline = 35, 27, 2
    font = ImageFont.truetype(DEJAVU_BOLD, size)
    ascent, descent = font.getmetrics()
    base = 3 + outline + ascent - 4         # baseline row inside the cell
    fill_top, fill_bottom = common.c01((0xFF, 0xFF, 0xFF)), common.c01((0xB4, 0xD4, 0xF4))
    edge = common.c01((0x0C, 0x1C, 0x48))
    cells = []
    for ch in CHARS + [" "]:
        adv = int(round(font.getlength(ch)))
        if ch == " ":
            cells.append(np.zeros((height, adv, 3)))
            continue
        pad = 8
        im = Image.new("L", (adv + 2 * pad, height), 0)
        ImageDraw.Draw(im).text((pad, base), ch, font=font, fill=255, anchor="ls")
        cov = np.array(im, dtype=np.float64) / 255.0
        solid = cov > 0.02
        grown = solid.copy()
        for dy in range(-outline, outline + 1):
            for dx in range(-outline, outline + 1):
                if dx * dx + dy * dy <= outline * outline + 1:
                    grown |= np.roll(np.roll(solid, dy, axis=0), dx, axis=1)
        cols = np.where(grown.any(axis=0))[0]
        grown = grown[:, cols[0]:cols[-1] + 1]
        cov = cov[:, cols[0]:cols[-1] + 1]
        rows = np.arange(height, dtype=np.float64)
        t = np.clip((rows - (base - 20)) / 24.0, 0, 1)[:, None, None]
        fill = fill_top * (1 - t) + fill_bottom * t
        cell = edge * (1 - cov[..., None]) + fill * cov[..., None]
        cell = np.where(grown[..., None], cell, 0.0)
        # one blank column each side, so that touching letters keep apart at spacing 0
        z = np.zeros((height, 1, 3))
        cell = np.concatenate([z, cell, z], axis=1)
        cells.append(lead_blank(cell) if ch == "!" else cell)
    return assemble(cells, height, "123")


def make():
    for rid, fn, name in ((117, font_117, "117_font_light_blue"), (122, font_122, "122_font_small"),
                          (123, font_123, "123_font_large"), (175, font_175, "175_font_narrow")):
        common.save_gif(f"fonts/{name}.gif", fn())
