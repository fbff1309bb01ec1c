"""Planets, seeds, selection rings, bricks, rockets, bursts, trails, knob, captions, icons.

Light comes from the upper left everywhere.  Each game colour carries its own surface
mark, repeated on its seed, its selection ring and its brick, so that the five colours
tell apart without their hue:
  0 green: bands    1 red: craters    2 blue: spots    3 orange: a swirl    4 purple: rings
"""
import math

import numpy as np

import common
from common import c01, mix, ramp

PLANET_IDS = {1: 145, 2: 146, 3: 147, 4: 148, 0: 149}
SEED_IDS = {4: 154, 1: 155, 2: 156, 3: 157, 0: 158}
RING_IDS = {4: 159, 1: 160, 2: 161, 3: 162, 0: 163}
BRICK_IDS = {0: 188, 1: 189, 2: 190, 3: 191, 4: 192}

# Crater centres on the disc (u, v, radius), and spot centres, in disc units.
CRATERS = [(-0.30, -0.25, 0.26), (0.35, 0.15, 0.20), (-0.15, 0.45, 0.16), (0.22, -0.55, 0.13)]
SPOTS = [(-0.40, -0.10, 0.17), (0.10, -0.45, 0.14), (0.42, 0.22, 0.16), (-0.05, 0.30, 0.13),
         (-0.50, 0.45, 0.10), (0.55, -0.20, 0.09)]


def planet(colour, size, small=False):
    """One planet (or seed) of a colour: (rgb, alpha) of size x size."""
    ss = 4
    c = size / 2.0
    body_r = size / 2.0 - 0.3
    if colour == 4:
        body_r = size * 0.36
    ys, xs = np.mgrid[0:size, 0:size].astype(np.float64)
    u, v, nz, lam, inside = common.sphere(size, size, c, c, body_r)
    t = 0.12 + 0.88 * lam
    # the surface mark of the colour
    mark = np.zeros_like(t)
    lit = np.zeros_like(t)
    if colour == 0:       # bands of latitude, dark and light in turn
        lat = np.arcsin(np.clip(v, -1, 1)) / (math.pi / 2)
        wave = 0.08 * np.sin(u * 3.0)
        k = 1.5 if small else 2.5
        ph = np.sin((lat + wave) * k * math.pi)
        band_dark = ph > 0.4
        band_light = ph < -0.6
    elif colour == 1:     # craters: a dark floor, a lit lower-right rim
        craters = [(-0.15, -0.1, 0.42), (0.45, 0.4, 0.22)] if small else CRATERS
        for (cu, cv, cr) in craters:
            d = np.sqrt((u - cu) ** 2 + (v - cv) ** 2) / cr
            mark = np.maximum(mark, (d < 0.78).astype(float))
            rim = (d >= 0.78) & (d < 1.3) & ((u - cu) + (v - cv) > 0)
            lit = np.maximum(lit, rim.astype(float))
    elif colour == 2:     # bright spots, like ice floes
        spots = [(-0.3, 0.05, 0.26), (0.3, -0.38, 0.2), (0.32, 0.4, 0.2)] if small else SPOTS
        for (cu, cv, cr) in spots:
            d = np.sqrt((u - cu) ** 2 + (v - cv) ** 2) / cr
            lit = np.maximum(lit, (d < 1.0).astype(float) * 1.6)
    elif colour == 3:     # a swirl: one spiral arm around a storm eye
        r = np.sqrt(u * u + v * v)
        ang = np.arctan2(v, u)
        arm = np.sin(ang + r * (5.0 if small else 7.5))
        mark = ((arm > 0.3) & (r > 0.15)).astype(float)
        lit = (r < 0.2).astype(float)
    tone = common.posterise(t, 6)
    if colour == 0:
        tone = np.where(band_dark, 0.1 + 0.3 * tone, tone)
        tone = np.where(band_light, 0.72 + 0.28 * tone, tone)
    tone = np.where(mark > 0, tone * 0.45, tone)
    tone = np.where(lit > 0, np.minimum(tone + 0.3 * lit, 1.0), tone)
    rgb = ramp(colour, tone)
    # rim light on the shadow side and a crisp highlight
    rim = inside & (nz < 0.35) & (u + v > 0.6)
    rgb[rim] = mix(rgb[rim], c01(common.COLOURS[colour]["base"]), 0.5)
    hx, hy = c - body_r * 0.42, c - body_r * 0.46
    hl = ((xs + 0.5 - hx) ** 2 + (ys + 0.5 - hy) ** 2) <= (body_r * (0.14 if not small else 0.18)) ** 2
    rgb[hl & inside] = mix(rgb[hl & inside], np.ones(3), 0.75)
    alpha = common.disc_coverage(size, size, c, c, body_r, ss)
    if colour == 4:
        rgb, alpha = add_rings(rgb, alpha, size, c, body_r, small)
    return rgb, alpha


