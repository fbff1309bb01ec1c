"""Whole-program measurements in a real window, each printed as a ratio to its budget.

usage: measure.py BINARY SHIM WORKDIR [--seconds N] [--starts N] [--bench BENCH_DIR]

With --bench, the drawing, mixer, player and path benchmarks of that build's
bench folder run first (medians of five repetitions) and join the table.

- start to the window shown and to the first presented frame (median of
  several starts; the preloaded shim notes both);
- CPU of the whole process (every thread) over N seconds on the menu with
  the front-end music playing, and in a game with a planet selected;
- resident memory while playing (now and at its peak).
DISPLAY names the X server; XDG_CONFIG_HOME and XDG_RUNTIME_DIR are private.
"""

import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "window"))
from orbiskwin import MENU_ITEMS, Game, best_move, cell_centre  # noqa: E402

BUDGETS = {
    "start_window_ms": 100.0,
    "start_frame_ms": 150.0,
    "cpu_menu_ms": 50.0,
    "cpu_selected_ms": 80.0,
    "rss_mb": 20.0,
}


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
    path = os.path.join(folder, "game", "bench_game_path")
    if os.path.exists(path):
        us = bench_median(path, "SearchPathWorstCase", None)[0]
        rows.append(("path search, worst case on an empty field", f"{us:.1f} us", "well under 1 ms",
                     us / 1000.0))
    return rows


def thread_ns(pid):
    """CPU time of each living thread, by thread id: (name, nanoseconds)."""
    threads = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                threads[task] = (name, int(f.read().split()[0]))
        except OSError:
            pass
    return threads


def measure_cpu(game, seconds, label):
    pid = game.proc.pid
    before = cpu_ns(pid)
    threads_before = thread_ns(pid)
    time.sleep(seconds)
    total = (cpu_ns(pid) - before) / 1e6
    if "--threads" in sys.argv:
        scale = 20.0 / seconds
        for task, (name, ns) in sorted(thread_ns(pid).items()):
            spent = (ns - threads_before.get(task, (name, 0))[1]) / 1e6 * scale
            print(f"  {label}: thread {task} {name}: {spent:.1f} ms per 20 s", file=sys.stderr)
    return total


def main():
    binary, shim, work = sys.argv[1], sys.argv[2], sys.argv[3]
    seconds = float(sys.argv[sys.argv.index("--seconds") + 1]) if "--seconds" in sys.argv else 20.0
    starts = int(sys.argv[sys.argv.index("--starts") + 1]) if "--starts" in sys.argv else 9
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    results = {}
    benches = bench_rows(sys.argv[sys.argv.index("--bench") + 1]) if "--bench" in sys.argv else []

    results["start_window_ms"], results["start_frame_ms"], n = measure_start(binary, shim, env, work, starts)

    game = Game(binary, env, work, "measure")
    try:
        game.find_window(30)
        game.wait_screen("menu", 30)
        time.sleep(1.0)   # the highlight and the first frames are done
        results["cpu_menu_ms"] = measure_cpu(game, seconds, "menu")

        game.click(MENU_ITEMS["play"])
        game.wait_screen("game", 20)
        field, _ = game.stable_field(30)
        plan = best_move(field)
        game.click(cell_centre(plan[1], plan[2]))
        time.sleep(1.0)
        results["cpu_selected_ms"] = measure_cpu(game, seconds, "selected")
        results["rss_mb"] = memory_kb(game.proc.pid, "VmRSS") / 1024.0
        peak = memory_kb(game.proc.pid, "VmHWM") / 1024.0
    finally:
        game.kill()

    scale = 20.0 / seconds   # budgets are per 20 s
    rows = [
        ("start to the window shown (median of %d)" % n, results["start_window_ms"], "ms", "start_window_ms"),
        ("start to the first presented frame", results["start_frame_ms"], "ms", "start_frame_ms"),
        ("CPU per 20 s, menu with music", results["cpu_menu_ms"] * scale, "ms", "cpu_menu_ms"),
        ("CPU per 20 s, a planet selected", results["cpu_selected_ms"] * scale, "ms", "cpu_selected_ms"),
        ("resident memory while playing (peak %.1f MB)" % peak, results["rss_mb"], "MB", "rss_mb"),
    ]
    print("| what | measured | budget | ratio to budget (at most 1 is within) |")
    print("| --- | --- | --- | --- |")
    for what, measured, budget, ratio in benches:
        print(f"| {what} | {measured} | {budget} | {ratio:.2f} |")
    for what, value, unit, key in rows:
        budget = BUDGETS[key]
        print(f"| {what} | {value:.1f} {unit} | {budget:.0f} {unit} | {value / budget:.2f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
