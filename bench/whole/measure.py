"""Whole-program measurements in a real window beside a peer, GtkBalls (the
same kind of game, GTK), under the same X server: interleaved runs, medians.

usage: measure.py BINARY SHIM WORKDIR [--seconds N] [--starts N] [--rounds N]
                  [--bench BENCH_DIR] [--peer GTKBALLS]

For each figure the table gives Orbisk's value, GtkBalls', their ratio, the
wakes per second of every thread (voluntary context switches, from
/proc/PID/task/*/status) and the goal:

- CPU of the whole process per 20 s, idle on the menu with the music playing
  (GtkBalls idle at its board);
- the same on a static screen (the options) with music and effects off;
- a planet selected, its ring turning and its hum looping (GtkBalls: a ball
  selected, jumping);
- the game paused by its pause button (the window minimised), music and
  effects off;
- start to the window mapped on the desktop (the window manager maps its
  frame; the same watch for both programs), and memory while playing, as
  proportional set size (PSS) beside resident set size (RSS).

With a planet selected (a ball jumping) the new pictures each window shows
are counted from the X server's damage reports, and the wakes of the whole
program per new picture (the sound's own thread aside) join the table.
Each figure gives the median and, after it, each round's value.

With --bench, the drawing, mixer, player and path benchmarks of that build's
bench folder run first (medians of five repetitions) and join the table; the
preloaded shim also notes Orbisk's first presented frame. DISPLAY names the X
server; XDG_CONFIG_HOME and XDG_RUNTIME_DIR are private.
"""

import ctypes
import ctypes.util
import json
import os
import select
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "window"))
from orbiskwin import (BACK_TO_MENU, GAME_PAUSE, GRID, MENU_ITEMS, OPTIONS_MUSIC_BOX,  # noqa: E402
                       OPTIONS_SOUND_BOX, Art, Game, PixelProbe, best_move, cell_centre)

PEER = "/usr/games/gtkballs"