def ellipse_band(size_w, size_h, cx, cy, a, b, tilt, inner, outer, ss=4):
    """Coverage of an elliptic band (between inner and outer scale) and the back-half flag."""
    ys, xs = np.mgrid[0:size_h * ss, 0:size_w * ss].astype(np.float64)
    xs = (xs + 0.5) / ss - cx
    ys = (ys + 0.5) / ss - cy
    ct, st = math.cos(tilt), math.sin(tilt)
    xr = xs * ct + ys * st
    yr = -xs * st + ys * ct
    d = np.sqrt((xr / a) ** 2 + (yr / b) ** 2)
    band = ((d >= inner) & (d <= outer)).astype(float)
    back = (yr < 0).astype(float)
    cov = band.reshape(size_h, ss, size_w, ss).mean(axis=(1, 3))
    backf = (band * back).reshape(size_h, ss, size_w, ss).mean(axis=(1, 3))
    return cov, backf


def add_rings(rgb, alpha, size, c, body_r, small):
    tilt = -0.38
    a, b = size * 0.49, size * 0.17
    cov, back = ellipse_band(size, size, c, c, a, b, tilt, 0.74, 1.0)
    gap, _ = ellipse_band(size, size, c, c, a, b, tilt, 0.84, 0.88)
    if small:
        gap = gap * 0
    ring_col = mix(c01(common.COLOURS[4]["light"]), np.ones(3), 0.25)
    ring_dark = c01(common.COLOURS[4]["base"]) * 0.8
    ys, xs = np.mgrid[0:size, 0:size].astype(np.float64)
    shade = np.clip(0.55 + 0.45 * ((c - xs) / size + 0.5), 0, 1)[..., None]
    col = ring_col * shade
    col = np.where((gap > 0.4)[..., None], ring_dark, col)
    front = np.clip(cov - back, 0, 1)
    # behind the body: only where the body does not cover
    behind = back * (1 - alpha)
    out_rgb = rgb.copy()
    w_front = front
    out_rgb = mix(out_rgb, col, np.clip(w_front * 1.5, 0, 1))
    out_rgb = np.where(((behind > 0.3) & (alpha < 0.5))[..., None], col * 0.8, out_rgb)
    out_a = np.clip(alpha + front + behind, 0, 1)
    return out_rgb, out_a


