"""A shared daily result in a real window.

usage: replay.py BINARY WORKDIR

The day's challenge is played to its end with quiet moves (the field fills
soonest), the name typed, and S on the day's table shares the result: the
share file appears under XDG_DATA_HOME/orbisk/replays/. The program is left
and started again as "orbisk --replay FILE": it says "checked" on standard
output, opens on the game screen watching the replay, 8 plays it fast to its
end, and Escape goes back to the day's table. A damaged copy of the file is
refused on standard error with status 1 and no window.

The environment names the X server and the private folders; screenshots go
to WORKDIR/shots. Exit status 0 when every check held.
"""

import glob
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orbiskwin import MENU_ITEMS, RUNNING, Failure, Game, best_move, cell_centre, classify, log  # noqa: E402

SLOW = float(os.environ.get("ORBISK_WINDOW_SLOW", "1"))


def play_to_the_end(game):
    field, _ = game.stable_field(30 * SLOW)
    for move in range(1, 120):
        plan = best_move(field, quiet=True)
        if plan is None:
            break
        _, sc, sr, dc, dr = plan
        game.click(cell_centre(sc, sr), settle=0.15)
        game.click(cell_centre(dc, dr), settle=0.2)
        frame = game.screenshot()
        if frame is not None and classify(frame, game.art) in ("nameentry", "highscores"):
            return
        try:
            field, frame = game.stable_field(10 * SLOW)
        except Failure:
            return
        free = sum(1 for column in field for cell in column if cell is None or cell[0] == "seed")
        if free <= 8:
            time.sleep(1.6 * SLOW)
            frame = game.screenshot()
            if frame is not None and classify(frame, game.art) != "game":
                return
            field, frame = game.stable_field(10 * SLOW)
    raise Failure("the challenge game did not end")


def main():
    binary, work = sys.argv[1], sys.argv[2]
    shots = os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ)
    replays = os.path.join(env["XDG_DATA_HOME"], "orbisk", "replays")

    game = Game(binary, env, shots, "challenge")
    game.find_window(30 * SLOW)
    game.wait_screen("menu", 30 * SLOW)
    game.focus()
    game.click(MENU_ITEMS["tournament"])
    game.wait_screen("game", 30 * SLOW)
    play_to_the_end(game)
    game.wait_screen("nameentry", 60 * SLOW)
    game.type_text("Ada", settle=0.5)
    game.key("Return")
    game.wait_screen("highscores", 20 * SLOW)
    game.key("s", settle=1.0 * SLOW)
    game.screenshot(keep="shared")
    files = glob.glob(os.path.join(replays, "daily-*.txt"))
    if len(files) != 1:
        raise Failure(f"S on the day's table left {len(files)} share files in {replays}")
    with open(files[0]) as f:
        shared = f.read()
    if not shared.startswith("Orbisk Daily ") or "orbisk --replay ORBISK1-" not in shared:
        raise Failure(f"the share file says:\n{shared}")
    log(f"replay: shared to {os.path.basename(files[0])}: {shared.splitlines()[0]}")
    game.key("Escape")
    game.wait_screen("menu", 20 * SLOW)
    game.key("Escape")
    status = game.wait_exit(20 * SLOW)
    if status != 0:
        raise Failure(f"exit status {status}:\n" + game.stderr_text())

    # A damaged copy is refused before any window, and changes nothing.
    registry = os.path.join(env["XDG_CONFIG_HOME"], "orbisk", "registry.reg")
    with open(registry, "rb") as f:
        before = f.read()
    damaged = os.path.join(work, "damaged.txt")
    head, _, code = shared.partition("ORBISK1-")
    with open(damaged, "w") as f:
        f.write(head + "ORBISK1-" + code[: len(code) // 2] + "\n")
    refused = subprocess.run([binary, "--replay", damaged], env=env, capture_output=True, text=True,
                             timeout=60 * SLOW)
    if refused.returncode != 1 or not refused.stderr.startswith("orbisk: refused: "):
        raise Failure(f"a damaged code gave {refused.returncode}: {refused.stdout} {refused.stderr}")
    with open(registry, "rb") as f:
        if f.read() != before:
            raise Failure("a refused code changed the registry file")
    log(f"replay: a damaged code is refused: {refused.stderr.strip()}")

    # The shared file, watched.
    watch = Game(binary, env, shots, "watch", args=("--replay", files[0]))
    watch.find_window(30 * SLOW)
    said = watch.stdout_text()
    if not said.startswith("orbisk: checked: "):
        raise Failure(f"--replay said: {said!r} {watch.stderr_text()}")
    log(f"replay: {said.strip()}")
    watch.wait_screen("game", 30 * SLOW)
    watch.focus()
    time.sleep(2.0 * SLOW)
    watch.screenshot(keep="watching")
    # A tap on the field changes nothing of a replay; 8 plays it fast.
    watch.click(cell_centre(3, 3), settle=0.2)
    watch.key("8", settle=0.2)
    # Played fast, the replay comes to its end: the field stands still.
    previous = None
    end = time.monotonic() + 120 * SLOW
    while time.monotonic() < end:
        field, _ = watch.stable_field(60 * SLOW)
        if field == previous:
            break
        previous = field
        time.sleep(2.0 * SLOW)
    else:
        raise Failure("the replay did not come to its end")
    watch.assert_alive("the replay watched at 8x")
    watch.screenshot(keep="watched")
    watch.key("Escape")
    watch.wait_screen("highscores", 30 * SLOW)
    watch.key("Escape")
    watch.wait_screen("menu", 20 * SLOW)
    watch.key("Escape")
    status = watch.wait_exit(20 * SLOW)
    if status != 0:
        raise Failure(f"exit status {status} after watching:\n" + watch.stderr_text())
    log("replay: watched to its end and back to the day's table")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"replay.py: {failure}", file=sys.stderr)
        sys.exit(1)
    finally:
        for running in RUNNING:
            running.kill()
