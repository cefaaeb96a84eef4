#!/usr/bin/env python3
"""Start-up of the game with its local game server child against a run with none.

For each run: wall time from exec to the title's "first frame drawn" log line, to the moment
the game's first child process (the twinline-server seeder or server) shows up in /proc, and
to the "local server: listening" line. A child that appears after the first frame shows that
the server starts beside the title, not before it. Dummy video and audio drivers, software
renderer, a fresh data folder per run (so every "local" run also seeds its bots) unless --warm.

Usage: bench/server_child_startup.py [build/default/twinline] [--runs 5] [--warm]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import threading
import time


def children(pid):
    found = []
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/children") as f:
                found += f.read().split()
    except OSError:
        pass
    return found


def run(exe, server, data, frames):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               XDG_STATE_HOME=os.path.join(data, "state"), TWINLINE_DATA_DIR=os.path.join(data, "d"))
    t0 = time.monotonic()
    p = subprocess.Popen([exe, "--software-renderer", "--scene", "Title", "--server", server,
                          "--quit-after-frames", str(frames)],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    marks = {}

    def watch():
        while p.poll() is None and "child" not in marks:
            if children(p.pid):
                marks["child"] = (time.monotonic() - t0) * 1000
            time.sleep(0.0005)

    w = threading.Thread(target=watch)
    w.start()
    for line in p.stderr:
        now = (time.monotonic() - t0) * 1000
        if "first frame drawn" in line and "first" not in marks:
            marks["first"] = now
        if "local server: listening" in line and "listening" not in marks:
            marks["listening"] = now
    p.wait()
    w.join()
    return marks


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe", nargs="?", default="build/default/twinline")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--warm", action="store_true", help="keep the data folder (no seeding after the first run)")
    ap.add_argument("--frames", type=int, default=240)
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="tw_server_child_")
    try:
        run(a.exe, "none", os.path.join(work, "warmup"), 2)  # disk caches and the picture cache
        results = {"none": [], "local": []}
        for i in range(a.runs):  # interleaved, so that a busy moment of the machine hits both
            for server in results:
                data = os.path.join(work, server if a.warm else f"{server}{i}")
                results[server].append(run(a.exe, server, data, a.frames))
        for server, rows in results.items():
            firsts = [r["first"] for r in rows if "first" in r]
            line = f"--server {server}: exec to first frame median {statistics.median(firsts):.1f} ms " \
                   f"(runs: {', '.join(f'{v:.1f}' for v in firsts)})"
            if server == "local":
                kids = [r.get("child", float("nan")) for r in rows]
                listen = [r.get("listening", float("nan")) for r in rows]
                after = sum(1 for r in rows if r.get("child", 0) > r.get("first", 1e9))
                line += f"\n  first child process at (ms): {', '.join(f'{v:.1f}' for v in kids)}" \
                        f"\n  server listening at (ms): {', '.join(f'{v:.1f}' for v in listen)}" \
                        f"\n  child started after the first frame in {after} of {len(rows)} runs"
            print(line)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