def selection_ring(colour, frame, frames=11, w=41, h=14):
    """A marked orbit turning around the selected planet; 3 marks, a third of a turn per pass."""
    cx, cy = w / 2.0, h / 2.0
    a, b = 19.0, 5.6
    outer, back = ellipse_band(w, h, cx, cy, a + 0.5, b + 0.5, 0.0, 0.0, 1.0)
    inner, _ = ellipse_band(w, h, cx, cy, a - 1.5, b - 1.5, 0.0, 0.0, 1.0)
    track = np.clip(outer - inner, 0, 1)
    back = np.clip(back - inner, 0, 1)
    base = mix(c01(common.COLOURS[colour]["base"]), c01(common.COLOURS[colour]["light"]), 0.45)
    rgb = np.tile(base, (h, w, 1))
    front = np.clip(track - back, 0, 1)
    alpha = np.clip(front * 0.95 + back * 0.45, 0, 1)
    # the front arc catches the light: a brighter lower edge
    rgb = np.where((front > 0.5)[..., None], mix(base, np.ones(3), 0.25), rgb)
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    for k in range(3):
        ang = 2 * math.pi * (k / 3.0 + frame / (3.0 * frames))
        mx, my = cx + a * math.cos(ang), cy + b * math.sin(ang)
        front = math.sin(ang) > -0.15
        strength = 1.0 if front else 0.5
        dx, dy = xs - mx, ys - my
        if colour == 0:      # a dash along the orbit
            tx, ty = -math.sin(ang) * a, math.cos(ang) * b
            n = math.hypot(tx, ty)
            along = (dx * tx + dy * ty) / n
            across = (-dx * ty + dy * tx) / n
            m = (np.abs(along) <= 2.6) & (np.abs(across) <= 0.8)
        elif colour == 1:    # a small hollow circle
            d = np.sqrt(dx * dx + dy * dy)
            m = (d >= 1.0) & (d <= 2.2)
        elif colour == 2:    # a round spot
            m = (dx * dx + dy * dy) <= 2.4
        elif colour == 3:    # a hooked swirl
            d = np.sqrt(dx * dx + dy * dy)
            th = np.arctan2(dy, dx)
            m = ((d <= 2.4) & (d >= 0.9) & (np.sin(th + ang) > -0.2)) | (d < 0.7)
        else:                # two dots, like a ring's edges
            ox, oy = 1.6, 0.0
            m = (((dx - ox) ** 2 + (dy - oy) ** 2) <= 1.0) | (((dx + ox) ** 2 + (dy + oy) ** 2) <= 1.0)
        glow = (dx * dx + dy * dy) <= 9.0
        alpha = np.where(glow & ~m, np.maximum(alpha, 0.25 * strength), alpha)
        alpha = np.where(m, np.maximum(alpha, strength), alpha)
        rgb = np.where(m[..., None], mix(base, np.ones(3), 0.55 if front else 0.1), rgb)
    return rgb, alpha


def brick(colour, w=21, h=5):
    rgb = np.zeros((h, w, 3))
    for y in range(h):
        rgb[y, :] = ramp(colour, [0.95, 0.72, 0.6, 0.45, 0.25][y])
    rgb[:, 0] = ramp(colour, 0.5)
    rgb[:, -1] = ramp(colour, 0.2)
    light = ramp(colour, 1.0)
    dark = ramp(colour, 0.12)
    xs = np.arange(w)
    if colour == 0:            # a dark band
        rgb[2, 2:-2] = dark
    elif colour == 1:          # craters
        for x in (5, 10, 15):
            rgb[2, x] = dark
            rgb[3, x + 1] = light
    elif colour == 2:          # spots
        for x, y in ((4, 2), (8, 1), (12, 2), (16, 1)):
            rgb[y, x] = light
    elif colour == 3:          # swirl strokes
        for x0 in (3, 8, 13):
            for y in (1, 2, 3):
                rgb[y, x0 + (3 - y)] = dark
    else:                      # a ring
        rgb[1, 8:13] = light
        rgb[3, 8:13] = light
        rgb[2, 7] = light
        rgb[2, 13] = light
    alpha = np.ones((h, w))
    for (x, y) in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        alpha[y, x] = 0.35
    return rgb, alpha


