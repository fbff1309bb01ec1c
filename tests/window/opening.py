"""The opening skipped in a real window: a key pressed half a second into the
logo brings the menu within a frame or two, and the key is used up by it.

usage: opening.py BINARY WORKDIR

The moments come from the program's own progress: the logo fades in over
800 ms, so its brightness says how far the opening has gone. The key is
pressed when the logo is about 0.5 s in; every frame of the opening seen
after it must be at most a few frames later than the moment of the key, and
the title with "LOADING..." (from 1.7 s) must never show.

The environment already names the X server (DISPLAY) and the private
XDG_CONFIG_HOME / XDG_RUNTIME_DIR; screenshots go to WORKDIR/shots. Exit
status 0 when every check held.
"""

import os
import sys
import time

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orbiskwin import (GFX, GRID, MENU_ITEMS, RUNNING, Failure, Game, PixelProbe, classify,  # noqa: E402
                       log)

SLOW = float(os.environ.get("ORBISK_WINDOW_SLOW", "1"))   # time-out factor (sanitizer builds)
FADE_IN_MS = 800          # the logo's fade to full brightness
FRAME_MS = 1000 / 30
LOGO_LEFT, LOGO_TOP = 120 - 38, 160 - 45   # the 76 x 90 logo, centred on (120, 160)
KEY_AT = 0.6              # the logo's brightness (share of full) at which the key is pressed: 480 ms
# Frames of the opening that may still show after the key: the one the key
# arrives in, the one that sees it, and one of slack for the X server.
FRAMES_AFTER_KEY = 3


def logo_points():
    """The logo's brightest pixels, spread over it, with their full colour sums."""
    logo = Image.open(os.path.join(GFX, "119_logo.gif")).convert("RGB")
    points = []
    for y in range(4, logo.height - 4, 6):
        for x in range(4, logo.width - 4, 6):
            total = sum(logo.getpixel((x, y)))
            if total > 450:
                points.append((LOGO_LEFT + x, LOGO_TOP + y, total))
    if len(points) < 8:
        raise Failure("the logo picture has too few bright pixels to measure its fade")
    return points


def opening_state(probe, points, menu, title):
    """What one look at the window shows: ('logo', brightness 0..1),
    ('menu', None), ('loading', None) or (None, None)."""
    corners = [probe.px(x, y) for x, y in ((0, 0), (239, 0), (0, 319), (239, 319), (60, 60), (180, 260))]
    if any(p is None for p in corners):
        return None, None
    if all(sum(p) < 30 for p in corners):
        seen = [probe.px(x, y) for x, y, _ in points]
        if any(p is None for p in seen):
            return None, None
        return "logo", sum(sum(p) for p in seen) / sum(total for _, _, total in points)
    sparse = GRID[::5]
    if probe.matches_picture(menu, sparse) > 0.85:
        return "menu", None
    if probe.matches_picture(title, [(x, y) for x, y in sparse if y < 100 or y > 200]) > 0.85:
        return "loading", None
    return None, None


def main():
    binary, work = sys.argv[1], sys.argv[2]
    shots = os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ)
    game = Game(binary, env, shots, "opening")
    game.find_window(30 * SLOW)
    game.focus()
    probe = PixelProbe(env["DISPLAY"], game.window, *game.geometry())
    points = logo_points()
    menu, title = game.art.backgrounds["menu"], game.art.backgrounds["title"]

    # Up to the moment of the key, by the logo's fade.
    end = time.monotonic() + 30 * SLOW
    brightness = 0.0
    while time.monotonic() < end:
        what, value = opening_state(probe, points, menu, title)
        if what in ("menu", "loading"):
            raise Failure(f"the opening went to '{what}' before the key could be pressed "
                          f"(the logo was last seen at {brightness:.2f})")
        if what == "logo" and value >= KEY_AT:
            brightness = value
            break
        if what == "logo":
            brightness = value
        time.sleep(0.002)
    else:
        raise Failure(f"the logo never faded in past {KEY_AT} (last seen {brightness:.2f})")
    game.key("space")
    # The first look after the key was sent: the key is at the X server, and
    # the opening is at most this far.
    at_key = None
    end = time.monotonic() + 10 * SLOW
    while at_key is None:
        if time.monotonic() > end:
            raise Failure("the window could not be read after the key")
        what, value = opening_state(probe, points, menu, title)
        at_key = value if what == "logo" else (brightness if what == "menu" else None)
        if what == "loading":
            raise Failure("the title with LOADING... showed after the key")
    log(f"opening: key pressed with the logo at {brightness:.2f}, {at_key:.2f} once sent "
        f"(about {at_key * FADE_IN_MS:.0f} ms into the opening)")

    # Then only a few more frames of the logo, and the menu.
    allowed = at_key + FRAMES_AFTER_KEY * FRAME_MS / FADE_IN_MS * SLOW + 0.03
    latest, frames_seen = at_key, 0
    end = time.monotonic() + 10 * SLOW
    while time.monotonic() < end:
        what, value = opening_state(probe, points, menu, title)
        if what == "menu":
            break
        if what == "loading":
            raise Failure("the opening went on to the title with LOADING... after the key")
        if what == "logo":
            frames_seen += 1
            latest = max(latest, value)
        time.sleep(0.002)
    else:
        raise Failure("no menu within 10 s of the key")
    probe.close()
    log(f"opening: menu shown; the logo went on to {latest:.2f} after the key (allowed {allowed:.2f})")
    if latest > allowed:
        raise Failure(f"the logo faded on to {latest:.2f} after the key, more than "
                      f"{FRAMES_AFTER_KEY} frames past {at_key:.2f}")

    # The key was the skip only: Space on the menu would start a game.
    time.sleep(1.0)
    frame = game.screenshot(keep="menu-after-skip")
    seen = classify(frame, game.art) if frame else None
    if seen != "menu":
        raise Failure(f"after the skip the window shows '{seen}', not the menu: the key reached the menu")
    game.assert_alive("the skipped opening")

    game.click(MENU_ITEMS["exit"])
    status = game.wait_exit(20 * SLOW)
    if status != 0:
        raise Failure(f"exit status {status} after EXIT:\n" + game.stderr_text())
    log("opening: EXIT ended the game with 0")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"opening.py: {failure}", file=sys.stderr)
        sys.exit(1)
    finally:
        for running in RUNNING:
            running.kill()
