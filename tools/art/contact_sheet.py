#!/usr/bin/python3
"""Draws docs/contact-sheet.png: every picture over a checkerboard with its mask or colour
key applied, each frame of each strip apart, every font with a pangram, the backgrounds
with their tap rectangles outlined, and mock-ups of the screens put together from the
pictures at the places the screens use.

Run: /usr/bin/python3 tools/art/contact_sheet.py [scale]
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

import backgrounds  # noqa: E402
import common  # noqa: E402
import fonts  # noqa: E402
import rc  # noqa: E402
import texts  # noqa: E402
from strips import StripFont  # noqa: E402

# id -> (how it is drawn, frame width or None)
KINDS = {
    119: ("key", None), 217: ("key+mask", 67), 164: ("mask", None), 165: ("mask", None),
    144: ("mask", 19), 178: ("mask", None), 167: ("mask", 50), 193: ("mask", 50), 216: ("mask", 50),
    170: ("key+mask", None), 171: ("key+mask", None), 222: ("key", None), 223: ("plain", None),
    224: ("plain", None), 174: ("mask", 24), 218: ("mask", None), 219: ("mask", None),
    5: ("plain", None), 124: ("plain", None), 125: ("plain", None), 126: ("plain", None), 127: ("plain", None),
}
for i in range(145, 150):
    KINDS[i] = ("mask", None)
for i in range(154, 159):
    KINDS[i] = ("mask", None)
for i in range(159, 164):
    KINDS[i] = ("mask", 41)
for i in range(188, 193):
    KINDS[i] = ("mask", None)

PATHS = {rid: path for rid, rtype, path, _ in rc.PICTURES}
FONT_IDS = (117, 122, 123, 175)
PANGRAM = "Sphinx of black quartz, judge my vow! 0123456789 (+-*/=%)"


def load(rid):
    return np.array(Image.open(os.path.join(common.RES, PATHS[rid])).convert("RGB")).astype(np.float64) / 255


def picture(rid):
    """(rgb, alpha) of the visible picture of an id, as its widgets draw it."""
    kind, _ = KINDS[rid]
    a = load(rid)
    if kind == "mask":
        h = a.shape[0] // 2
        return a[:h], a[h:, :, 0]
    if kind.startswith("key"):
        if kind == "key+mask":
            a = a[:a.shape[0] // 2]
        key = a[0, 0]
        return a, (~np.all(a == key, axis=2)).astype(float)
    return a, np.ones(a.shape[:2])


def checker(h, w, n=4):
    ys, xs = np.mgrid[0:h, 0:w]
    on = ((xs // n + ys // n) % 2).astype(bool)
    out = np.empty((h, w, 3))
    out[on] = (0.42, 0.42, 0.46)
    out[~on] = (0.30, 0.30, 0.34)
    return out


def over(dst, rgb, alpha, x, y):
    h, w = alpha.shape
    y0, x0 = max(y, 0), max(x, 0)
    y1, x1 = min(y + h, dst.shape[0]), min(x + w, dst.shape[1])
    if y1 <= y0 or x1 <= x0:
        return
    s = (slice(y0 - y, y1 - y), slice(x0 - x, x1 - x))
    a = alpha[s][..., None]
    dst[y0:y1, x0:x1] = dst[y0:y1, x0:x1] * (1 - a) + rgb[s] * a


def rect(dst, l, t, r, b, colour):
    """Outline of a rectangle with right and bottom exclusive."""
    c = np.array(colour) / 255.0
    dst[t, l:r] = c
    dst[b - 1, l:r] = c
    dst[t:b, l] = c
    dst[t:b, r - 1] = c


class Sheet:
    def __init__(self, width):
        self.width = width
        self.blocks = []

    def add(self, img):
        self.blocks.append(img)

    def render(self):
        h = sum(b.shape[0] for b in self.blocks) + 8 * len(self.blocks) + 8
        out = np.zeros((h, self.width, 3))
        out[:] = (0.10, 0.10, 0.13)
        y = 8
        for b in self.blocks:
            out[y:y + b.shape[0], 8:8 + b.shape[1]] = b[:, :self.width - 8]
            y += b.shape[0] + 8
        return out


LABEL_FONT = None


def label(text, width):
    img = np.zeros((14, width, 3))
    img[:] = (0.10, 0.10, 0.13)
    rgb8 = (img * 255).astype(np.uint8)
    LABEL_FONT.draw(rgb8, 0, 0, text, 2)
    return rgb8.astype(np.float64) / 255


def row_of(items, width, gap=6):
    """Lays out (caption, rgb, alpha) items left to right on checkerboards, wrapping."""
    rows, cur, x, hmax = [], [], 0, 0
    for cap, rgb, a in items:
        w = max(a.shape[1], LABEL_FONT.string_width(cap, 2)) + gap
        if x + w > width and cur:
            rows.append((cur, hmax))
            cur, x, hmax = [], 0, 0
        cur.append((x, cap, rgb, a))
        x += w
        hmax = max(hmax, a.shape[0])
    if cur:
        rows.append((cur, hmax))
    blocks = []
    for cur, hmax in rows:
        img = np.zeros((hmax + 16, width, 3))
        img[:] = (0.10, 0.10, 0.13)
        rgb8 = (img * 255).astype(np.uint8)
        for x, cap, rgb, a in cur:
            LABEL_FONT.draw(rgb8, x, 0, cap, 2)
        img = rgb8.astype(np.float64) / 255
        for x, cap, rgb, a in cur:
            h, w = a.shape
            img[14:14 + h, x:x + w] = checker(h, w)
            over(img, rgb, a, x, 14)
        blocks.append(img)
    return np.concatenate(blocks, axis=0)


def frames_of(rid):
    rgb, a = picture(rid)
    fw = KINDS[rid][1]
    if not fw:
        return [(f"{rid}", rgb, a)]
    n = a.shape[1] // fw
    return [(f"{rid}.{k}", rgb[:, k * fw:(k + 1) * fw], a[:, k * fw:(k + 1) * fw]) for k in range(n)]


def font_block(rid, width):
    f = StripFont(os.path.join(common.RES, PATHS[rid]))
    lines = [f"{rid}: height {f.height}, strip {f.rgb.shape[1]} wide",
             "".join(chr(c) for c in range(33, 80)), "".join(chr(c) for c in range(80, 127)), PANGRAM]
    spacing = {117: 1, 122: 1, 123: -1, 175: 2}[rid]
    h = 14 + 3 * (f.height + 2)
    img = np.zeros((h, width, 3), dtype=np.uint8)
    img[:] = (26, 26, 40)
    LABEL_FONT.draw(img, 0, 0, lines[0], 2)
    for i, line in enumerate(lines[1:]):
        f.draw(img, 0, 14 + i * (f.height + 2), line, spacing)
    return img.astype(np.float64) / 255


def draw_text(dst, rid, x, y, text, spacing, align=0, valign=0):
    f = StripFont(os.path.join(common.RES, PATHS[rid]))
    w = f.string_width(text, spacing)
    x = {0: x, 1: x - w // 2, 2: x - w}[align]
    y = {0: y, 1: y - f.height // 2, 2: y - f.height}[valign]
    rgb8 = (np.clip(dst, 0, 1) * 255).astype(np.uint8)
    f.draw(rgb8, x, y, text, spacing)
    dst[...] = rgb8.astype(np.float64) / 255


def place(dst, rid, cx, cy, frame=0):
    rgb, a = frames_of(rid)[frame][1:]
    h, w = a.shape
    over(dst, rgb, a, cx - w // 2, cy - h // 2)


def box(dst, l, t, r, b, fill, opacity, outline=None):
    dst[t:b, l:r] = dst[t:b, l:r] * (1 - opacity / 255) + np.array(fill) / 255 * (opacity / 255)
    if outline:
        rect(dst, l, t, r, b, outline)


def game_mock():
    s = load(104)
    over(s, *picture(165), 9, 37)
    over(s, *picture(164), 9, 37)
    planets = {0: 149, 1: 145, 2: 146, 3: 147, 4: 148}
    seeds = {0: 158, 1: 155, 2: 156, 3: 157, 4: 154}
    layout = ["0.1.2.3.", "4...0..1", "..22.2..", "3..s4...", ".t..0.1.", "1.R..3..", "..4...2.", "0......3"]
    for r, row in enumerate(layout):
        for c, ch in enumerate(row):
            cx, cy = 25 + 26 * c, 53 + 26 * r
            if ch.isdigit():
                place(s, planets[int(ch)], cx, cy)
            elif ch == "s":
                place(s, seeds[1], cx, cy)
            elif ch == "t":
                place(s, seeds[3], cx, cy)
            elif ch == "R":
                place(s, 144, cx, cy + 3, 1)
    place(s, 160, 25 + 26 * 1, 53, 3)   # selection ring on the red planet of row 0
    place(s, 167, 25 + 26 * 6, 53 + 26 * 7, 4)
    place(s, 193, 25 + 26 * 4, 53 + 26 * 6, 2)
    over(s, *picture(170), 75 - 74, 20 - 18)
    over(s, *picture(171), 155 - 83, 298 - 22)
    for i, colour in enumerate((2, 0, 4, 1, 3)):
        if i >= 1:
            over(s, *picture(seeds[colour]), 142 + 15 * i, 289)
    for k, rid in enumerate((188, 190, 192)):
        over(s, *picture(rid), 89 + 23 * k, 306)
    over(s, *picture(223), 14, 291 - 5)
    over(s, *picture(224), 14, 306 - 5)
    draw_text(s, 117, 21, 10, "Score", 1, 0, 1)
    draw_text(s, 117, 21, 22, "Hi Score", 1, 0, 1)
    draw_text(s, 117, 110, 10, "999999", 1, 2, 1)
    draw_text(s, 117, 110, 22, "999999", 1, 2, 1)
    shot = s.copy()
    draw_text(s, 123, 120, 160, "Game Over!", -1, 1, 1)
    b_rgb, b_a = picture(222)
    over(s, b_rgb, b_a * 110 / 255, 116 - 107, 142 - 62)
    for l, t, r, b in backgrounds.GAME_BUTTONS.values():
        rect(shot, l, t, r, b, (255, 60, 60))
    rect(shot, 12, 40, 220, 248, (255, 60, 60))
    return shot, s


def menu_mock():
    s = load(169)
    draw_text(s, 117, 5, 316, "v1.0", 1, 0, 2)
    shot = s.copy()
    for _, (l, t, r, b) in backgrounds.MENU_ITEMS:
        rect(shot, l, t, r, b, (255, 60, 60))
    l, t, r, b = backgrounds.MENU_ITEMS[2][1]
    box(s, l, t, r, b, (0x27, 0xD2, 0xFF), 100, (0x03, 0x20, 0x71))
    return shot, s


def title_mock():
    s = load(198)
    place(s, 217, 118, 125, 5)
    draw_text(s, 117, 120, 180, "LOADING...", 2, 1, 1)
    draw_text(s, 117, 5, 316, "v1.0", 1, 0, 2)
    logo = np.zeros((320, 240, 3))
    over(logo, *picture(119), 120 - 38, 160 - 45)
    return s, logo


def front_mock(kind):
    s = load(168)
    if kind != "name":
        over(s, *picture(218), 5, 84 if kind != "help" else 69)
        over(s, *picture(219), 180, 84 if kind != "help" else 69)
    if kind == "scores":
        box(s, 5, 109, 214, 274, (0x76, 0x76, 0x76), 128, (0xFA, 0xFA, 0xFA))
        for i, (name, score, date) in enumerate((("Alexandra", "999999", "12/31/2026"),
                                                 ("Mirabel", "12480", "6/14/2004"), ("", "80", "1/1/2027"))):
            y = 115 + 18 * i
            rect(s, 10, y + 2, 210, y + 18, (0xFA, 0xFA, 0xF0))
            for x in (17, 86, 130):
                s[y + 3:y + 16, 10 + x] = np.array((0xFA, 0xFA, 0xC8)) / 255
            for x, t in ((4, str(i + 1)), (20, name), (90, score), (134, date)):
                draw_text(s, 175, 10 + x, y + 11, t, 2, 0, 1)
        place(s, 174, 224, 124)
        box(s, 221, 116, 226, 268, (0xFA, 0xFA, 0xFA), 255)
        place(s, 174, 224, 124)
    elif kind == "options":
        box(s, 5, 109, 235, 274, (0x76, 0x76, 0x76), 128, (0xFA, 0xFA, 0xFA))
        for y, t in ((118, "Sound (On\\Off) :"), (140, "Sound Volume :"), (169, "Music (On\\Off) :"),
                     (191, "Music Volume :")):
            draw_text(s, 175, 10, y, t, 2)
        box(s, 100, 144, 200, 149, (0xFA, 0xFA, 0xFA), 255)
        box(s, 100, 195, 200, 200, (0xFA, 0xFA, 0xFA), 255)
        place(s, 174, 110, 125, 1)
        place(s, 174, 110, 176, 0)
        place(s, 174, 150, 146)
        place(s, 174, 130, 198)
    elif kind == "help":
        box(s, 10, 90, 210, 270, (0x76, 0x76, 0x76), 128, (0xFA, 0xFA, 0xFA))
        rows = texts.help_rows()
        for i, row in enumerate(rows[:12]):
            y = 95 + 13 * i
            if y + 13 <= 95 + 165:
                draw_text(s, 175, 15, y, row, 2)
        rect(s, 15, 95, 205, 260, (255, 60, 60))
        box(s, 221, 90, 226, 270, (0xFA, 0xFA, 0xFA), 255)
        place(s, 174, 224, 98)
    elif kind == "name":
        box(s, 5, 60, 235, 270, (0x76, 0x76, 0x76), 128, (0xFA, 0xFA, 0xFA))
        box(s, 10, 120, 230, 235, (0xAE, 0x26, 0x30), 255, (0xFA, 0xFA, 0xFA))
        draw_text(s, 175, 11, 66, "Your score :  ", 2)
        draw_text(s, 175, 100, 66, "12480", 2)
        draw_text(s, 175, 11, 78, "Enter your name :", 2)
        box(s, 10, 92, 90, 108, (0, 0, 0), 255, (0xFA, 0xFA, 0xFA))
        draw_text(s, 175, 14, 100, "Mirabel", 2, 0, 1)
        x0, y0 = 13, 140
        rows = ["\\1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"]
        specials = [None, ("Caps", 33), ("Shift", 40), ("Space", 50)]
        for r, keys in enumerate(rows):
            top = y0 + 15 * r
            w = 0
            if specials[r]:
                name, w = specials[r]
                box(s, x0, top, x0 + w, top + 14, (128, 128, 128), 255, (0, 0, 0))
                draw_text(s, 122, x0 + 3, top + 7, name, 1, 0, 1)
                w += 1
            for k, ch in enumerate(keys):
                left = x0 + w + 15 * k
                box(s, left, top, left + 14, top + 14, (128, 128, 128), 255, (0, 0, 0))
                draw_text(s, 122, left + 7, top + 7, ch, 1, 1, 1)
        box(s, x0 + 195, y0, x0 + 214, y0 + 14, (128, 128, 128), 255, (0, 0, 0))
        draw_text(s, 122, x0 + 198, y0 + 7, "BS", 1, 0, 1)
        box(s, 160, 240, 230, 256, (0x00, 0x64, 0x00), 255, (0xFA, 0xFA, 0xFA))
        draw_text(s, 175, 195, 248, "OK", 2, 1, 1)
        box(s, 10, 240, 50, 256, (0, 0, 0x80), 255, (0xFA, 0xFA, 0xFA))
        draw_text(s, 175, 30, 248, "Cancel", 0, 1, 1)
    zones = {"help": ((0, 63, 50, 85), (180, 63, 240, 85)), "name": ()}
    for l, t, r, b in zones.get(kind, ((0, 78, 60, 100), (180, 78, 240, 100))):
        rect(s, l, t, r, b, (255, 60, 60))
    return s


def main(scale=None):
    global LABEL_FONT
    if scale is None:
        scale = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    LABEL_FONT = StripFont(os.path.join(common.RES, PATHS[175]))
    width = 1000
    sheet = Sheet(width)
    sheet.add(label("Screens put together from the pictures (tap rectangles outlined in red)", width - 16))
    g_shot, g_over = game_mock()
    m_shot, m_flash = menu_mock()
    t_shot, logo = title_mock()
    row = [logo, t_shot, m_shot, m_flash]
    sheet.add(np.concatenate([np.pad(x, ((0, 0), (0, 8), (0, 0))) for x in row], axis=1))
    row = [g_shot, g_over, front_mock("scores"), front_mock("options")]
    sheet.add(np.concatenate([np.pad(x, ((0, 0), (0, 8), (0, 0))) for x in row], axis=1))
    row = [front_mock("help"), front_mock("name")]
    sheet.add(np.concatenate([np.pad(x, ((0, 0), (0, 8), (0, 0))) for x in row], axis=1))
    sheet.add(label("Backgrounds as stored: 198 title, 169 menu, 168 front-end screens, 104 game", width - 16))
    sheet.add(np.concatenate([np.pad(load(r), ((0, 0), (0, 8), (0, 0))) for r in (198, 169, 168, 104)], axis=1))
    groups = [("Planets 145-149, seeds 154-158, bricks 188-192, rocket 178, icons 223 224 5 124-127",
               [145, 146, 147, 148, 149, 154, 155, 156, 157, 158, 188, 189, 190, 191, 192, 178, 223, 224,
                5, 124, 125, 126, 127]),
              ("Selection rings 159-163, 11 frames each", [159, 160, 161, 162, 163]),
              ("Rocket 144, knob 174, captions 218 219", [144, 174, 218, 219]),
              ("Burst 167 and trails 193, 216", [167, 193, 216]),
              ("Waiting ring 217, logo 119", [217, 119]),
              ("Field frame 165, grid 164, score panel 170, mission panel 171, bonus 222", [165, 164, 170, 171, 222])]
    for title, ids in groups:
        sheet.add(label(title, width - 16))
        items = []
        for rid in ids:
            items += frames_of(rid)
        sheet.add(row_of(items, width - 16))
    sheet.add(label("Fonts (letter spacing as the screens use them)", width - 16))
    for rid in FONT_IDS:
        sheet.add(font_block(rid, width - 16))
    out = sheet.render()
    img = Image.fromarray(common.to8(out), "RGB")
    img = img.resize((img.width * scale, img.height * scale), Image.NEAREST)
    path = os.path.join(common.ROOT, "docs", "contact-sheet.png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
    print(path, img.size)


if __name__ == "__main__":
    main()