def rocket(frame, w=19, h=34, flame=True):
    """A silver rocket pointing up, gold nose, blue porthole; the flame flickers."""
    rgb = np.zeros((h, w, 3))
    alpha = np.zeros((h, w))
    cx = w / 2.0
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    # body profile: nose from y 1 to 10, body to 24
    half = np.where(ys < 11, 4.6 * np.sqrt(np.clip((ys - 1) / 10.0, 0, 1)), 4.6)
    half = np.where(ys > 24, 0, half)
    body = np.abs(xs - cx) <= half
    shade = np.clip(0.5 + 0.5 * (cx - xs) / 4.6, 0, 1)      # lit from the left
    tone = common.posterise(0.25 + 0.75 * shade, 5)
    steel = mix(c01((0x50, 0x5C, 0x78)), c01((0xF4, 0xF8, 0xFF)), tone)
    gold = mix(c01((0x7A, 0x40, 0x08)), c01((0xFF, 0xE0, 0x70)), tone)
    rgb = np.where(body[..., None], steel, rgb)
    nose = body & (ys < 9)
    rgb = np.where(nose[..., None], gold, rgb)
    band = body & (ys >= 19) & (ys < 21)
    rgb = np.where(band[..., None], gold, rgb)
    alpha = np.where(body, 1.0, alpha)
    # porthole
    pd = (xs - cx) ** 2 + (ys - 14) ** 2
    port = pd <= 5.0
    rgb[port] = c01((0x20, 0x30, 0x60))
    rgb[pd <= 2.6] = c01((0x50, 0xB8, 0xFF))
    rgb[(np.abs(xs - (cx - 0.8)) < 0.6) & (np.abs(ys - 13.2) < 0.6)] = 1.0
    # fins
    for side in (-1, 1):
        fin = ((side * (xs - cx) > 4.0) & (side * (xs - cx) < 4.0 + (ys - 16) * 0.55) &
               (ys >= 17) & (ys < 27))
        rgb = np.where(fin[..., None], gold if side < 0 else gold * 0.65, rgb)
        alpha = np.where(fin, 1.0, alpha)
    nozzle = (np.abs(xs - cx) <= 2.6) & (ys >= 24) & (ys < 26.5)
    rgb = np.where(nozzle[..., None], c01((0x38, 0x3C, 0x4C)), rgb)
    alpha = np.where(nozzle, 1.0, alpha)
    if flame:
        length = [6.5, 8.0, 7.0, 8.6][frame % 4]
        wob = [0.0, 0.4, -0.4, 0.2][frame % 4]
        fy = (ys - 26.5) / length
        fh = 2.6 * np.clip(1 - fy, 0, 1) ** 0.7
        fl = (fy >= 0) & (fy <= 1) & (np.abs(xs - cx - wob * fy) <= fh)
        core = fl & (np.abs(xs - cx - wob * fy) <= fh * 0.45) & (fy < 0.6)
        rgb = np.where(fl[..., None], c01((0xFF, 0x8A, 0x1C)), rgb)
        rgb = np.where(core[..., None], c01((0xFF, 0xF4, 0xB0)), rgb)
        alpha = np.where(fl, np.maximum(alpha, np.where(core, 1.0, 0.85 - 0.5 * fy)), alpha)
    return rgb, alpha


