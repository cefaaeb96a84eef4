#!/usr/bin/env python3
"""Pictures of a battle in every language, through the driver against a seeded local server:
the title's battle panel, the start panel, a battle in play, the result panel, the lobby with its
panels, and, after the server's clock has moved a week on, the award and the week's lists.
Writes PNGs beside this file (or into OUT_DIR).

    docs/shots/battle/take_shots.py [build/default] [WxH]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from driver import Driver  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/default"
SIZE = sys.argv[2] if len(sys.argv) > 2 else "1280x720"
OUT = os.environ.get("OUT_DIR", HERE)
LANGS = ["en", "vi", "kr", "es", "fr"]


class Game(Driver):
    def __init__(self, data, server, lang):
        w, h = SIZE.split("x")
        super().__init__(
            [f"{BUILD}/twinline", "--headless", "--drive", "--data-dir", data, "--server", server,
             "--lang", lang, "--size", SIZE, "--seed", "3"])
        self.send({"cmd": "start", "scene": "Title", "online": True, "width": int(w), "height": int(h)})

    def advance(self, seconds):
        return self.send({"cmd": "advance", "seconds": seconds})

    def click(self, name):
        return self.send({"cmd": "click", "name": name})

    def wait(self, cond, seconds=30):
        until = time.time() + seconds
        while time.time() < until:
            s = self.state()
            if cond(s):
                return s
            self.send({"cmd": "advance", "frames": 1})
            time.sleep(0.005)
        raise RuntimeError("timed out")

    def shot(self, name):
        path = os.path.join(OUT, name + ".png")
        self.send({"cmd": "screenshot", "path": path})
        print(path)

    def quit(self):
        self.send({"cmd": "quit"})
        self.p.wait()


def visible(s, name):
    return s["controls"].get(name, {}).get("visible", False)


def tap_pair(g):
    m = g.state().get("board", {}).get("availableMatch", [])
    if len(m) == 2:
        for cell in m:
            g.send({"cmd": "tapCell", "row": cell[0], "col": cell[1]})


def start_server(work, extra=()):
    if os.path.exists(f"{work}/port"):
        os.remove(f"{work}/port")
    server = subprocess.Popen(
        [f"{BUILD}/server/twinline-server", "--data-dir", f"{work}/server", "--listen", "127.0.0.1:0",
         "--port-file", f"{work}/port", "--min-rank-cups", "1", *extra],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(500):
        if os.path.exists(f"{work}/port"):
            break
        time.sleep(0.02)
    return server, "http://127.0.0.1:%s/" % open(f"{work}/port").read().strip()


def panels(g, lang, names):
    for button, panel in names:
        if visible(g.state(), button):
            g.click(button)
            g.advance(1.0)
            # The weekly list arrives from the server in real time, not game time.
            try:
                g.wait(lambda s: not visible(s, "weeklyLoading"), 10)
            except RuntimeError:
                print(f"{lang}: no weekly list", file=sys.stderr)
            g.advance(0.2)
            g.shot(f"lobby_{panel}_{lang}")
            g.send({"cmd": "back"})
            g.advance(0.3)


def battle_week(work, url, lang):
    g = Game(f"{work}/{lang}", url, lang)
    g.advance(0.5)
    g.click("accountButton")
    g.click("showRegisterBtn")
    g.send({"cmd": "type", "name": "registerUsernameInput", "text": "shots_" + lang})
    g.send({"cmd": "type", "name": "registerPasswordInput", "text": "secret-pass"})
    g.send({"cmd": "type", "name": "registerEmailInput", "text": f"shots_{lang}@example.com"})
    g.click("registerBtn")
    g.wait(lambda s: s["account"]["isLogined"] and not s["account"]["isSendingData"])
    g.click("accountCloseBtn")
    g.click("btnBattle")
    g.advance(0.5)
    g.shot(f"title_battle_{lang}")
    g.click("battleQuickBtn")
    g.wait(lambda s: s["scene"] == "Main")
    g.advance(1.2)
    g.shot(f"start_{lang}")
    g.advance(2.0)
    # Quicker than the bots, so that most players win and rank.
    for k in range(200):
        b = g.state().get("battle") or {}
        if b.get("ended"):
            break
        g.advance(0.8)
        tap_pair(g)
        if k == 6:
            g.advance(0.2)
            g.shot(f"play_{lang}")
    g.advance(3.0)
    g.shot(f"result_{lang}")
    g.click("battleEndBackBtn")
    g.advance(1.0)
    g.shot(f"lobby_{lang}")
    panels(g, lang, [("btnWeeklyCups", "weekcupPanel"), ("btnWeeklyReward", "weeklyRewardPanel"),
                     ("btnRewardInfo", "rewardInfoPanel")])
    g.quit()


def next_week(work, url, lang):
    g = Game(f"{work}/{lang}", url, lang)
    g.send({"cmd": "storeSet", "key": "last_send_battle", "value": 0})
    g.advance(0.5)
    g.click("btnBattle")
    g.click("battleLobbyBtn")
    try:
        g.wait(lambda s: (s.get("lobby") or {}).get("awardsPaid", 0) == 1, 10)
        g.advance(0.5)
        g.shot(f"lobby_award_{lang}")
        g.click("rewardValueCloseBtn")
    except RuntimeError:
        print(f"{lang}: no award", file=sys.stderr)
    panels(g, lang, [("btnLegends", "legendaryPanel"), ("btnPreviousTop", "previousTopCupsPanel"),
                     ("btnMyCups", "mycupsPanel")])
    g.quit()


def main():
    work = tempfile.mkdtemp(prefix="tw_shots_")
    subprocess.run([f"{BUILD}/server/twinline-server", "seed", "--bots", "20", "--data-dir", f"{work}/server"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = None
    try:
        server, url = start_server(work)
        for lang in LANGS:
            battle_week(work, url, lang)
        # A week later: the week's result, its award and lists.
        server.terminate()
        server.wait()
        server, url = start_server(work, ("--clock-offset", "604800"))
        for lang in LANGS:
            next_week(work, url, lang)
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
