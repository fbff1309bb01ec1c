"""The registry file against the real window: a pipe at its place, and the
window closed while the largest file the game reads is still being read.

usage: registry_session.py BINARY WORKDIR

The environment names the X server (DISPLAY); each case gets its own
XDG_CONFIG_HOME and XDG_RUNTIME_DIR below WORKDIR. Exit status 0 when every
check held.
"""

import os
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orbiskwin import RUNNING, Failure, Game, log  # noqa: E402

SLOW = float(os.environ.get("ORBISK_WINDOW_SLOW", "1"))   # time-out factor (sanitizer builds)
LIMIT = 16 * 1024 * 1024                                   # the largest file the registry reads


def case_env(work, name):
    env = dict(os.environ)
    base = os.path.join(work, name)
    env["XDG_CONFIG_HOME"] = os.path.join(base, "config")
    env["XDG_RUNTIME_DIR"] = os.path.join(base, "run")
    env.pop("ORBISK_REGISTRY_FILE", None)
    folder = os.path.join(env["XDG_CONFIG_HOME"], "orbisk")
    os.makedirs(folder, exist_ok=True)
    os.makedirs(env["XDG_RUNTIME_DIR"], exist_ok=True)
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    return env, folder


def largest_file():
    lines = ["REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]\n"]
    size = len(lines[0])
    i = 0
    while True:
        line = '"VALUE_%07d"=dword:%08x\n' % (i, i)
        if size + len(line) > LIMIT:
            break
        lines.append(line)
        size += len(line)
        i += 1
    lines.append("\n" * (LIMIT - size))
    return "".join(lines).encode()


def pipe_at_the_registry(binary, work, shots):
    """A pipe at the registry's place: the menu shows, the pipe stays."""
    env, folder = case_env(work, "pipe")
    path = os.path.join(folder, "registry.reg")
    os.mkfifo(path, 0o600)
    game = Game(binary, env, shots, "pipe")
    game.find_window(30 * SLOW)
    game.wait_screen("menu", 30 * SLOW)
    game.close_window()
    status = game.wait_exit(20 * SLOW)
    if status != 0:
        raise Failure(f"pipe: exit status {status}:\n" + game.stderr_text())
    if not stat.S_ISFIFO(os.lstat(path).st_mode) or os.listdir(folder) != ["registry.reg"]:
        raise Failure(f"pipe: the pipe was replaced or moved: {os.listdir(folder)}")
    lines = game.stderr_text().splitlines()
    if len(lines) != 1 or "cannot be read" not in lines[0]:
        raise Failure("pipe: standard error is not one line saying so:\n" + game.stderr_text())
    log("pipe at the registry's place: the menu showed, the pipe is left as it was")


def closed_while_reading(binary, work, shots):
    """The window closed while the largest accepted file is read: the game
    ends within a second and writes nothing over the file."""
    env, folder = case_env(work, "closeload")
    path = os.path.join(folder, "registry.reg")
    text = largest_file()
    with open(path, "wb") as f:
        f.write(text)
    game = Game(binary, env, shots, "closeload")
    game.find_window(30 * SLOW)
    game.close_window()
    asked = time.monotonic()
    status = game.wait_exit(20 * SLOW)
    took = time.monotonic() - asked
    if status != 0:
        raise Failure(f"closeload: exit status {status}:\n" + game.stderr_text())
    if took > 1.0 * SLOW:
        raise Failure(f"closeload: the program ended {took:.2f} s after the close")
    with open(path, "rb") as f:
        if f.read() != text:
            raise Failure("closeload: the file was written over")
    if os.listdir(folder) != ["registry.reg"]:
        raise Failure(f"closeload: left beside the file: {os.listdir(folder)}")
    log(f"closed while a {len(text) >> 20} MB file was read: ended {took:.2f} s after the close, file untouched")


def main():
    binary, work = sys.argv[1], sys.argv[2]
    shots = os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    status = 0
    for case in (pipe_at_the_registry, closed_while_reading):
        try:
            case(binary, work, shots)
        except Failure as failure:
            print(f"[window] FAILED: {failure}", file=sys.stderr)
            status = 1
        for game in RUNNING:
            game.kill()
    return status


if __name__ == "__main__":
    sys.exit(main())
