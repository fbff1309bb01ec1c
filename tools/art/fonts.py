"""The four bitmap fonts of the game, as glyph strips.

Strip format: one row of glyph cells "!" .. "~" followed by the space, and after them the
glyphs of the other languages in EXTRA_CHARS' order (Latin-1, Latin Extended-A, Cyrillic and
a few marks of punctuation), each cell followed by one separator column of 0xFF00FF; the
strip's height is the font height; the background (black, which text widgets also treat as
transparent) is at pixel (0, 4). A cell's width is the character's advance; no glyph pixel
is pure black. The first 95 cells are the same pixels as before the other languages came:
their colours are chosen first, and the other glyphs take the nearest of those colours.

Glyph shapes: the public-domain "misc-fixed" bitmap fonts of Debian's xfonts-base
(4x6, 6x10, 6x13, with their ISO 8859 and KOI8-R encodings for the letters beyond Latin-1)
for the small fonts, and DejaVu Sans Bold (fonts-dejavu-core) for
the large one.  See resources/LICENSES.
"""
import gzip
import io
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont, PcfFontFile

import common

MISC = "/usr/share/fonts/X11/misc/%s.pcf.gz"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SEPARATOR = (255, 0, 255)
CHARS = [chr(c) for c in range(33, 127)]   # the space comes last, as the extra glyph
# After the space; gd205's CGapiBitmapFont knows the same order.
EXTRA_CHARS = ([chr(c) for c in range(0xA1, 0x180)] + [chr(c) for c in range(0x400, 0x460)] +
               list("\u2013\u2014\u2018\u2019\u201A\u201C\u201D\u201E\u2026\u20AC"))
# Where the misc-fixed fonts keep the glyphs beyond Latin-1, first source first.
MISC_ENCODINGS = [("", "latin-1"), ("-ISO8859-2", "iso8859_2"), ("-ISO8859-5", "iso8859_5"),
                  ("-ISO8859-13", "iso8859_13"), ("-ISO8859-15", "iso8859_15"), ("-ISO8859-16", "iso8859_16"),
                  ("-ISO8859-3", "iso8859_3"), ("-ISO8859-4", "iso8859_4"), ("-ISO8859-9", "iso8859_9"),
                  ("-ISO8859-10", "iso8859_10"), ("-ISO8859-14", "iso8859_14"), ("-ISO8859-7", "iso8859_7"),
                  ("-KOI8-R", "koi8_r")]
# Letters no source has, drawn as their nearest kin.
KIN = {"\u0114": "E", "\u0115": "e", "\u012C": "I", "\u012D": "i", "\u013F": "L", "\u0140": "l",
       "\u0149": "n", "\u014E": "O", "\u014F": "o", "\u017F": "s", "\u0400": "\u0415", "\u040D": "\u0418",
       "\u0450": "\u0435", "\u045D": "\u0438", "\u201A": ","}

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


def load_misc_extra(name, ascent, height):
    """The glyphs of EXTRA_CHARS on the grid of load_misc; rows outside the cell are cut."""
    wanted = set(EXTRA_CHARS)
    glyphs = {}
    for suffix, codec in MISC_ENCODINGS:
        if not os.path.exists(MISC % (name + suffix)):
            continue
        font = PcfFontFile.PcfFontFile(io.BytesIO(gzip.open(MISC % (name + suffix)).read()))
        for byte, glyph in enumerate(font.glyph):
            if glyph is None or byte < 0xA0:
                continue
            try:
                ch = bytes([byte]).decode(codec)
            except UnicodeDecodeError:
                continue
            if ch not in wanted or ch in glyphs:
                continue
            _, (x0, y0, x1, y1), _, im = glyph
            a = np.array(im.convert("L")) > 0
            ink = np.zeros((height, max(x1, 1) + 1 + max(0, x0)), dtype=bool)
            top = ascent + y0
            for r in range(a.shape[0]):
                if 0 <= top + r < height:
                    ink[top + r, x0:x0 + a.shape[1]] = a[r]
            glyphs[ch] = trim(ink)
    return glyphs


def complete_extra(glyphs, extra):
    """Fills the letters no source has: kin letters, the dashes and the ellipsis from ASCII."""
    every = dict(glyphs)
    every.update(extra)
    out = dict(extra)
    dot, hyphen = glyphs["."], glyphs["-"]
    gap = np.zeros((dot.shape[0], 1), dtype=bool)
    out["\u2026"] = np.concatenate([dot, gap, dot, gap, dot], axis=1)
    out["\u2013"] = np.concatenate([hyphen, hyphen[:, -1:]], axis=1)
    out["\u2014"] = np.concatenate([hyphen, hyphen, hyphen[:, -1:]], axis=1)
    out["\u0132"] = np.concatenate([glyphs["I"], gap, glyphs["J"]], axis=1)
    out["\u0133"] = np.concatenate([glyphs["i"], gap, glyphs["j"]], axis=1)
    for ch, kin in KIN.items():
        if ch not in out:
            out[ch] = every[kin]
    missing = [c for c in EXTRA_CHARS if c not in out]
    assert not missing, missing
    return out


def trim(ink):
    cols = np.where(ink.any(axis=0))[0]
    if len(cols) == 0:
        return ink[:, :1] & False
    return ink[:, cols[0]:cols[-1] + 1]


def from_rows(rows):
    return np.array([[ch == "#" for ch in r] for r in rows], dtype=bool)


