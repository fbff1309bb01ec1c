"""An interrupted game in a real window, closed and started again.

usage: resume.py BINARY WORKDIR

The environment already names the X server (DISPLAY) and the private
XDG_CONFIG_HOME / XDG_RUNTIME_DIR; screenshots go to WORKDIR/shots. Exit
status 0 when every check held.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orbiskwin import (GAME_EXIT, MENU_ITEMS, RUNNING, Failure, Game, best_move, cell_centre,  # noqa: E402
                       classify, log)

SLOW = float(os.environ.get("ORBISK_WINDOW_SLOW", "1"))   # time-out factor (sanitizer builds)
FIELD = (12, 40, 220, 248)


def registry_text(env):
    try:
        with open(os.path.join(env["XDG_CONFIG_HOME"], "orbisk", "registry.reg"), encoding="utf-8") as f:
            return f.read()
    except OSError:
        return ""


def check_exit(game, step):
    status = game.wait_exit(20 * SLOW)
    if status != 0:
        raise Failure(f"{game.name}: exit status {status} after {step}:\n" + game.stderr_text())
    log(f"{game.name}: exited with 0 after {step}")


def first_screen(game):
    """The first screen the new window shows after its start, black frames
    aside (the logo's opening begins black, and so does any start)."""
    end = time.monotonic() + 30 * SLOW
    while time.monotonic() < end:
        frame = game.screenshot()
        name = classify(frame, game.art) if frame else None
        if name not in (None, "opening"):
            game.screenshot(keep="first-" + name)
            return name
        time.sleep(0.05)
    raise Failure(f"{game.name}: no screen recognised after the start")


def at_rest(game):
    """The field and score pixels once the field has stood still."""
    _, frame = game.stable_field(30 * SLOW)
    return frame.region(*FIELD), game.score_pixels(frame), frame


def main():
    binary, work = sys.argv[1], sys.argv[2]
    shots = os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ)
    try:
        # A game of a few moves, then the window manager's close.
        game = Game(binary, env, shots, "played")
        game.find_window(30 * SLOW)
        game.wait_screen("menu", 30 * SLOW)
        game.go(MENU_ITEMS["play"], "game", 30 * SLOW)
        for move in range(1, 5):
            field, _ = game.stable_field(30 * SLOW)
            plan = best_move(field)
            if plan is None:
                raise Failure("no move left on the field")
            _, sc, sr, dc, dr = plan
            game.click(cell_centre(sc, sr), settle=0.3)
            game.click(cell_centre(dc, dr), settle=0.3)
            game.assert_alive(f"move {move}")
        field_before, score_before, frame = at_rest(game)
        frame.logical().save(os.path.join(shots, "played-left.png"))
        game.close_window()
        check_exit(game, "the window's close in the middle of a game")
        if "SavedGame]" not in registry_text(env):
            raise Failure("the registry file keeps no game:\n" + registry_text(env))

        # The next start is the same game: the same field and score.
        game = Game(binary, env, shots, "resumed")
        game.find_window(30 * SLOW)
        name = first_screen(game)
        if name != "game":
            raise Failure(f"the next start showed the {name}, not the game that was left")
        field_after, score_after, frame = at_rest(game)
        frame.logical().save(os.path.join(shots, "resumed.png"))
        differing = sum(1 for a, b in zip(field_before, field_after) if a != b)
        if differing or score_after != score_before:
            raise Failure(f"the resumed game differs: {differing} field pixels, "
                          f"score {'same' if score_after == score_before else 'different'} "
                          f"(see {shots}/played-left.png and resumed.png)")
        log("resumed: the same field and score")

        # Given up through the exit button: the next start is at the menu.
        game.go(GAME_EXIT, "menu", 15 * SLOW)
        if "SavedGame]" in registry_text(env):
            raise Failure("the exit button left the game in the registry file")
        game.close_window()
        check_exit(game, "the window's close at the menu")
        game = Game(binary, env, shots, "after-exit")
        game.find_window(30 * SLOW)
        name = first_screen(game)
        if name not in ("loading", "menu"):
            raise Failure(f"after the exit button the next start showed the {name}")
        game.wait_screen("menu", 30 * SLOW)
        game.click(MENU_ITEMS["exit"])
        check_exit(game, "EXIT")
        for g in RUNNING:
            if g.stderr_text():
                raise Failure(f"{g.name} wrote on standard error:\n{g.stderr_text()}")
    except Failure as failure:
        print(f"[window] FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        for game in RUNNING:
            game.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