def burst(frame, frames, w=50, h=47, seed=7, sparks=16):
    """An explosion: a white-hot fireball with a ragged edge, a shock ring, sparks flying
    out, then the fire cooling to red and a thin smoke that fades."""
    r = common.rng(seed)
    angles = r.uniform(0, 2 * math.pi, sparks)
    speeds = r.uniform(0.55, 1.0, sparks)
    phases = r.uniform(0, 2 * math.pi, 4)
    t = frame / (frames - 1)
    cx, cy = w / 2.0, h / 2.0
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    dx, dy = xs - cx, ys - cy
    d = np.sqrt(dx * dx + dy * dy)
    th = np.arctan2(dy, dx)
    ragged = 1 + 0.16 * np.sin(5 * th + phases[0] + t * 3) + 0.10 * np.sin(9 * th + phases[1])
    fire_r = (5 + 13 * t ** 0.55) * ragged
    heat = np.clip(1 - d / fire_r, 0, 1) * 1.25 * (1 - t) ** 0.7 + (0.35 if t < 0.2 else 0) * (d < fire_r)
    ramp_cols = [c01((0x5A, 0x1C, 0x14)), c01((0xC8, 0x2C, 0x10)), c01((0xFF, 0x84, 0x14)),
                 c01((0xFF, 0xE0, 0x50)), c01((0xFF, 0xFF, 0xF0))]
    level = np.clip(np.floor(heat * 5), 0, 4).astype(int)
    rgb = np.stack(ramp_cols)[level]
    inside = d < fire_r
    alpha = np.where(inside, np.clip(1.25 - 1.1 * t, 0, 1), 0.0)
    # smoke where the fire has cooled
    smoke = inside & (heat < 0.2) & (t > 0.45)
    rgb[smoke] = c01((0x50, 0x44, 0x4C))
    alpha = np.where(smoke, 0.55 * (1 - t) + 0.1, alpha)
    # the shock ring of the first frames
    if t < 0.5:
        ring_r = 8 + 34 * t
        ring = np.abs(d - ring_r) <= 0.9
        alpha = np.where(ring & ~inside, 0.8 * (1 - 2 * t), alpha)
        rgb[ring & ~inside] = c01((0xFF, 0xF0, 0xC0))
    for a, sp in zip(angles, speeds):
        dist = 4 + 21 * sp * t ** 0.6
        px, py = cx + dist * math.cos(a), cy + dist * math.sin(a)
        tail = 2.5 * (1 - t) + 0.5
        qx, qy = px - tail * math.cos(a), py - tail * math.sin(a)
        ex, ey = xs - qx, ys - qy
        lx, ly = px - qx, py - qy
        u = np.clip((ex * lx + ey * ly) / (lx * lx + ly * ly), 0, 1)
        m = np.hypot(ex - u * lx, ey - u * ly) <= 0.75
        alpha = np.where(m, np.maximum(alpha, 1.0 - 0.8 * t), alpha)
        rgb[m] = mix(c01((0xFF, 0xFF, 0xD0)), c01((0xFF, 0x90, 0x20)), min(1.0, t * 1.5))
    alpha = np.round(alpha * 8) / 8
    return rgb, alpha


def trail(frame, frames, colour_hi, colour_lo, w=50, h=47):
    """The ghost a travelling object leaves: a bright puff shrinking into a few sparkles."""
    t = frame / frames          # the last frame still shows the faint sparkles
    cx, cy = w / 2.0, h / 2.0
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    d = np.sqrt((xs - cx) ** 2 + (ys - cy) ** 2)
    rad = 11.5 * (1 - t) + 1.0
    alpha = np.where(d <= rad, np.clip(0.75 * (1 - t) * (1.1 - d / (rad + 1)), 0, 1), 0.0)
    rgb = mix(c01(colour_lo), c01(colour_hi), np.clip(1 - d / (rad + 0.01), 0, 1))
    edge = np.abs(d - rad) <= 0.8
    alpha = np.where(edge, np.maximum(alpha, 0.7 * (1 - t)), alpha)
    for k in range(6):
        a = 2 * math.pi * k / 6 + t * 1.5
        dist = 6 + 12 * t
        px, py = cx + dist * math.cos(a), cy + dist * math.sin(a)
        m = (np.abs(xs - px) <= 0.6) & (np.abs(ys - py) <= 1.6) | \
            (np.abs(xs - px) <= 1.6) & (np.abs(ys - py) <= 0.6)
        alpha = np.where(m, np.maximum(alpha, 1.0 - t), alpha)
        rgb = np.where(m[..., None], np.ones(3), rgb)
    alpha = np.round(alpha * 8) / 8
    return rgb, alpha


