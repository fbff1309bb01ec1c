#!/usr/bin/env python3
"""Compares the frames two builds show over the same scripted plays.

    scripts/frame-sequence.py BUILD_A BUILD_B [--jobs N] [--keep DIR]

Every test that the builds register with CTest, and the tour
(tools/tour/orbisk_tour), runs once per build with ORBISK_FRAME_LOG set: the
whole-program harness then writes, for each frame handed to the window that
differs from the one before, the virtual time since its start and a hash of
the frame's pixels. The logs of the two builds must be the same, line for
line; the script prints what it compared and every difference, and exits 1
when there is one. A test that only one build has is named, not compared. Runs whose frames depend on real time are left out (a
child process killed at a random moment).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

# Plays whose frames depend on when a real clock or signal strikes.
NOT_REPEATABLE = ("SessionFaults.KilledAtAnyMomentTheFileReadsBackWhole",
                  "ResumeFaults.KilledAtAnyMomentTheLastOrTheTurnBeforeComesBack")
from concurrent.futures import ThreadPoolExecutor


def ctest_commands(build):
    out = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True, text=True,
                         check=True).stdout
    tests = []
    for test in json.loads(out)["tests"]:
        env = {}
        workdir = build
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                env.update(dict(v.split("=", 1) for v in prop["value"]))
            if prop["name"] == "WORKING_DIRECTORY":
                workdir = prop["value"]
        tests.append((test["name"], test["command"], env, workdir))
    return tests


def run_one(name, command, env, workdir, log):
    full = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ORBISK_FRAME_LOG=log)
    full.update(env)
    try:
        result = subprocess.run(command, env=full, cwd=workdir, capture_output=True, timeout=600)
        return result.returncode
    except subprocess.TimeoutExpired:
        return -1


def record(build, folder, jobs):
    os.makedirs(folder, exist_ok=True)
    jobs_list = []
    for name, command, env, workdir in ctest_commands(build):
        if name in NOT_REPEATABLE:
            continue
        jobs_list.append((name, command, env, workdir, os.path.join(folder, name.replace("/", "_") + ".log")))
    tour = os.path.join(build, "tools", "tour", "orbisk_tour")
    pictures = None
    if os.path.exists(tour):
        pictures = tempfile.mkdtemp(prefix="orbisk-tour-")
        jobs_list.append(("tour", [tour, pictures], {}, build, os.path.join(folder, "tour.log")))
    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        results = pool.map(lambda j: (j[0], run_one(*j)), jobs_list)
        for name, code in results:
            if code != 0:
                failed.append(name)
    if pictures:
        shutil.rmtree(pictures, ignore_errors=True)
    return failed


def read(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--keep", help="keep the logs in this folder")
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="orbisk-frames-")
    logs = {}
    for side, build in (("a", args.a), ("b", args.b)):
        failed = record(os.path.abspath(build), os.path.join(work, side), args.jobs)
        if failed:
            print(f"{build}: {len(failed)} runs failed: {', '.join(failed[:10])}")
        logs[side] = os.path.join(work, side)
    names = sorted(set(os.listdir(logs["a"])) | set(os.listdir(logs["b"])))
    plays = frames = 0
    differences = []
    only = []
    for name in names:
        a = read(os.path.join(logs["a"], name))
        b = read(os.path.join(logs["b"], name))
        if a is None or b is None:
            only.append(f"{name[:-4]} (only in {args.b if a is None else args.a})")
            continue
        plays += sum(1 for line in a if line.startswith("=="))
        frames += sum(1 for line in a if not line.startswith("=="))
        if a != b:
            at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            differences.append(f"{name}: {len(a)} against {len(b)} lines, first difference at line {at + 1}: "
                               f"{a[at] if at < len(a) else '(end)'} | {b[at] if at < len(b) else '(end)'}")
    print(f"frame sequences: {len(names) - len(only)} runs in both, {plays} scripted plays, "
          f"{frames} frames (time + hash) compared")
    for line in only:
        print("  not compared:", line)
    for line in differences:
        print("  DIFFERS", line)
    print("identical" if not differences else f"{len(differences)} runs differ")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