def assemble(cells, height, name, extra_cells=()):
    """Joins glyph cells (rgb float arrays of the strip's height) with separator columns.
    The extra cells follow; their pixels take the nearest colour of the first cells'."""
    rgb8 = assemble_cells(cells, height, name)
    if not extra_cells:
        return rgb8
    sep_cols = rgb8[0] == np.array(SEPARATOR)
    palette = np.unique(rgb8[~np.all(rgb8 == np.array(SEPARATOR), axis=2) & (rgb8.sum(axis=2) > 0)], axis=0)
    cols = [rgb8]
    sep = np.tile(np.array(SEPARATOR, dtype=np.uint8), (height, 1, 1))
    for cell in extra_cells:
        assert cell.shape[0] == height, name
        c8 = common.to8(cell)
        ink = cell.any(axis=2)
        if ink.any():
            px = c8[ink].astype(np.int64)
            d = ((px[:, None, :] - palette[None, :, :].astype(np.int64)) ** 2).sum(axis=2)
            c8[ink] = palette[d.argmin(axis=1)]
        c8[~ink] = 0
        cols += [c8, sep]
    del sep_cols
    return np.concatenate(cols, axis=1)


def assemble_cells(cells, height, name):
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


def small_extra(glyphs, height, top, grad, shadow=None, shadow_dxdy=(0, 1), vscale=1):
    cells = []
    for ch in EXTRA_CHARS:
        ink = glyphs[ch]
        if vscale != 1:
            ink = np.repeat(ink, vscale, axis=0)
        ink = ink[:height - top]
        cells.append(colourise(ink, height, top, grad[0], grad[1], shadow, shadow_dxdy))
    return cells


def misc_every(name):
    """Every glyph of a misc-fixed font, ASCII and EXTRA_CHARS, on one grid."""
    glyphs, extra = misc_glyphs(name)
    every = dict(glyphs)
    every.update(extra)
    return every


def misc_glyphs(name):
    glyphs, ascent, h = load_misc(name)
    extra = complete_extra(glyphs, load_misc_extra(name, ascent, h))
    return glyphs, extra


def font_175():
    """Narrow help and table font: 3-pixel glyphs drawn two pixels tall per row."""
    glyphs, extra = misc_glyphs("4x6")
    for ch, rows in NARROW_WIDE.items():
        glyphs[ch] = trim(from_rows(rows))
    grad = ((0xFF, 0xFF, 0xF4), (0xC8, 0xDC, 0xF0))
    cells = small_font(glyphs, 13, 1, 2, grad, vscale=2)
    return assemble(cells, 13, "175", small_extra(extra, 13, 1, grad, vscale=2))


def font_117():
    """Light-blue caption and score font."""
    glyphs, extra = misc_glyphs("6x13")
    grad, shadow = ((0xD8, 0xF6, 0xFF), (0x4C, 0xB4, 0xFF)), (0x06, 0x1A, 0x44)
    cells = small_font(glyphs, 15, 1, 3, grad, shadow=shadow, shadow_dxdy=(0, 1))
    return assemble(cells, 15, "117", small_extra(extra, 15, 1, grad, shadow, (0, 1)))


def font_122():
    """Key-cap font of the on-screen keyboard: white with a dark shadow."""
    glyphs, extra = misc_glyphs("6x10")
    grad, shadow = ((0xFF, 0xFF, 0xFF), (0xE0, 0xE8, 0xF0)), (0x18, 0x18, 0x28)
    cells = small_font(glyphs, 12, 1, 4, grad, shadow=shadow, shadow_dxdy=(1, 1))
    return assemble(cells, 12, "122", small_extra(extra, 12, 1, grad, shadow, (1, 1)))


def font_123():
    """Large white font: DejaVu Sans Bold inside a hard dark outline."""
    height, size, outline = 35, 27, 2
    font = ImageFont.truetype(DEJAVU_BOLD, size)
    ascent, descent = font.getmetrics()
    base = 3 + outline + ascent - 4         # baseline row inside the cell
    fill_top, fill_bottom = common.c01((0xFF, 0xFF, 0xFF)), common.c01((0xB4, 0xD4, 0xF4))
    edge = common.c01((0x0C, 0x1C, 0x48))
    def render(ch):
        adv = int(round(font.getlength(ch)))
        if ch == " ":
            return np.zeros((height, adv, 3))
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
        if len(cols) == 0:      # a mark without ink, the soft hyphen
            return np.zeros((height, max(adv, 1), 3))
        grown = grown[:, cols[0]:cols[-1] + 1]
        cov = cov[:, cols[0]:cols[-1] + 1]
        rows = np.arange(height, dtype=np.float64)
        t = np.clip((rows - (base - 20)) / 24.0, 0, 1)[:, None, None]
        fill = fill_top * (1 - t) + fill_bottom * t
        cell = edge * (1 - cov[..., None]) + fill * cov[..., None]
        cell = np.where(grown[..., None], cell, 0.0)
        # one blank column each side, so that touching letters keep apart at spacing 0
        z = np.zeros((height, 1, 3))
        return np.concatenate([z, cell, z], axis=1)

    cells = [render(ch) for ch in CHARS + [" "]]
    cells[0] = lead_blank(cells[0])
    extra = [render(ch) for ch in EXTRA_CHARS]
    return assemble(cells, height, "123", extra)


def make():
    for rid, fn, name in ((117, font_117, "117_font_light_blue"), (122, font_122, "122_font_small"),
                          (123, font_123, "123_font_large"), (175, font_175, "175_font_narrow")):
        common.save_gif(f"fonts/{name}.gif", fn())