def knob(ticked, s=24):
    c = s / 2.0
    u, v, nz, lam, inside = common.sphere(s, s, c, c, 10.6)
    tone = common.posterise(0.18 + 0.82 * lam, 6)
    rgb = mix(c01((0x1C, 0x2C, 0x5C)), c01((0xE8, 0xF4, 0xFF)), tone)
    d = np.sqrt(u * u + v * v)
    groove = (d > 0.62) & (d < 0.74)
    rgb[groove] = mix(rgb[groove], c01((0x10, 0x18, 0x38)), 0.6)
    ys, xs = np.mgrid[0:s, 0:s].astype(np.float64) + 0.5
    hl = (xs - 8.2) ** 2 + (ys - 7.6) ** 2 <= 3.2
    rgb[hl] = mix(rgb[hl], np.ones(3), 0.8)
    alpha = common.disc_coverage(s, s, c, c, 10.6)
    if ticked:
        # a green tick, thick and crisp, with a dark edge
        pts = [(7.0, 12.5), (10.5, 16.0), (17.5, 7.5)]
        dist = np.full((s, s), 99.0)
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            px, py = xs - x0, ys - y0
            dx, dy = x1 - x0, y1 - y0
            tt = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0, 1)
            dist = np.minimum(dist, np.hypot(px - tt * dx, py - tt * dy))
        rgb[dist <= 2.6] = c01((0x06, 0x30, 0x10))
        rgb[dist <= 1.6] = c01((0x50, 0xF0, 0x60))
        rgb[(dist <= 0.7) & (ys < 13)] = c01((0xC8, 0xFF, 0xB0))
    return rgb, alpha


def pill(w, h, fill_top, fill_bottom, rim):
    """A rounded button plate with a bevel."""
    ys, xs = np.mgrid[0:h * 4, 0:w * 4].astype(np.float64)
    xs = (xs + 0.5) / 4
    ys = (ys + 0.5) / 4
    r = h / 2.0 - 0.2
    cx = np.clip(xs, r, w - r)
    d = np.sqrt((xs - cx) ** 2 + (ys - h / 2.0) ** 2)
    alpha = (d <= r).astype(float).reshape(h, 4, w, 4).mean(axis=(1, 3))
    dd = d.reshape(h, 4, w, 4).mean(axis=(1, 3))
    t = np.linspace(0, 1, h)[:, None]
    rgb = mix(c01(fill_top), c01(fill_bottom), np.broadcast_to(t, (h, w)))
    edge = dd > r - 1.3
    rgb[edge] = c01(rim)
    rgb[0:2][edge[0:2]] = mix(c01(rim), np.ones(3), 0.5)[None]
    return rgb, alpha


def ink_text(rgb, ink, x0, y0, colour, shadow=None):
    h, w = ink.shape
    if shadow is not None:
        sub = rgb[y0 + 1:y0 + 1 + h, x0 + 1:x0 + 1 + w]
        sub[ink[:sub.shape[0], :sub.shape[1]]] = c01(shadow)
    sub = rgb[y0:y0 + h, x0:x0 + w]
    sub[ink] = c01(colour)


def misc_word(word, font="7x13B", gap=1):
    import fonts
    glyphs, ascent, height = fonts.load_misc(font)
    if any(ch not in glyphs and ch != " " for ch in word):
        glyphs = fonts.misc_every(font)
    parts = []
    for ch in word:
        g = glyphs[ch] if ch != " " else np.zeros((height, 3), dtype=bool)
        parts += [g, np.zeros((height, gap), dtype=bool)]
    ink = np.concatenate(parts[:-1], axis=1)
    rows = np.where(ink.any(axis=1))[0]
    return ink[rows[0]:rows[-1] + 1]


def caption(word):
    rgb, alpha = pill(50, 14, (0x3A, 0x7C, 0xE8), (0x0C, 0x22, 0x6C), (0x9C, 0xE0, 0xFF))
    ink = misc_word(word)
    x0 = (50 - ink.shape[1]) // 2
    y0 = (14 - ink.shape[0]) // 2
    ink_text(rgb, ink, x0, y0, (0xFF, 0xFF, 0xFF), shadow=(0x04, 0x10, 0x3C))
    return rgb, alpha


