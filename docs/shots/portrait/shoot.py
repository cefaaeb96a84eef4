#!/usr/bin/env python3
"""Screenshots of every scene and panel at phone, tablet and desktop shapes, in a few languages.

    docs/shots/portrait/shoot.py BUILD/twinline OUTDIR [--sizes 390x844,...] [--langs en,vi,kr]

Each picture is one fresh driver run: start, the clicks that open the panel, a few frames, the
screenshot. A click the scene refuses (a control hidden in this state) is reported and skipped.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

# name -> (scene, commands before the picture)
FLOWS = {
    "title": ("Title", []),
    "settings": ("Title", [{"cmd": "click", "handler": "ClickShowSetting"}]),
    "language": ("Title", [{"cmd": "click", "handler": "ClickShowSetting"},
                           {"cmd": "click", "handler": "SettingUI.ClickShowLangPanel"}]),
    "help": ("Title", [{"cmd": "click", "handler": "ClickShowHelp"}]),
    "quit": ("Title", [{"cmd": "click", "handler": "ClickShowQuit"}]),
    "rubies": ("Title", [{"cmd": "click", "handler": "ClickShowBuyRubyPanel"}]),
    "freeruby": ("Title", [{"cmd": "click", "handler": "ClickShowBuyRubyPanel"},
                           {"cmd": "click", "handler": "ClickFreeRuby"}]),
    "levels": ("Title", [{"cmd": "click", "handler": "LevelPicker.open"}]),
    "battlemode": ("Title", [{"cmd": "click", "handler": "SelectModeUI.ClickShow"}]),
    "battle": ("Battle", []),
    "play": ("Main", []),
    "pause": ("Main", [{"cmd": "click", "handler": "ClickPause"}]),
    "collection": ("Main", [{"cmd": "click", "handler": "ClickShowCollectionPanel"}]),
    "saveme": ("Main", [{"cmd": "advance", "seconds": 400}]),
    "fail": ("Main", [{"cmd": "advance", "seconds": 400}, {"cmd": "click", "handler": "ClickCloseSaveMe"},
                      {"cmd": "advance", "seconds": 1}]),
    "hint": ("Main", [{"cmd": "click", "handler": "ClickSearch"}]),
    "line": ("Main", [{"cmd": "tapPair"}]),
    "win": ("Main", [{"cmd": "setBoard", "picInfos": "PAIR"}, {"cmd": "tapCell", "row": 1, "col": 1},
                     {"cmd": "tapCell", "row": 1, "col": 2}, {"cmd": "advance", "seconds": 3}]),
}


def pair_board():
    grid = [[0] * 16 for _ in range(10)]
    grid[1][1] = grid[1][2] = 3
    return grid


def shoot(binary, out, flow, size, lang):
    scene, cmds = FLOWS[flow]
    w, h = (int(v) for v in size.split("x"))
    data = tempfile.mkdtemp(prefix="tw-shot-")
    lines = [{"cmd": "start", "dataDir": data, "seed": 3, "width": w, "height": h, "lang": lang, "scene": scene},
             {"cmd": "advance", "frames": 3}]
    for c in cmds:
        c = dict(c)
        if c.get("picInfos") == "PAIR":
            c["picInfos"] = pair_board()
        lines += [c, {"cmd": "advance", "frames": 20}]
    path = os.path.join(out, f"{flow}_{size}_{lang}.png")
    lines += [{"cmd": "screenshot", "path": path}, {"cmd": "quit"}]
    p = subprocess.Popen([binary, "--headless", "--drive", "--server", "none"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def send(cmd):
        p.stdin.write(json.dumps(cmd) + "\n")
        p.stdin.flush()
        a = json.loads(p.stdout.readline())
        if not a.get("ok"):
            print(f"{flow} {size} {lang}: {cmd.get('cmd')} {cmd.get('handler', '')}: {a.get('error')}",
                  file=sys.stderr)
        return a

    for line in lines:
        if line["cmd"] == "tapPair":
            # The pair the board's own search holds, tapped: its line shows for half a second.
            pair = send({"cmd": "state"}).get("board", {}).get("availableMatch", [])
            for r, c in pair:
                send({"cmd": "tapCell", "row": r, "col": c})
            continue
        if line["cmd"] == "advance" and line.get("frames") == 20 and lines[lines.index(line) - 1]["cmd"] == "tapPair":
            line = {"cmd": "advance", "frames": 6}
        send(line)
    p.wait(timeout=60)
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("out")
    ap.add_argument("--sizes", default="390x844,540x1200,768x1024,844x390,1280x720,1200x540,1024x768")
    ap.add_argument("--langs", default="en,vi,kr")
    ap.add_argument("--flows", default=",".join(FLOWS))
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for flow in a.flows.split(","):
        for size in a.sizes.split(","):
            for lang in a.langs.split(","):
                shoot(a.binary, a.out, flow, size, lang)


if __name__ == "__main__":
    main()
