"""The program idle with and without a game controller at rest, in a real
window under Xvfb: the options screen with music and effects off (a static
screen), then the menu with its music, each measured with no pad and with a
pad plugged in at start and never touched (SDL's virtual pad, preloaded by
padshim), in interleaved rounds; medians.

usage: pad_idle.py BINARY PADSHIM WORKDIR [--seconds N] [--rounds N]
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "window"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orbiskwin import MENU_ITEMS, OPTIONS_MUSIC_BOX, OPTIONS_SOUND_BOX, Game  # noqa: E402
from measure import Sample, wakes_text  # noqa: E402


def measure(binary, env, work, name, seconds, static, pad):
    game = Game(binary, env, work, name)
    try:
        game.find_window(30)
        game.wait_screen("menu", 30)
        if static:
            game.go(MENU_ITEMS["options"], "options", 20)
            game.click(OPTIONS_SOUND_BOX, settle=0.3)
            game.click(OPTIONS_MUSIC_BOX, settle=0.3)
            time.sleep(5.0)
        else:
            time.sleep(1.0)
        sample = Sample(game.proc.pid, seconds)
        if pad and "a pad at rest is plugged in" not in game.stderr_text():
            raise SystemExit(f"pad_idle.py: the pad was not plugged in:\n{game.stderr_text()}")
        return sample
    finally:
        game.kill()


def main():
    binary, shim, work = sys.argv[1], sys.argv[2], sys.argv[3]
    option = lambda name, default, kind: kind(sys.argv[sys.argv.index(name) + 1]) if name in sys.argv else default
    seconds = option("--seconds", 20.0, float)
    rounds = option("--rounds", 3, int)
    os.makedirs(work, exist_ok=True)
    base = dict(os.environ)
    figures = {}
    for rnd in range(rounds):
        for static in (True, False):
            for pad in (False, True):
                env = dict(base, XDG_CONFIG_HOME=os.path.join(work, f"config-{rnd}-{static}-{pad}"))
                if pad:
                    env["LD_PRELOAD"] = shim
                key = ("static" if static else "menu", pad)
                figures.setdefault(key, []).append(
                    measure(binary, env, work, f"pad-{rnd}-{key[0]}-{pad}", seconds, static, pad))
    print("| screen | pad | CPU per 20 s | wakes/s | wakes/s by thread |")
    print("| --- | --- | --- | --- | --- |")
    for (screen, pad), samples in sorted(figures.items()):
        cpu = statistics.median(s.cpu_ms for s in samples)
        total = statistics.median(sum(s.wakes.values()) for s in samples)
        names = {n for s in samples for n in s.wakes}
        by = {n: statistics.median(s.wakes.get(n, 0.0) for s in samples) for n in names}
        print(f"| {screen} | {'one at rest' if pad else 'none'} | {cpu:.1f} ms | {total:.2f} | {wakes_text(by)} |")


if __name__ == "__main__":
    main()