def indicator(kind):
    """11 x 11 lamps drawn opaque into the button slots of the game background."""
    rgb = np.tile(c01(SLOT_DARK), (11, 11, 1))
    rgb[0, :] = c01(SLOT_EDGE_DARK)
    rgb[:, 0] = c01(SLOT_EDGE_DARK)
    rgb[-1, :] = c01(SLOT_EDGE_LIGHT)
    rgb[:, -1] = c01(SLOT_EDGE_LIGHT)
    lamp = c01((0xFF, 0xC8, 0x30)) if kind == "pause" else c01((0xFF, 0x50, 0x48))
    glow = lamp * 0.45 + c01(SLOT_DARK) * 0.55
    if kind == "pause":      # an arrow pointing right: play on
        rows = ["..#......", "..##.....", "..###....", "..####...", "..#####..",
                "..####...", "..###....", "..##.....", "..#......"]
    else:                    # an arrow pointing down: sound turned down
        rows = [".........", ".#######.", ".#######.", "..#####..", "..#####..",
                "...###...", "...###...", "....#....", "........."]
    ink = np.array([[ch == "#" for ch in r] for r in rows])
    halo = ink.copy()
    for dy, dx in ((0, 1), (1, 0), (0, -1), (-1, 0)):
        halo |= np.roll(np.roll(ink, dy, 0), dx, 1)
    sub = rgb[1:10, 1:10]
    sub[halo & ~ink] = glow
    sub[ink] = lamp
    return rgb, np.ones((11, 11))


SLOT_DARK = (0x0A, 0x10, 0x24)
SLOT_EDGE_DARK = (0x04, 0x06, 0x10)
SLOT_EDGE_LIGHT = (0x3C, 0x4C, 0x78)


def make():
    for colour in range(5):
        name = common.COLOURS[colour]["name"]
        rgb, a = planet(colour, 25)
        common.save_masked(f"gfx/{PLANET_IDS[colour]}_planet_{name}.gif", rgb, a)
        rgb, a = planet(colour, 14, small=True)
        common.save_masked(f"gfx/{SEED_IDS[colour]}_seed_{name}.gif", rgb, a)
        rgb, a = common.strip([selection_ring(colour, f) for f in range(11)])
        common.save_masked(f"gfx/{RING_IDS[colour]}_ring_{name}.gif", rgb, a)
        rgb, a = brick(colour)
        common.save_masked(f"gfx/{BRICK_IDS[colour]}_brick_{name}.gif", rgb, a)
    rgb, a = common.strip([rocket(f) for f in range(4)])
    common.save_masked("gfx/144_rocket_frames.gif", rgb, a)
    rgb, a = rocket(0)
    common.save_masked("gfx/178_rocket.gif", rgb, a)
    rgb, a = common.strip([burst(f, 12) for f in range(12)])
    common.save_masked("gfx/167_burst.gif", rgb, a)
    rgb, a = common.strip([trail(f, 10, (0xC8, 0xF0, 0xFF), (0x20, 0x60, 0xE0)) for f in range(10)])
    common.save_masked("gfx/193_trail_blue.gif", rgb, a)
    rgb, a = common.strip([trail(f, 10, (0xFF, 0xD8, 0xC0), (0xD0, 0x20, 0x20)) for f in range(10)])
    common.save_masked("gfx/216_trail_red.gif", rgb, a)
    rgb, a = common.strip([knob(False), knob(True)])
    common.save_masked("gfx/174_knob.gif", rgb, a)
    for rid, word, fname in ((218, "MENU", "218_caption_menu"), (219, "PLAY", "219_caption_play")):
        rgb, a = caption(word)
        common.save_masked(f"gfx/{fname}.gif", rgb, a)
    for rid, kind in ((223, "pause"), (224, "mute")):
        rgb, a = indicator(kind)
        common.save_gif(f"gfx/{rid}_arrow_{kind}.gif", common.to8(rgb))
