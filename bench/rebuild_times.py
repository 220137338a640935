#!/usr/bin/env python3
"""How long the build takes after one source file of the app code is touched.

For each file: touch it, run `cmake --build BUILD -jN` and take the wall time of that build (the file's
compile, its library's link and whatever else the build finds to do). The build is brought up to date
first, and the time of a build with nothing to do is given too (the build tool's own walk). The load
average of the machine is printed beside each figure, since other work on the machine slows a compile.

    python3 bench/rebuild_times.py [--build build] [--jobs 4] [--rounds 1] [--over 2.0] [FILE ...]

Without FILE, every .cpp file of the app code (src/core, src/scripture, src/prayer, src/records, src/calm,
src/stats). With several rounds, each file's figure is the fastest of its rounds (the one least disturbed).
Not part of the tests: the figures depend on the machine.
"""
import argparse
import glob
import os
import subprocess
import sys
import time

APP_FOLDERS = ["core", "scripture", "prayer", "records", "calm", "stats"]


def build(build_dir, jobs):
    t0 = time.monotonic()
    r = subprocess.run(["cmake", "--build", build_dir, f"-j{jobs}"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    wall = time.monotonic() - t0
    if r.returncode != 0:
        sys.exit(f"rebuild_times: the build failed:\n{r.stderr}")
    return wall


def load():
    return os.getloadavg()[0]


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default="build")
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--rounds", type=int, default=1)
    p.add_argument("--over", type=float, default=2.0, help="the figure a rebuild should stay within (s)")
    p.add_argument("files", nargs="*")
    args = p.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    files = args.files or sorted(f for d in APP_FOLDERS for f in glob.glob(os.path.join(root, "src", d, "**", "*.cpp"),
                                                                            recursive=True))
    build(args.build, args.jobs)
    idle = min(build(args.build, args.jobs) for _ in range(3))
    print(f"a build with nothing to do: {idle:.2f} s (load {load():.1f})\n")
    times = {}
    for _ in range(args.rounds):
        for f in files:
            os.utime(f)
            before = load()
            wall = build(args.build, args.jobs)
            if f not in times or wall < times[f][0]:
                times[f] = (wall, before)
    print("| unit | rebuild (s) | load |")
    print("|---|---|---|")
    for f, (wall, before) in sorted(times.items(), key=lambda kv: -kv[1][0]):
        print(f"| {os.path.relpath(f, os.path.join(root, 'src'))} | {wall:.2f} | {before:.1f} |")
    within = sum(1 for wall, _ in times.values() if wall <= args.over)
    print(f"\n{within} of {len(times)} units rebuild within {args.over:g} s; "
          f"the slowest {max(w for w, _ in times.values()):.2f} s")


if __name__ == "__main__":
    main()