def cpu_ns(pid):
    """CPU time of every thread of the process so far, in nanoseconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass   # a thread that just ended
    # Threads that have ended count in the process's own totals only.
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    return max(total, ticks * 1e9 / os.sysconf("SC_CLK_TCK"))


def memory_kb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def pss_kb(pid):
    """Proportional set size: shared pages count by the share of each user."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def measure_start(binary, shim, env, work, starts):
    window, frame = [], []
    for n in range(starts):
        log = os.path.join(work, f"start-{n}.log")
        run_env = dict(env, LD_PRELOAD=shim, ORBISK_START_LOG=log)
        run_env["ORBISK_T0_NS"] = str(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
        proc = subprocess.Popen([binary], env=run_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 20
        notes = {}
        while time.monotonic() < end and "frame" not in notes:
            time.sleep(0.01)
            try:
                with open(log) as f:
                    notes = dict((w, float(v)) for w, v in (line.split() for line in f))
            except OSError:
                pass
        proc.terminate()
        proc.wait(30)
        if "window" in notes and "frame" in notes:
            window.append(notes["window"])
            frame.append(notes["frame"])
    if not window:
        raise SystemExit("measure.py: the start shim noted nothing (is SDL linked dynamically?)")
    return statistics.median(window), statistics.median(frame), len(window)


def bench_median(binary, name_filter, key):
    """The median of five repetitions of one benchmark: its real time in
    microseconds when key is None, else the named counter."""
    out = subprocess.run([binary, "--benchmark_filter=" + name_filter, "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True).stdout
    values = []
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            if key is None:
                scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
                values.append(b["real_time"] * scale)
            else:
                values.append(b[key])
    return values


def bench_rows(folder):
    """Rows of (what, measured text, budget text, ratio); ratio <= 1 is within budget."""
    rows = []
    frame = os.path.join(folder, "game", "bench_game_frame")
    if os.path.exists(frame):
        us = bench_median(frame, "^GameScreenFrame/", None)[0]
        rows.append(("drawing a full game-screen frame", f"{us:.0f} us", "660 us (2 % of 33 ms)", us / 660.0))
        us = bench_median(frame, "^GameScreenFrameAsShown/", None)[0]
        rows.append(("a game-screen frame as shown (only what changed is drawn)", f"{us:.1f} us",
                     "660 us (2 % of 33 ms)", us / 660.0))
    sound = os.path.join(folder, "sound", "bench_sound")
    if os.path.exists(sound):
        x = bench_median(sound, "Mixer32VoicesAndModule", "x_realtime")[0]
        rows.append(("mixing 32 voices and a module at 11025 Hz", f"{x:.0f} x real time", "at least 500 x",
                     500.0 / x))
        ratios = bench_median(sound, "PlayerVersusLibopenmpt", "ratio")
        worst = min(ratios)
        rows.append(("module player against libopenmpt (worst module)", f"{worst:.2f} x faster", "at least 2 x",
                     2.0 / worst))
    tap = os.path.join(folder, "sound", "bench_tap_latency")
    if os.path.exists(tap):
        out = subprocess.run([tap, "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
        ms = json.loads(out)["benchmarks"][0]["median_ms"]
        rows.append(("a tap's click to its first sample at the device (median)", f"{ms:.1f} ms",
                     "no later than before", None))
    path = os.path.join(folder, "game", "bench_game_path")
    if os.path.exists(path):
        us = bench_median(path, "SearchPathWorstCase", None)[0]
        rows.append(("path search, worst case on an empty field", f"{us:.1f} us", "well under 1 ms",
                     us / 1000.0))
    return rows



def threads(pid):
    """Each living thread by id: (name, CPU nanoseconds, voluntary switches)."""
    found = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/status") as f:
                switches = next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches"))
            found[task] = (name, ns, switches)
        except (OSError, StopIteration):
            pass   # a thread that just ended
    return found


class Sample:
    """CPU per 20 s of the whole process and wakes per second of each thread
    over one measured stretch."""

    def __init__(self, pid, seconds, pictures=None):
        before, threads_before = cpu_ns(pid), threads(pid)
        self.pictures = pictures.count(seconds) / seconds if pictures else None
        if not pictures:
            time.sleep(seconds)
        self.cpu_ms = (cpu_ns(pid) - before) / 1e6 * 20.0 / seconds
        self.wakes = {}
        for task, (name, _, switches) in threads(pid).items():
            start = threads_before.get(task, (name, 0, 0))[2]
            key = name
            n = 2
            while key in self.wakes:
                key = f"{name}#{n}"
                n += 1
            self.wakes[key] = (switches - start) / seconds
        self.total_wakes = sum(self.wakes.values())


def median_sample(samples):
    """The medians of several samples: CPU, total wakes and each thread's."""
    cpu = statistics.median(s.cpu_ms for s in samples)
    total = statistics.median(s.total_wakes for s in samples)
    names = sorted({n for s in samples for n in s.wakes})
    per_thread = {n: statistics.median(s.wakes.get(n, 0.0) for s in samples) for n in names}
    return cpu, total, per_thread


# ---- the window's appearance, as the desktop sees it ------------------------

class PictureCounter:
    """Counts the new pictures a window shows: the X server reports damage to
    the window (once it holds some), and the report is taken back a few
    milliseconds later, when all the parts of one picture have arrived."""

    DAMAGE_REPORT_NON_EMPTY = 3

    def __init__(self, display_name, window):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        damage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XPending", "XFlush", "XCloseDisplay", "XConnectionNumber"):
            getattr(x11, name).argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int)]
        damage.XDamageCreate.restype = ctypes.c_ulong
        damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        damage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        damage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11, self.xdamage = x11, damage
        self.display = x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise SystemExit(f"measure.py: cannot open display {display_name}")
        base, error = ctypes.c_int(), ctypes.c_int()
        if not damage.XDamageQueryExtension(self.display, ctypes.byref(base), ctypes.byref(error)):
            raise SystemExit("measure.py: the X server has no DAMAGE extension")
        self.notify = base.value  # XDamageNotify
        self.damage = damage.XDamageCreate(self.display, int(window), self.DAMAGE_REPORT_NON_EMPTY)
        x11.XFlush(self.display)
        self.fd = x11.XConnectionNumber(self.display)
        self.event = (ctypes.c_long * 24)()

    def _drain(self):
        seen = False
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, self.event)
            seen |= ctypes.cast(self.event, ctypes.POINTER(ctypes.c_int))[0] == self.notify
        return seen

    def _rearm(self):
        self._drain()
        self.xdamage.XDamageSubtract(self.display, self.damage, 0, 0)
        self.x11.XFlush(self.display)

    def count(self, seconds):
        self._rearm()
        end = time.monotonic() + seconds
        pictures = 0
        while time.monotonic() < end:
            select.select([self.fd], [], [], max(0.0, end - time.monotonic()))
            if self._drain():
                pictures += 1
                time.sleep(0.005)
                self._rearm()
        return pictures

    def close(self):
        self.xdamage.XDamageDestroy(self.display, self.damage)
        self.x11.XCloseDisplay(self.display)


class MapWatch:
    """Waits for the next top-level window the window manager maps (its frame
    appears as a child of the root window)."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY = 1 << 19

    def __init__(self, display_name):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise SystemExit(f"measure.py: cannot open display {display_name}")
        x11.XSelectInput(self.display, x11.XDefaultRootWindow(self.display), self.SUBSTRUCTURE_NOTIFY)
        x11.XFlush(self.display)
        self.fd = x11.XConnectionNumber(self.display)
        self.event = (ctypes.c_long * 24)()

    def drain(self):
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, self.event)

    def wait_map(self, timeout):
        """Monotonic time of the next map on the root window, or None."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, self.event)
                if ctypes.cast(self.event, ctypes.POINTER(ctypes.c_int))[0] == self.MAP_NOTIFY:
                    return time.monotonic()
            select.select([self.fd], [], [], max(0.0, end - time.monotonic()))
        return None

    def close(self):
        self.x11.XCloseDisplay(self.display)


def start_to_map(watch, command, env):
    """Milliseconds from the start of the command to its window mapped."""
    watch.drain()
    started = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = watch.wait_map(20)
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    time.sleep(0.2)
    return None if mapped is None else (mapped - started) * 1000.0


def start_to_menu(watch, binary, env, menu_picture):
    """Milliseconds from the start to a menu that takes input, a key pressed
    the moment the window is mapped, as a player skips the opening."""
    watch.drain()
    started = time.monotonic()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = None
    try:
        if watch.wait_map(20) is None:
            return None
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)], env=env,
                                capture_output=True, text=True).stdout.split()
        if not window:
            return None
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0], "key", "space"], env=env,
                       capture_output=True)
        probe = PixelProbe(env["DISPLAY"], window[0])
        points = GRID[::5]
        end = time.monotonic() + 20
        while time.monotonic() < end and shown is None:
            if probe.matches_picture(menu_picture, points) > 0.85:
                shown = time.monotonic()
            else:
                time.sleep(0.001)
        probe.close()
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        time.sleep(0.2)
    return None if shown is None else (shown - started) * 1000.0


