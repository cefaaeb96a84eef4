#!/usr/bin/python3
"""Prints the characters the game can draw, for cutting the page's fonts down to them:
everything in the asset files (word tables, scenes, picture collections, avatars) and in the
string literals of the sources, plus the digits and what joins emoji."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
chars = set(chr(c) for c in range(0x20, 0x7F))
chars |= {"\u00a0", "\u2026", "\ufe0f", "\u200d", "\u20e3"}
for path in (root / "assets").rglob("*"):
    if path.is_file() and path.suffix in (".json", ".txt"):
        chars |= set(path.read_text(encoding="utf-8"))
literal = re.compile(r'"(?:[^"\\\n]|\\.)*"')
for path in (root / "src").rglob("*"):
    if path.is_file() and path.suffix in (".cpp", ".h"):
        for line in path.read_text(encoding="utf-8").splitlines():
            for m in literal.findall(line):
                chars |= set(m)
chars = sorted(c for c in chars if c >= " " and c not in "\x7f")
sys.stdout.write(",".join("U+%04X" % ord(c) for c in chars) + "\n")
