"""The player's language in a real window: started as "LANGUAGE=de orbisk", the
game shows the German main menu (its words painted in German), and its EXIT
still ends it.

usage: language.py BINARY WORKDIR

The environment already names the X server (DISPLAY) and the private
XDG_CONFIG_HOME / XDG_RUNTIME_DIR; screenshots go to WORKDIR/shots. Exit
status 0 when every check held.
"""

import os
import sys
import time

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orbiskwin import GFX, MENU_ITEMS, RUNNING, Failure, Game, distance, log  # noqa: E402

SLOW = float(os.environ.get("ORBISK_WINDOW_SLOW", "1"))
GERMAN = os.path.join(os.path.dirname(GFX), "l10n", "de", "169_menu_background.jpg")


def word_points(english, german):
    """Points of the menu's word column where the two pictures differ clearly."""
    points = [(x, y) for x in range(52, 190, 2) for y in range(70, 207, 2)
              if distance(english.getpixel((x, y)), german.getpixel((x, y))) > 120]
    if len(points) < 40:
        raise Failure("the German and English menus hardly differ: nothing to tell them apart by")
    return points


def main():
    binary, work = sys.argv[1], sys.argv[2]
    shots = os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ)
    for name in ("LC_ALL", "LC_MESSAGES"):
        env.pop(name, None)
    env.update(LANG="C.UTF-8", LANGUAGE="de")
    game = Game(binary, env, shots, "language")
    game.find_window(30 * SLOW)
    english = game.art.backgrounds["menu"]
    german = Image.open(GERMAN).convert("RGB")
    points = word_points(english, german)

    end = time.monotonic() + 40 * SLOW
    seen = (0.0, 0.0)
    while time.monotonic() < end:
        frame = game.screenshot()
        if frame:
            seen = (frame.matches_picture(german, points), frame.matches_picture(english, points))
            if seen[0] > 0.9:
                break
        time.sleep(0.2)
    else:
        game.screenshot(keep="no-german-menu")
        raise Failure(f"no German menu within 40 s: {seen[0]:.2f} of the German words' points, "
                      f"{seen[1]:.2f} of the English ones")
    game.screenshot(keep="german-menu")
    if seen[1] > 0.5:
        raise Failure(f"the menu shows the English words too ({seen[1]:.2f})")
    log(f"language: the German menu shows ({seen[0]:.2f} of its words' points, {seen[1]:.2f} of the English)")

    game.click(MENU_ITEMS["exit"])
    status = game.wait_exit(20 * SLOW)
    if status != 0:
        raise Failure(f"exit status {status} after BEENDEN:\n" + game.stderr_text())
    log("language: BEENDEN ended the game with 0")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"language.py: {failure}", file=sys.stderr)
        sys.exit(1)
    finally:
        for running in RUNNING:
            running.kill()
