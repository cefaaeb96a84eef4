#!/usr/bin/env python3
"""Plays one level through the automation driver: taps the board's hint pair ("availableMatch")
until the board is empty or time runs out. Prints a summary; exit code 0 when the board emptied.

Usage: bench/engine_play_level.py [path/to/twinline] [mode] [--screenshots]
"""
import json
import subprocess
import sys
import tempfile

binary = sys.argv[1] if len(sys.argv) > 1 else "build/default/twinline"
mode = int(sys.argv[2]) if len(sys.argv) > 2 else 0
with_shots = "--screenshots" in sys.argv

data = tempfile.mkdtemp(prefix="tw_play_")
proc = subprocess.Popen([binary, "--headless", "--drive"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL, text=True)


def send(cmd):
    proc.stdin.write(json.dumps(cmd) + "\n")
    proc.stdin.flush()
    return json.loads(proc.stdout.readline())


send({"cmd": "start", "dataDir": data, "seed": 11, "width": 1280, "height": 720})
send({"cmd": "storeSet", "key": "game_mode", "value": mode})
send({"cmd": "load", "scene": "Main"})
send({"cmd": "advance", "frames": 5})  # the level sets itself up on its first frames
state = send({"cmd": "state"})
if "board" not in state:
    print("no board in Main yet: nothing to play")
    send({"cmd": "quit"})
    sys.exit(2)
pairs = 0
for _ in range(2000):
    board = state.get("board")
    if not board or not any(v for row in board["picInfos"] for v in row):
        break
    match = board.get("availableMatch") or []
    if len(match) < 2:
        send({"cmd": "advance", "seconds": 0.1})
    else:
        (ax, ay), (bx, by) = match[0], match[1]
        send({"cmd": "tapCell", "row": ax, "col": ay})
        send({"cmd": "tapCell", "row": bx, "col": by})
        pairs += 1
        if with_shots and pairs % 10 == 0:
            send({"cmd": "screenshot", "path": f"{data}/pair{pairs}.png"})
        send({"cmd": "advance", "seconds": 0.6})
    state = send({"cmd": "state"})
board = state.get("board") or {}
left = sum(1 for row in board.get("picInfos", []) for v in row if v)
print(json.dumps({"pairs": pairs, "tilesLeft": left, "scene": state.get("scene"), "level": state.get("level")}))
send({"cmd": "quit"})
proc.wait()
sys.exit(0 if left == 0 else 1)
