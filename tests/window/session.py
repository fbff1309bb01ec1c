"""The player's session in a real window, a game by keys with the name typed,
and the window closed mid-play.

usage: session.py BINARY WORKDIR [--quick]

The environment already names the X server (DISPLAY) and the private
XDG_CONFIG_HOME / XDG_RUNTIME_DIR; every step's screenshot goes to
WORKDIR/shots. Exit status 0 when every check held.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orbiskwin import (BACK_TO_MENU, GAME_EXIT, GAME_MUTE, GAME_PAUSE, HELP_THUMB, MENU_ITEMS,  # noqa: E402
                       OPTIONS_MUSIC_BOX, OPTIONS_SOUND_BOX, RUNNING, Failure, Game, best_move, cell_centre,
                       classify, log, planets)

SLOW = float(os.environ.get("ORBISK_WINDOW_SLOW", "1"))   # time-out factor (sanitizer builds)


def registry_text(env):
    path = os.path.join(env["XDG_CONFIG_HOME"], "orbisk", "registry.reg")
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return ""


def check_exit(game, step, timeout=20):
    status = game.wait_exit(timeout * SLOW)
    if status != 0:
        raise Failure(f"{game.name}: exit status {status} after {step}:\n" + game.stderr_text())
    log(f"{game.name}: exited with 0 after {step}")


def play_moves(game, want_line=True, limit=40):
    """Moves planets by taps until a line is destroyed; returns the moves made."""
    field, frame = game.stable_field(30 * SLOW)
    score_before = game.score_pixels(frame)
    for move in range(1, limit + 1):
        plan = best_move(field)
        if plan is None:
            raise Failure("no move left on the field")
        run, sc, sr, dc, dr = plan
        before = planets(field)
        game.click(cell_centre(sc, sr), settle=0.3)
        game.assert_alive(f"select planet {sc},{sr}")
        game.click(cell_centre(dc, dr), settle=0.3)
        game.assert_alive(f"move {move} to {dc},{dr} (run {run})")
        field, frame = game.stable_field(30 * SLOW)
        frame.logical().save(os.path.join(game.shots, f"{game.name}-move{move:02d}.png"))
        after = planets(field)
        if field[dc][dr] is None and run >= 4:
            # The planet landed and took its line with it.
            if after > before - 3:
                raise Failure(f"a line of {run} was expected to go, planets {before} -> {after}")
            # The score follows the explosions.
            game.wait_screen("game", 10 * SLOW, also=lambda f: game.score_pixels(f) != score_before)
            log(f"line of {run} destroyed after {move} moves; planets {before} -> {after}")
            return move
        if not want_line:
            return move
    raise Failure(f"no line after {limit} moves")


def main_session(binary, env, shots):
    game = Game(binary, env, shots, "session")
    game.find_window(30 * SLOW)
    # Title and icon come from the program's configuration and resources.
    title = game.xdotool("getwindowname", game.window).strip()
    if title != "VELMORA Orbisk (PPC)":
        raise Failure(f"window title {title!r}")
    icon = subprocess.run(["xprop", "-id", game.window, "_NET_WM_ICON"], env=env,
                          capture_output=True, text=True).stdout
    if "Icon (" not in icon:
        raise Failure("the window has no icon")
    # The opening: the logo on black or the title with its ring.
    seen_opening = None
    end = time.monotonic() + 30 * SLOW
    while time.monotonic() < end and seen_opening is None:
        frame = game.screenshot()
        name = classify(frame, game.art) if frame else None
        if name in ("opening", "loading"):
            seen_opening = name
            game.screenshot(keep=name)
        elif name == "menu":
            break
        time.sleep(0.05)
    if seen_opening is None:
        raise Failure("the opening was never shown")
    log(f"session: opening shown ({seen_opening})")
    game.assert_alive("opening")
    game.wait_screen("menu", 30 * SLOW)
    game.assert_alive("menu")

    # A second start raises the first (minimised first, so that the raise shows) and ends with 0.
    game.xdotool("windowminimize", "--sync", game.window, check=False)
    game.wait_state("Iconic")
    second = Game(binary, env, shots, "second")
    check_exit(second, "a second start")
    game.wait_state("Normal", 15 * SLOW)
    game.wait_screen("menu", 15 * SLOW)
    game.assert_alive("second start raised the first")

    # A game: the opening panels, moves, a line.
    # The raised window plays on: its first tap is taken.
    try:
        game.go(MENU_ITEMS["play"], "game", 30 * SLOW)
    except Failure as failure:
        raise Failure(f"the window raised by a second start takes no taps ({failure})")
    game.assert_alive("play")
    play_moves(game)

    # Pause: the window goes down; restored, the same game goes on.
    field_before, _ = game.stable_field(20 * SLOW)
    game.click(GAME_PAUSE)
    game.wait_state("Iconic", 15 * SLOW)
    game.assert_alive("pause (minimised)")
    time.sleep(0.5)
    game.xdotool("windowactivate", game.window, check=False)
    game.wait_state("Normal", 15 * SLOW)
    game.wait_screen("game", 15 * SLOW)
    field_after, _ = game.stable_field(20 * SLOW)
    if field_after != field_before:
        raise Failure("the field changed across pause and restore")
    game.assert_alive("restore")
    play_moves(game, want_line=False)
    game.assert_alive("a move after the restore")

    # Mute shows its indicator; a second press takes it away.
    game.click(GAME_MUTE)
    game.wait_screen("game", 10 * SLOW, also=game.mute_shown)
    game.assert_alive("mute")
    game.click(GAME_MUTE)
    game.wait_screen("game", 10 * SLOW, also=lambda f: not game.mute_shown(f))
    game.assert_alive("unmute")

    game.go(GAME_EXIT, "menu", 15 * SLOW)
    game.assert_alive("exit to the menu")

    # Options: sound effects and music switched off.
    game.go(MENU_ITEMS["options"], "options", 15 * SLOW)
    before = game.screenshot().region(98, 113, 123, 138)
    game.click(OPTIONS_SOUND_BOX, settle=0.3)
    game.click(OPTIONS_MUSIC_BOX, settle=0.3)
    frame = game.wait_screen("options", 10 * SLOW, also=lambda f: f.region(98, 113, 123, 138) != before)
    game.assert_alive("options changed")
    game.go(BACK_TO_MENU["options"], "menu", 15 * SLOW)

    # Help, scrolled by its slider.
    top = game.go(MENU_ITEMS["help"], "help", 15 * SLOW).region(15, 95, 205, 260)
    game.drag(HELP_THUMB, (HELP_THUMB[0], 262))
    game.wait_screen("help", 10 * SLOW, also=lambda f: f.region(15, 95, 205, 260) != top)
    game.assert_alive("help scrolled")
    game.go(BACK_TO_MENU["help"], "menu", 15 * SLOW)

    # The high-score table.
    game.go(MENU_ITEMS["halloffame"], "highscores", 15 * SLOW)
    game.assert_alive("high scores")
    game.go(BACK_TO_MENU["highscores"], "menu", 15 * SLOW)

    game.click(MENU_ITEMS["exit"])
    check_exit(game, "EXIT")
    text = registry_text(env)
    for value in ('"SOUND_ONOFF"=dword:00000000', '"MUSIC_ONOFF"=dword:00000000'):
        if value not in text:
            raise Failure(f"the registry file lacks {value}:\n{text}")
    log("session: the registry file holds the changed options")
    return game


def move_by_keys(game, at, to):
    """Walks the cell cursor from at to to with the arrow keys."""
    (c, r), (tc, tr) = at, to
    names = (["Right"] * (tc - c) if tc > c else ["Left"] * (c - tc)) + \
            (["Down"] * (tr - r) if tr > r else ["Up"] * (r - tr))
    if names:
        game.key(*names)
    return to


def keys_session(binary, env, shots):
    """A game played with the keyboard alone to its end, the name typed."""
    path = os.path.join(env["XDG_CONFIG_HOME"], "orbisk", "registry.reg")
    if os.path.exists(path):
        os.remove(path)
    game = Game(binary, env, shots, "keys")
    game.find_window(30 * SLOW)
    game.wait_screen("menu", 30 * SLOW)
    game.focus()
    # Enter on a fresh menu plays.
    game.key("Return")
    game.wait_screen("game", 30 * SLOW)
    game.assert_alive("Enter on the menu")
    field, _ = game.stable_field(30 * SLOW)
    # A game started from the keyboard shows its cursor at once, on the
    # top-left cell: Left keeps it there.
    game.key("Left", settle=0.2)
    cursor = (0, 0)
    for move in range(1, 80):
        # Planets everywhere: the game is over (or ends with this turn); the
        # keys that follow would go to the name entry.
        if all(cell is not None and cell[0] == "planet" for column in field for cell in column):
            break
        plan = best_move(field, quiet=True)
        if plan is None:
            break
        run, sc, sr, dc, dr = plan
        before = field[sc][sr]
        cursor = move_by_keys(game, cursor, (sc, sr))
        game.key("space", settle=0.2)
        cursor = move_by_keys(game, cursor, (dc, dr))
        game.key("Return", settle=0.3)
        game.assert_alive(f"move {move} by keys from {sc},{sr} to {dc},{dr}")
        frame = game.screenshot()
        if frame is not None and classify(frame, game.art) == "nameentry":
            break
        try:
            field, frame = game.stable_field(10 * SLOW)
        except Failure:
            break   # the field is no longer shown: the game is over
        # Near the end, "Game Over!" may stand over the field for a moment
        # before the name entry: no keys go out until that moment has passed.
        free = sum(1 for column in field for cell in column if cell is None or cell[0] == "seed")
        if free <= 8:
            time.sleep(1.6 * SLOW)
            frame = game.screenshot()
            if frame is not None and classify(frame, game.art) != "game":
                break
            field, frame = game.stable_field(10 * SLOW)
        if move == 1:
            frame.logical().save(os.path.join(game.shots, "keys-move01.png"))
            # (a new seed may have been sown where the planet stood)
            if run < 4 and (field[dc][dr] != before or (field[sc][sr] or ("seed",))[0] != "seed"):
                raise Failure(f"the arrow keys and Space did not move {before} from {sc},{sr} to {dc},{dr}")
            log("keys: a move played with the arrow keys, Space and Enter")
    game.wait_screen("nameentry", 60 * SLOW)
    game.assert_alive("game over")
    # The name typed on the desktop's keyboard, a space and a backslash in it.
    game.type_text("Key Bot\\", settle=0.5)
    game.screenshot(keep="name-typed")
    game.key("Return")
    game.wait_screen("highscores", 20 * SLOW)
    text = registry_text(env)
    if '"PLAYER_NAME"="Key Bot\\\\"' not in text:
        raise Failure(f"the typed name is not in the registry file:\n{text}")
    log("keys: the typed name is in the registry file")
    game.key("Escape")
    game.wait_screen("menu", 20 * SLOW)
    game.key("Escape")
    check_exit(game, "Escape on the menu")


def closed_during(binary, env, shots, moment):
    """The window closed at a moment of play: settings saved, exit status 0."""
    path = os.path.join(env["XDG_CONFIG_HOME"], "orbisk", "registry.reg")
    if os.path.exists(path):
        os.remove(path)
    game = Game(binary, env, shots, "close-" + moment)
    game.find_window(30 * SLOW)
    if moment == "opening":
        end = time.monotonic() + 20 * SLOW
        while time.monotonic() < end:
            frame = game.screenshot()
            if frame and classify(frame, game.art) in ("opening", "loading"):
                break
            time.sleep(0.05)
    else:
        game.wait_screen("menu", 30 * SLOW)
        game.go(MENU_ITEMS["play"], "game", 30 * SLOW)
        field, _ = game.stable_field(30 * SLOW)
        run, sc, sr, dc, dr = best_move(field)
        game.click(cell_centre(sc, sr), settle=0.2)
        game.click(cell_centre(dc, dr))
    game.close_window()
    check_exit(game, f"the window closed during the {moment}")
    text = registry_text(env)
    if '"SOUND_ONOFF"=dword:0000000' not in text or '"MUSIC_VOLUME"=dword:' not in text:
        raise Failure(f"settings not saved when closed during the {moment}:\n{text}")
    log(f"closed during the {moment}: settings saved")


def main():
    binary, work = sys.argv[1], sys.argv[2]
    quick = "--quick" in sys.argv
    shots = os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ)
    games = []
    try:
        games.append(main_session(binary, env, shots))
        if not quick:
            keys_session(binary, env, shots)
            for moment in ("opening", "journey"):
                closed_during(binary, env, shots, moment)
    except Failure as failure:
        print(f"[window] FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        for game in RUNNING:
            game.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
