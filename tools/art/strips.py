"""Reads the font strips back as the game does, to measure and draw text in previews."""
import numpy as np
from PIL import Image

import fonts

SEPARATOR = (255, 0, 255)
ORDER = [chr(c) for c in range(33, 127)] + [" "] + fonts.EXTRA_CHARS


class StripFont:
    def __init__(self, path):
        self.rgb = np.array(Image.open(path).convert("RGB"))
        self.height = self.rgb.shape[0]
        self.key = tuple(self.rgb[4, 0])
        sep = np.all(self.rgb[0] == SEPARATOR, axis=1)
        cells, start = [], 0
        for x in np.where(sep)[0]:
            cells.append((start, x))
            start = x + 1
        assert len(cells) == len(ORDER), (path, len(cells))
        self.cells = dict(zip(ORDER, cells))

    def char_width(self, ch):
        a, b = self.cells.get(ch, self.cells[" "])
        return b - a

    def string_width(self, text, spacing=0):
        if not text:
            return -spacing
        return sum(self.char_width(c) for c in text) + spacing * (len(text) - 1)

    def draw(self, canvas, x, y, text, spacing=0):
        """Draws onto an RGB uint8 array; the key colour stays transparent."""
        for ch in text:
            a, b = self.cells.get(ch, self.cells[" "])
            glyph = self.rgb[:, a:b]
            keep = ~np.all(glyph == self.key, axis=2)
            h, w = glyph.shape[:2]
            y0, x0 = max(y, 0), max(x, 0)
            y1, x1 = min(y + h, canvas.shape[0]), min(x + w, canvas.shape[1])
            if y1 > y0 and x1 > x0:
                g = glyph[y0 - y:y1 - y, x0 - x:x1 - x]
                k = keep[y0 - y:y1 - y, x0 - x:x1 - x]
                canvas[y0:y1, x0:x1][k] = g[k]
            x += b - a + spacing
        return x
