"""The frames shown in a real window against the game's own: the program
with the frame checker linked in (orbisk-present-check) is played through a
selection, a journey and a burst, the window is resized larger and smaller
with a planet selected, and the game is left; the checker's report must show
every frame on the X server as the game drew it, at the moment it was sent.

usage: present.py BINARY WORKDIR PATH

PATH is the way frames are meant to take: x11 (the program's own connection)
or sdl (SDL's upload, asked for with ORBISK_PRESENT=sdl). The environment
names the X server and the private XDG folders.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orbiskwin import GAME_EXIT, MENU_ITEMS, RUNNING, Failure, Game, best_move, cell_centre, log  # noqa: E402
from session import SLOW, check_exit, play_moves  # noqa: E402


def read_report(path):
    values = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(" ")
            values[key] = value
    return values


def resize(game, width, height):
    game.xdotool("windowmove", "--sync", game.window, "0", "0", check=False)
    game.xdotool("windowsize", "--sync", game.window, str(width), str(height), check=False)
    end = time.monotonic() + 10 * SLOW
    while time.monotonic() < end:
        scale, _, _ = game.geometry()
        values = dict(line.partition("=")[::2] for line in
                      game.xdotool("getwindowgeometry", "--shell", game.window).splitlines())
        if int(values["WIDTH"]) == width and int(values["HEIGHT"]) == height:
            return
        time.sleep(0.05)
    raise Failure(f"the window did not take the size {width}x{height}")


def select_and_wait(game, seconds):
    """Selects the planet of the best move, lets its ring turn, and lets it go."""
    field, _ = game.stable_field(30 * SLOW)
    plan = best_move(field)
    game.click(cell_centre(plan[1], plan[2]), settle=seconds)
    game.click(cell_centre(plan[1], plan[2]), settle=0.5)


def session(binary, env, work, path):
    game = Game(binary, env, work, "present-" + path)
    game.find_window(30 * SLOW)
    game.wait_screen("menu", 30 * SLOW)
    game.go(MENU_ITEMS["play"], "game", 30 * SLOW)
    play_moves(game)                   # selections, journeys, a burst
    resize(game, 720, 960)             # larger: a scale of 3
    game.wait_screen("game", 10 * SLOW)
    select_and_wait(game, 1.5)
    resize(game, 520, 700)             # smaller: a scale of 2, letterboxed
    game.wait_screen("game", 10 * SLOW)
    select_and_wait(game, 1.5)
    game.go(GAME_EXIT, "menu", 15 * SLOW)
    game.click(MENU_ITEMS["exit"])
    check_exit(game, "EXIT")


def main():
    binary, work, path = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    report = os.path.join(work, "report.txt")
    env = dict(os.environ, ORBISK_PRESENT_REPORT=report)
    if path == "sdl":
        env["ORBISK_PRESENT"] = "sdl"
    else:
        env.pop("ORBISK_PRESENT", None)
    try:
        session(binary, env, work, path)
        values = read_report(report)
        log(f"{path}: " + ", ".join(f"{k} {v}" for k, v in values.items()))
        n = lambda key: int(values.get(key, "-1"))
        problems = []
        if values.get("path") != path:
            problems.append(f"frames went by {values.get('path')!r}, not {path}")
        # The session's animations hand in hundreds of frames whatever the
        # machine; how many SDL's path shows depends on its speed.
        if n("handed") < 100:
            problems.append("too few frames handed in")
        if n("torn") != 0:
            problems.append(f"{n('torn')} pixels differ from the frame: {values.get('fault')}")
        if n("unread") != 0:
            problems.append(f"{n('unread')} frames could not be read back")
        if n("lastshown") != 1:
            problems.append("the last frame handed in was never shown")
        if n("sizes") < 3:
            problems.append(f"frames were checked at {n('sizes')} window sizes, not all three")
        # SDL's upload runs on the window thread: a frame handed in before the
        # one before reached the window is its way. Frames taken straight to
        # the server are never late and never dropped.
        if path == "x11" and (n("late") != 0 or n("lost") != 0):
            problems.append(f"{n('late')} frames late, {n('lost')} lost")
        if problems:
            raise Failure("; ".join(problems))
    except Failure as failure:
        print(f"[window] FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        for game in RUNNING:
            game.kill()
    log(f"{path}: every frame reached the window as drawn")
    return 0


if __name__ == "__main__":
    sys.exit(main())
