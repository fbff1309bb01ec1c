"""Drives the real game window under an X server with real pointer events.

What the window shows is read from screenshots of the window (ImageMagick's
import), brought back to the game's 240 x 320 picture through the window's
integer scale and letterbox offset, and recognised by pixels only one screen
has: the background pictures of the art folder and the fixed layout of each
screen.
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import time
from collections import deque

from PIL import Image

W, H = 240, 320
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GFX = os.path.join(ROOT, "resources", "gfx")

# Screen points of the things the player taps (logical pixels).
MENU_ITEMS = {"play": (120, 81), "halloffame": (120, 100), "help": (120, 119),
              "options": (120, 138), "tournament": (120, 157), "exit": (120, 195)}
BACK_TO_MENU = {"options": (30, 89), "highscores": (30, 89), "help": (25, 74)}
GAME_EXIT, GAME_PAUSE, GAME_MUTE = (25, 276), (25, 290), (25, 306)
OPTIONS_SOUND_BOX, OPTIONS_MUSIC_BOX = (110, 125), (110, 176)
HELP_THUMB = (224, 98)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_delete_window(display_name, window):
    """Sends the window a WM_DELETE_WINDOW message, as a window manager does."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError(f"cannot open display {display_name}")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)


class PixelProbe:
    """Reads pixels of a window straight from the X server, one small
    GetImage each: cheap enough to look at every frame the game shows, where a
    screenshot by import takes several frames."""

    ALL_PLANES = 0xFFFFFFFF
    Z_PIXMAP = 2

    def __init__(self, display_name, window, scale=None, ox=0, oy=0):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display_name}")
        self.window = int(window)
        if scale is None:
            scale, ox, oy = self.geometry()
        self.scale, self.ox, self.oy = scale, ox, oy

    def geometry(self):
        """The window's scale and letterbox offset, as Game.geometry finds them."""
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self.x11.XGetGeometry(self.display, self.window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                              ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
        scale = max(1, min(w.value // W, h.value // H))
        return scale, (w.value - W * scale) // 2, (h.value - H * scale) // 2

    def px(self, x, y):
        """The colour (r, g, b) of logical pixel (x, y); None while the window cannot be read."""
        s = self.scale
        image = self.x11.XGetImage(self.display, self.window, self.ox + x * s + s // 2, self.oy + y * s + s // 2,
                                   1, 1, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            return None
        value = self.x11.XGetPixel(image, 0, 0)
        self.x11.XDestroyImage(image)
        return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF

    def matches_picture(self, picture, points):
        """The share of the points where the window shows the picture's pixel."""
        got = [self.px(x, y) for x, y in points]
        if any(p is None for p in got):
            return 0.0
        return sum(1 for (x, y), p in zip(points, got) if distance(p, picture.getpixel((x, y))) < 60) / len(points)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def cell_centre(c, r):
    return 25 + 26 * c, 53 + 26 * r


class Art:
    """Reference pictures read from the art folder."""

    def __init__(self):
        self.backgrounds = {}
        for name, file in (("menu", "169_menu_background.jpg"), ("panel", "168_panel_background.jpg"),
                           ("game", "104_game_background.jpg"), ("title", "198_title_background.jpg")):
            self.backgrounds[name] = Image.open(os.path.join(GFX, file)).convert("RGB")
        # Planets of the five colours, each laid over the dark field the way
        # the game draws it (top half picture, bottom half its grey mask).
        self.planets = []
        for file in ("149_planet_green.gif", "145_planet_red.gif", "146_planet_blue.gif",
                     "147_planet_orange.gif", "148_planet_purple.gif"):
            self.planets.append(self._features(self._masked(file, 25)))
        self.seeds = []
        for file in ("158_seed_green.gif", "155_seed_red.gif", "156_seed_blue.gif",
                     "157_seed_orange.gif", "154_seed_purple.gif"):
            self.seeds.append(self._features(self._masked(file, 14)))
        mute = Image.open(os.path.join(GFX, "224_arrow_mute.gif")).convert("RGB")
        self.mute = [mute.getpixel((x, y)) for y in range(11) for x in range(11)]

    @staticmethod
    def _masked(file, size):
        strip = Image.open(os.path.join(GFX, file)).convert("RGB")
        picture = strip.crop((0, 0, size, size))
        mask = strip.crop((0, size, size, 2 * size)).convert("L")
        ground = Image.new("RGB", (size, size), (11, 18, 50))
        return Image.composite(picture, ground, mask), size

    @staticmethod
    def _features(masked):
        picture, size = masked
        half = size // 2
        return cell_features(lambda x, y: picture.getpixel((half + x, half + y))
                             if 0 <= half + x < size and 0 <= half + y < size else (11, 18, 50))


def cell_features(at):
    """Mean colour of the centre and of a ring a planet covers but a seed does not."""
    centre = [at(dx, dy) for dx in (-3, 0, 3) for dy in (-3, 0, 3)]
    ring = [at(dx, dy) for dx, dy in ((-9, 0), (9, 0), (0, -9), (0, 9), (-7, -7), (7, 7), (-7, 7), (7, -7))]
    mean = lambda px: tuple(sum(p[i] for p in px) / len(px) for i in range(3))
    return mean(centre), mean(ring)


def distance(a, b):
    return sum(abs(a[i] - b[i]) for i in range(3))


class Frame:
    """One screenshot of the window, read in logical pixels."""

    def __init__(self, image, scale, ox, oy):
        self.image, self.scale, self.ox, self.oy = image, scale, ox, oy

    def px(self, x, y):
        s = self.scale
        return self.image.getpixel((self.ox + x * s + s // 2, self.oy + y * s + s // 2))

    def logical(self):
        out = Image.new("RGB", (W, H))
        out.putdata([self.px(x, y) for y in range(H) for x in range(W)])
        return out

    def region(self, left, top, right, bottom):
        return [self.px(x, y) for y in range(top, bottom) for x in range(left, right)]

    def matches_picture(self, picture, points):
        good = sum(1 for x, y in points if distance(self.px(x, y), picture.getpixel((x, y))) < 60)
        return good / len(points)

    def near(self, x, y, colour, tolerance=40):
        return distance(self.px(x, y), colour) < tolerance


# Points where the background picture of each screen shows through.
GRID = [(x, y) for x in range(4, 240, 12) for y in range(4, 320, 12)]
GAME_POINTS = [(x, y) for x in range(2, 9) for y in range(40, 260, 6)] + \
              [(x, 262) for x in range(40, 230, 4)] + [(x, 316) for x in range(44, 70, 2)]
WHITE = (250, 250, 250)


def classify(frame, art):
    """The name of the screen the frame shows, or None."""
    corners = [frame.px(x, y) for x, y in ((0, 0), (239, 0), (0, 319), (239, 319), (60, 60), (180, 260))]
    if all(sum(p) < 30 for p in corners):
        return "opening"
    if frame.matches_picture(art.backgrounds["menu"], GRID) > 0.85:
        return "menu"
    if frame.matches_picture(art.backgrounds["title"], [(x, y) for x, y in GRID if y < 100 or y > 200]) > 0.85:
        return "loading"
    if frame.matches_picture(art.backgrounds["game"], GAME_POINTS) > 0.8:
        return "game"
    if frame.matches_picture(art.backgrounds["panel"], [(x, y) for x, y in GRID if y < 60 or y > 280]) > 0.8:
        # The four screens on the panel picture differ in their panel and tracks.
        if frame.near(120, 125, (0xAE, 0x26, 0x30), 60) and frame.near(12, 200, (0xAE, 0x26, 0x30), 60):
            return "nameentry"
        if frame.near(10, 180, WHITE) and frame.near(120, 90, WHITE) and frame.near(223, 200, WHITE):
            return "help"
        if frame.near(5, 200, WHITE) and frame.near(120, 161, (0x00, 0x18, 0x4A), 50):
            return "options"
        if frame.near(5, 200, WHITE) and frame.near(223, 200, WHITE) and not frame.near(223, 112, WHITE):
            return "highscores"
    return None


def read_field(frame, art):
    """8 x 8 cells (column-major): None, ('planet', colour) or ('seed', colour)."""
    field = []
    for c in range(8):
        column = []
        for r in range(8):
            cx, cy = cell_centre(c, r)
            centre, ring = cell_features(lambda x, y: frame.px(cx + x, cy + y))
            best, what = 130, None
            for colour in range(5):
                pc, pr = art.planets[colour]
                d = distance(centre, pc) + distance(ring, pr)
                if d < best:
                    best, what = d, ("planet", colour)
                sc, sr = art.seeds[colour]
                d = distance(centre, sc) + distance(ring, sr) * 0.5
                if d < best and sum(centre) > 150:
                    best, what = d, ("seed", colour)
            column.append(what)
        field.append(column)
    return field


def passable(cell):
    return cell is None or cell[0] == "seed"


def reachable(field, sc, sr):
    seen = {(sc, sr)}
    queue = deque([(sc, sr)])
    while queue:
        c, r = queue.popleft()
        for nc, nr in ((c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)):
            if 0 <= nc < 8 and 0 <= nr < 8 and (nc, nr) not in seen and passable(field[nc][nr]):
                seen.add((nc, nr))
                queue.append((nc, nr))
    seen.discard((sc, sr))
    return seen


def run_after(field, sc, sr, dc, dr):
    colour = field[sc][sr][1]

    def same(c, r):
        if (c, r) == (sc, sr):
            return False
        if (c, r) == (dc, dr):
            return True
        cell = field[c][r]
        return cell is not None and cell[0] == "planet" and cell[1] == colour

    best = 1
    for ddc, ddr in ((1, 0), (0, 1), (1, 1), (1, -1)):
        n = 1
        for sign in (1, -1):
            k = 1
            while 0 <= dc + sign * k * ddc < 8 and 0 <= dr + sign * k * ddr < 8 and \
                    same(dc + sign * k * ddc, dr + sign * k * ddr):
                n += 1
                k += 1
        best = max(best, n)
    return best


def best_move(field, quiet=False):
    """The move that makes the longest run of one colour (quiet: the shortest,
    so that the field fills up soonest); (run, sc, sr, dc, dr)."""
    best = None
    for sc in range(8):
        for sr in range(8):
            cell = field[sc][sr]
            if cell is None or cell[0] != "planet":
                continue
            for dc, dr in reachable(field, sc, sr):
                run = run_after(field, sc, sr, dc, dr)
                # Prefer targets with room to grow: free neighbours in a row.
                room = sum(1 for nc, nr in ((dc + 1, dr), (dc - 1, dr), (dc, dr + 1), (dc, dr - 1))
                           if 0 <= nc < 8 and 0 <= nr < 8 and passable(field[nc][nr]))
                key = (-run if quiet else run, room)
                if best is None or key > best[0]:
                    best = (key, sc, sr, dc, dr)
    return None if best is None else (abs(best[0][0]),) + best[1:]


def planets(field):
    return sum(1 for column in field for cell in column if cell and cell[0] == "planet")


def log(*parts):
    print("[window]", *parts, flush=True)
    sys.stdout.flush()


class Failure(Exception):
    pass


RUNNING = []


class Game:
    """One running copy of the program and its window."""

    def __init__(self, binary, env, shots, name="game", wrapper=None, args=()):
        self.env, self.shots, self.name = env, shots, name
        self.stderr = open(os.path.join(shots, name + ".stderr"), "w+")
        self.stdout = open(os.path.join(shots, name + ".stdout"), "w+")
        # The binary, or a whole command line (a desktop entry's Exec).
        command = ([wrapper] if wrapper else []) + ([binary] if isinstance(binary, str) else list(binary)) + list(args)
        self.started = time.monotonic()
        self.proc = subprocess.Popen(command, env=env, stdout=self.stdout, stderr=self.stderr)
        RUNNING.append(self)
        self.window = None
        self.art = Art()
        self.shot_index = 0
        self.last = None

    # ---- process -----------------------------------------------------------
    def alive(self):
        return self.proc.poll() is None

    def assert_alive(self, step):
        if not self.alive():
            raise Failure(f"{self.name}: the process ended during '{step}' with {self.proc.returncode}:\n"
                          + self.stderr_text())
        log(f"{self.name}: alive after '{step}'")

    def stderr_text(self):
        self.stderr.flush()
        with open(self.stderr.name) as f:
            return f.read()

    def stdout_text(self):
        self.stdout.flush()
        with open(self.stdout.name) as f:
            return f.read()

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            where = self.thread_stacks()
            self.proc.kill()
            self.proc.wait()
            raise Failure(f"{self.name}: did not end within {timeout} s\n{where}\n{self.stderr_text()}")

    def thread_stacks(self):
        """Where every thread of the running game is, for the report of a hang."""
        if not shutil.which("gdb"):
            return "(no gdb to show where the threads are)"
        try:
            out = subprocess.run(["gdb", "-p", str(self.proc.pid), "-batch", "-nx", "-ex", "thread apply all bt 12"],
                                 capture_output=True, text=True, timeout=60).stdout
        except subprocess.TimeoutExpired:
            return "(gdb did not answer)"
        return "\n".join(line for line in out.splitlines() if line.startswith(("Thread ", "#")))

    def kill(self):
        if self.alive():
            self.proc.kill()
            self.proc.wait()

    # ---- window ------------------------------------------------------------
    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def find_window(self, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if not self.alive():
                raise Failure(f"{self.name}: ended before its window showed:\n" + self.stderr_text())
            ids = self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid), check=False).split()
            if ids:
                self.window = ids[0]
                return self.window
            time.sleep(0.05)
        raise Failure(f"{self.name}: no window within {timeout} s")

    def geometry(self):
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", self.window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value)
        w, h = values["WIDTH"], values["HEIGHT"]
        scale = max(1, min(w // W, h // H))
        return scale, (w - W * scale) // 2, (h - H * scale) // 2

    def screenshot(self, keep=None):
        result = subprocess.run(["import", "-window", self.window, "png:-"], env=self.env, capture_output=True)
        if result.returncode != 0:
            return None
        from io import BytesIO
        image = Image.open(BytesIO(result.stdout)).convert("RGB")
        scale, ox, oy = self.geometry()
        if image.width < W * scale or image.height < H * scale:
            return None
        frame = Frame(image, scale, ox, oy)
        self.last = frame
        if keep:
            self.shot_index += 1
            frame.logical().save(os.path.join(self.shots, f"{self.name}-{self.shot_index:02d}-{keep}.png"))
        return frame

    def wait_screen(self, name, timeout=30, also=None):
        """Polls screenshots until the window shows the named screen."""
        end = time.monotonic() + timeout
        seen = None
        while time.monotonic() < end:
            if not self.alive():
                raise Failure(f"{self.name}: ended while waiting for '{name}':\n" + self.stderr_text())
            frame = self.screenshot()
            if frame is not None:
                seen = classify(frame, self.art)
                if seen == name and (also is None or also(frame)):
                    self.screenshot(keep=name)
                    log(f"{self.name}: shows {name}")
                    return frame
            time.sleep(0.1)
        if self.last is not None:
            self.last.logical().save(os.path.join(self.shots, f"{self.name}-timeout-{name}.png"))
        raise Failure(f"{self.name}: '{name}' not shown within {timeout} s (last seen: {seen})")

    def click(self, point, settle=0.0):
        scale, ox, oy = self.geometry()
        x, y = ox + point[0] * scale + scale // 2, oy + point[1] * scale + scale // 2
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        self.xdotool("click", "1")
        if settle:
            time.sleep(settle)

    def focus(self):
        """Gives the window the keyboard focus, as a player's click on its title would."""
        self.xdotool("windowactivate", "--sync", self.window, check=False)
        self.xdotool("windowfocus", "--sync", self.window, check=False)

    def key(self, *names, settle=0.0):
        """Presses keys (X key names) on the focused window, through the X server's input."""
        self.xdotool("key", "--delay", "40", *names)
        if settle:
            time.sleep(settle)

    def type_text(self, text, settle=0.0):
        """Types text as the keyboard layout makes it, through the X server's input."""
        self.xdotool("type", "--delay", "80", text)
        if settle:
            time.sleep(settle)

    def go(self, point, screen, timeout=20, also=None):
        """Taps a point and waits for the named screen: one tap, as a player
        expects it to be taken."""
        self.click(point)
        return self.wait_screen(screen, timeout, also=also)

    def drag(self, start, end, steps=12):
        scale, ox, oy = self.geometry()
        dev = lambda p: (str(ox + p[0] * scale + scale // 2), str(oy + p[1] * scale + scale // 2))
        self.xdotool("mousemove", "--window", self.window, *dev(start))
        self.xdotool("mousedown", "1")
        time.sleep(0.1)
        for i in range(1, steps + 1):
            p = (start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
            self.xdotool("mousemove", "--window", self.window, *dev(p))
            time.sleep(0.04)
        self.xdotool("mouseup", "1")

    def close_window(self):
        # The window manager's close: WM_DELETE_WINDOW, as the title bar's
        # button sends it. Sent to the window itself, it does not depend on the
        # window having the focus (a key press would, and a busy moment such as
        # the opening can leave the focus elsewhere for a while).
        send_delete_window(self.env["DISPLAY"], int(self.window))

    def window_state(self):
        out = subprocess.run(["xprop", "-id", self.window, "WM_STATE"], env=self.env,
                             capture_output=True, text=True).stdout
        for word in ("Iconic", "Normal", "Withdrawn"):
            if word in out:
                return word
        return out.strip()

    def wait_state(self, state, timeout=15):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.window_state() == state:
                return
            time.sleep(0.05)
        raise Failure(f"{self.name}: window state {self.window_state()}, expected {state}")

    # ---- the game screen ---------------------------------------------------
    def stable_field(self, timeout=20):
        """The field once its cells and the score have stood still for half a
        second (animated sprites such as a resting rocket may go on)."""
        end = time.monotonic() + timeout
        previous, still = None, 0
        while time.monotonic() < end:
            frame = self.screenshot()
            if frame is not None and classify(frame, self.art) == "game":
                state = (read_field(frame, self.art), self.score_pixels(frame))
                still = still + 1 if state == previous else 0
                previous = state
                if still >= 2:
                    return state[0], frame
            time.sleep(0.2)
        raise Failure(f"{self.name}: the field did not come to rest")

    def score_pixels(self, frame):
        return frame.region(60, 5, 111, 16)

    def mute_shown(self, frame):
        got = frame.region(14, 301, 25, 312)
        return sum(distance(a, b) for a, b in zip(got, self.art.mute)) / len(got) < 40
