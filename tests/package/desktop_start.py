"""The installed game started as the desktop starts it: the Exec line of its
desktop entry, run with a user session's PATH, must map a window and reach
the main menu; EXIT then ends it with status 0 and its settings saved in the
user's configuration folder.

usage: desktop_start.py DESKTOP_FILE EXPECTED_BINARY WORKDIR

The environment names the X server (DISPLAY) and the user's folders (HOME,
XDG_CONFIG_HOME, XDG_RUNTIME_DIR); screenshots go to WORKDIR/shots.
"""

import configparser
import os
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "window"))
from orbiskwin import MENU_ITEMS, RUNNING, Failure, Game, log  # noqa: E402

# What a desktop session's PATH holds on Debian (/etc/profile for users);
# the games are in /usr/games.
USER_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"


def read_entry(desktop_file):
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    with open(desktop_file, encoding="utf-8") as f:
        entry.read_file(f)
    return entry["Desktop Entry"]


def exec_command(entry):
    """The Exec line as the desktop runs it: quoted words split, field codes
    (files and URLs the launcher would pass; none here) dropped."""
    words = []
    for word in shlex.split(entry["Exec"]):
        if word in ("%f", "%F", "%u", "%U", "%i", "%c", "%k"):
            continue
        if "%" in word.replace("%%", ""):
            raise Failure(f"Exec holds a field code the launcher would not drop: {word!r}")
        words.append(word.replace("%%", "%"))
    return words


def window_class(game):
    """WM_CLASS of the game's window: (instance name, class name)."""
    out = subprocess.run(["xprop", "-id", game.window, "WM_CLASS"], env=game.env,
                         capture_output=True, text=True).stdout
    # WM_CLASS(STRING) = "orbisk", "orbisk"
    _, _, value = out.partition("=")
    names = tuple(part.strip().strip('"') for part in value.split(","))
    if len(names) != 2:
        raise Failure(f"the window has no WM_CLASS: {out.strip()!r}")
    return names


def main():
    desktop_file, expected, workdir = sys.argv[1:4]
    shots = os.path.join(workdir, "shots")
    os.makedirs(shots, exist_ok=True)
    entry = read_entry(desktop_file)
    command = exec_command(entry)
    resolved = shutil.which(command[0], path=USER_PATH)
    if resolved is None or os.path.realpath(resolved) != os.path.realpath(expected):
        raise Failure(f"Exec {command[0]!r} runs {resolved}, not the installed {expected}")
    log(f"desktop entry runs {command} -> {resolved}")

    env = dict(os.environ, PATH=USER_PATH)
    for name in ("SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "ORBISK_REGISTRY_FILE"):
        env.pop(name, None)
    game = Game(command, env, shots, "installed")
    game.find_window(30)
    game.wait_state("Normal")
    title = game.xdotool("getwindowname", game.window).strip()
    if title != "VELMORA Orbisk (PPC)":
        raise Failure(f"window title {title!r}")
    # A dock matches a window to its menu entry by the window's class: the
    # entry's StartupWMClass when it has one, else the entry's own name.
    wanted = entry.get("StartupWMClass", os.path.basename(desktop_file)[:-len(".desktop")])
    wm_class = window_class(game)
    if wanted not in wm_class:
        raise Failure(f"the window's class is {wm_class}, the desktop entry looks for {wanted!r}")
    log(f"window class {wm_class} matches the desktop entry's {wanted!r}")
    game.wait_screen("menu", 60)
    game.assert_alive("menu")
    menu = os.path.join(workdir, "menu.png")
    game.last.logical().save(menu)
    log(f"menu reached; screenshot {menu}")

    game.click(MENU_ITEMS["exit"])
    status = game.wait_exit(30)
    if status != 0:
        raise Failure(f"EXIT ended the game with status {status}:\n" + game.stderr_text())
    registry = os.path.join(env["XDG_CONFIG_HOME"], "orbisk", "registry.reg")
    with open(registry, encoding="utf-8") as f:
        if not f.readline().startswith("REGEDIT4"):
            raise Failure(f"{registry} is not a registry file")
    log(f"EXIT ended the game with 0; settings saved in {registry}")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"desktop_start.py: {failure}", file=sys.stderr)
        sys.exit(1)
    finally:
        for running in RUNNING:
            running.kill()
