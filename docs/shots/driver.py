"""The game's JSON driver over a pipe, shared by the picture scripts in the folders beside this file."""
import json
import subprocess
import sys


class Driver:
    def __init__(self, argv):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)

    def send(self, cmd):
        self.p.stdin.write(json.dumps(cmd) + "\n")
        self.p.stdin.flush()
        a = json.loads(self.p.stdout.readline())
        if not a.get("ok"):
            print("refused:", cmd, a, file=sys.stderr)
        return a

    def state(self):
        return self.send({"cmd": "state"})