# ---- the peer ----------------------------------------------------------------

class Peer:
    """GtkBalls: its board, a 9 x 9 grid of square cells at the bottom of the
    window, 10 pixels in from the sides and the bottom."""

    def __init__(self, binary, env, work, name):
        self.env = dict(env, HOME=os.path.join(work, name + "-home"))
        os.makedirs(self.env["HOME"], exist_ok=True)
        self.proc = subprocess.Popen([binary], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.work, self.name, self.window = work, name, None

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout

    def find_window(self, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            ids = self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid)).split()
            if ids:
                self.window = ids[0]
                return
            time.sleep(0.05)
        raise SystemExit("measure.py: GtkBalls showed no window")

    def select_ball(self):
        """Clicks the most colourful cell of the board: a ball."""
        from PIL import Image
        shot = os.path.join(self.work, self.name + ".png")
        subprocess.run(["import", "-window", self.window, shot], env=self.env, check=True)
        image = Image.open(shot).convert("HSV")
        w, h = image.size
        cell = (w - 20) // 9
        top = h - 10 - 9 * cell
        best, where = -1, None
        for r in range(9):
            for c in range(9):
                x0, y0 = 10 + c * cell, top + r * cell
                box = image.crop((x0 + cell // 4, y0 + cell // 4, x0 + 3 * cell // 4, y0 + 3 * cell // 4))
                saturation = sum(p[1] for p in box.getdata())
                if saturation > best:
                    best, where = saturation, (x0 + cell // 2, y0 + cell // 2)
        self.xdotool("mousemove", "--window", self.window, str(where[0]), str(where[1]))
        self.xdotool("click", "1")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


# ---- the table -------------------------------------------------------------

def wakes_text(per_thread):
    return ", ".join(f"{name} {value:.1f}" for name, value in sorted(per_thread.items(), key=lambda i: -i[1]))


def main():
    binary, shim, work = sys.argv[1], sys.argv[2], sys.argv[3]
    option = lambda name, default, kind: kind(sys.argv[sys.argv.index(name) + 1]) if name in sys.argv else default
    seconds = option("--seconds", 20.0, float)
    starts = option("--starts", 9, int)
    rounds = option("--rounds", 3, int)
    peer = option("--peer", PEER, str)
    if not os.path.exists(peer):
        raise SystemExit(f"measure.py: no {peer} (Debian's gtkballs; scripts/dev.sh deps installs it)")
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    benches = bench_rows(sys.argv[sys.argv.index("--bench") + 1]) if "--bench" in sys.argv else []
    shim_window, shim_frame, n = measure_start(binary, shim, env, work, starts)

    figures = {k: [] for k in ("menu", "static", "minimised", "selected", "peer_idle", "peer_selected")}
    maps = {"orbisk": [], "peer": []}
    to_menu = []
    menu_picture = Art().backgrounds["menu"]
    rss = {"orbisk": [], "peer": []}
    pss = {"orbisk": [], "peer": []}
    watch = MapWatch(env["DISPLAY"])
    try:
        for rnd in range(rounds):
            # Start to the window, in turns.
            for _ in range(max(1, starts // rounds)):
                for who, command in (("orbisk", [binary]), ("peer", [peer])):
                    run_env = dict(env, HOME=os.path.join(work, "start-home"),
                                   XDG_CONFIG_HOME=os.path.join(work, f"start-config-{who}"))
                    ms = start_to_map(watch, command, run_env)
                    if ms is not None:
                        maps[who].append(ms)
                run_env = dict(env, HOME=os.path.join(work, "start-home"),
                               XDG_CONFIG_HOME=os.path.join(work, "start-config-orbisk"))
                ms = start_to_menu(watch, binary, run_env, menu_picture)
                if ms is not None:
                    to_menu.append(ms)

            # Orbisk: the menu with its music, then a planet selected.
            run_env = dict(env, XDG_CONFIG_HOME=os.path.join(work, f"config-a{rnd}"))
            game = Game(binary, run_env, work, f"measure-a{rnd}")
            try:
                game.find_window(30)
                game.wait_screen("menu", 30)
                time.sleep(1.0)   # the highlight and the first frames are done
                figures["menu"].append(Sample(game.proc.pid, seconds))
                game.click(MENU_ITEMS["play"])
                game.wait_screen("game", 20)
                field, _ = game.stable_field(30)
                plan = best_move(field)
                game.click(cell_centre(plan[1], plan[2]))
                time.sleep(1.0)
                counter = PictureCounter(env["DISPLAY"], game.window)
                try:
                    figures["selected"].append(Sample(game.proc.pid, seconds, counter))
                finally:
                    counter.close()
                rss["orbisk"].append(memory_kb(game.proc.pid, "VmRSS") / 1024.0)
                pss["orbisk"].append(pss_kb(game.proc.pid) / 1024.0)
            finally:
                game.kill()

            # GtkBalls: idle at its board, then a ball selected.
            balls = Peer(peer, env, work, f"peer-{rnd}")
            try:
                balls.find_window()
                time.sleep(2.0)
                figures["peer_idle"].append(Sample(balls.proc.pid, seconds))
                balls.select_ball()
                time.sleep(1.0)
                counter = PictureCounter(env["DISPLAY"], balls.window)
                try:
                    figures["peer_selected"].append(Sample(balls.proc.pid, seconds, counter))
                finally:
                    counter.close()
                rss["peer"].append(memory_kb(balls.proc.pid, "VmRSS") / 1024.0)
                pss["peer"].append(pss_kb(balls.proc.pid) / 1024.0)
            finally:
                balls.kill()

            # Orbisk: the options with music and effects off, a static screen.
            run_env = dict(env, XDG_CONFIG_HOME=os.path.join(work, f"config-b{rnd}"))
            game = Game(binary, run_env, work, f"measure-b{rnd}")
            try:
                game.find_window(30)
                game.wait_screen("menu", 30)
                game.go(MENU_ITEMS["options"], "options", 20)
                game.click(OPTIONS_SOUND_BOX, settle=0.3)
                game.click(OPTIONS_MUSIC_BOX, settle=0.3)
                time.sleep(5.0)   # a few seconds of silence
                figures["static"].append(Sample(game.proc.pid, seconds))
                # Still silent: a game paused by its button, the window minimised.
                game.go(BACK_TO_MENU["options"], "menu", 20)
                game.go(MENU_ITEMS["play"], "game", 20)
                game.stable_field(30)
                game.click(GAME_PAUSE)
                game.wait_state("Iconic", 15)
                time.sleep(2.0)
                figures["minimised"].append(Sample(game.proc.pid, seconds))
            finally:
                game.kill()
    finally:
        watch.close()

    menu = median_sample(figures["menu"])
    static = median_sample(figures["static"])
    minimised = median_sample(figures["minimised"])
    selected = median_sample(figures["selected"])
    peer_idle = median_sample(figures["peer_idle"])
    peer_selected = median_sample(figures["peer_selected"])
    start_o, start_p = statistics.median(maps["orbisk"]), statistics.median(maps["peer"])

    def verdict(ok):
        return "met" if ok else "NOT met"

    def ratio(a, b):
        return a / b if b > 0 else float("inf")

    def rounds_text(values, digits=2):
        return "rounds " + " ".join(f"{v:.{digits}f}" for v in values)

    def picture_wakes(sample):
        """Wakes of the whole program per new picture, the sound's own thread aside."""
        sound = sum(v for name, v in sample.wakes.items() if name.startswith("SDLAudio"))
        return (sample.total_wakes - sound) / sample.pictures if sample.pictures else float("inf")

    print(f"Orbisk beside GtkBalls under one Xvfb: {rounds} interleaved rounds of {seconds:.0f} s, medians "
          f"(each round's value after them); CPU of the whole process per 20 s.")
    print()
    print("| figure | Orbisk | GtkBalls | ratio | goal | wakes/s, Orbisk (by thread) | wakes/s, GtkBalls |")
    print("| --- | --- | --- | --- | --- | --- | --- |")
    ratios = [ratio(a.cpu_ms, b.cpu_ms) for a, b in zip(figures["menu"], figures["peer_idle"])]
    r = statistics.median(ratios)
    print(f"| menu with music, idle | {menu[0]:.0f} ms, {menu[1]:.1f} wakes/s | {peer_idle[0]:.0f} ms | "
          f"{r:.2f} ({rounds_text(ratios)}) | at most 0.5 x and 12 wakes/s: {verdict(r <= 0.5 and menu[1] <= 12)} | "
          f"{wakes_text(menu[2])} | {peer_idle[1]:.1f} |")
    print(f"| static screen, music and effects off | {static[0]:.0f} ms, {static[1]:.1f} wakes/s "
          f"({rounds_text([x.total_wakes for x in figures['static']], 1)}) | — | — | "
          f"at most 1 wake/s: {verdict(static[1] <= 1.0)} | {wakes_text(static[2])} | — |")
    print(f"| paused by its button (minimised), music and effects off | {minimised[0]:.0f} ms, "
          f"{minimised[1]:.1f} wakes/s ({rounds_text([x.total_wakes for x in figures['minimised']], 1)}) | — | — | "
          f"at most 1 wake/s: {verdict(minimised[1] <= 1.0)} | {wakes_text(minimised[2])} | — |")
    ratios = [ratio(a.cpu_ms, b.cpu_ms) for a, b in zip(figures["selected"], figures["peer_selected"])]
    r = statistics.median(ratios)
    print(f"| a planet selected (a ball selected) | {selected[0]:.0f} ms, {selected[1]:.1f} wakes/s | "
          f"{peer_selected[0]:.0f} ms | {r:.2f} ({rounds_text(ratios)}) | at most 0.75 x in every round: "
          f"{verdict(max(ratios) <= 0.75)} | {wakes_text(selected[2])} | {peer_selected[1]:.1f} |")
    per_picture = [picture_wakes(x) for x in figures["selected"]]
    peer_per_picture = [x.total_wakes / x.pictures if x.pictures else float("inf") for x in figures["peer_selected"]]
    pictures = statistics.median(x.pictures or 0 for x in figures["selected"])
    peer_pictures = statistics.median(x.pictures or 0 for x in figures["peer_selected"])
    p = statistics.median(per_picture)
    print(f"| the same: wakes per new picture shown, sound aside | {p:.2f} at {pictures:.1f} pictures/s "
          f"({rounds_text(per_picture)}) | {statistics.median(peer_per_picture):.2f} at {peer_pictures:.1f} "
          f"pictures/s | — | at most 1.3: {verdict(p <= 1.3)} | | |")
    starts_per_round = max(1, starts // rounds)
    ratios = [ratio(statistics.median(maps["orbisk"][i * starts_per_round:(i + 1) * starts_per_round] or [0]),
                    statistics.median(maps["peer"][i * starts_per_round:(i + 1) * starts_per_round] or [1]))
              for i in range(rounds)]
    r = ratio(start_o, start_p)
    print(f"| start to the window mapped (median of {len(maps['orbisk'])}) | {start_o:.0f} ms | {start_p:.0f} ms | "
          f"{r:.2f} ({rounds_text(ratios)}) | at most 0.5 x: {verdict(r <= 0.5)} | | |")
    if to_menu:
        menu_ms = statistics.median(to_menu)
        ratios = [ratio(statistics.median(to_menu[i * starts_per_round:(i + 1) * starts_per_round] or [0]),
                        statistics.median(maps["peer"][i * starts_per_round:(i + 1) * starts_per_round] or [1]))
                  for i in range(rounds)]
        r = ratio(menu_ms, start_p)
        print(f"| start to the menu taking input, a key pressed as the window maps (median of {len(to_menu)}) | "
              f"{menu_ms:.0f} ms | {start_p:.0f} ms (its window mapped) | {r:.2f} ({rounds_text(ratios)}) | "
              f"at most 1 x: {verdict(r <= 1.0)} | | |")
    for what, values in (("PSS", pss), ("RSS", rss)):
        ratios = [ratio(a, b) for a, b in zip(values["orbisk"], values["peer"])]
        o, q = statistics.median(values["orbisk"]), statistics.median(values["peer"])
        r = ratio(o, q)
        goal = f"at most 0.75 x: {verdict(r <= 0.75)}" if what == "PSS" else "— (counts shared libraries whole)"
        print(f"| memory while playing, {what} | {o:.1f} MB | {q:.1f} MB | {r:.2f} ({rounds_text(ratios)}) | "
              f"{goal} | | |")
    print()
    print("| Orbisk alone | measured | budget | ratio to budget (at most 1 is within) |")
    print("| --- | --- | --- | --- |")
    for what, measured, budget, value in benches:
        print(f"| {what} | {measured} | {budget} | {'—' if value is None else f'{value:.2f}'} |")
    print(f"| start to the first presented frame (median of {n}, as the program notes it) | {shim_frame:.1f} ms | "
          f"150 ms | {shim_frame / 150.0:.2f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
