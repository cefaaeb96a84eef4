#!/usr/bin/python3
"""Prints the characters the game can draw, for cutting the page's fonts down to them:
everything in the asset files (word tables, scenes, picture collections, avatars) and in the
string literals of the sources, escapes decoded as the compiler does ("\\xE2\\x80\\xA2" is the
mask dot), plus the digits and what joins emoji.
  font-chars.py ROOT [--hangul]
--hangul adds the 2,350 common Hangul syllables (those of KS X 1001), for the fuller Korean
font the page fetches when a player writes a syllable the word tables lack."""
import pathlib
import re
import sys

SIMPLE = {"n": 10, "t": 9, "r": 13, "0": 0, "a": 7, "b": 8, "f": 12, "v": 11}


def literal_text(body):
    """The text of a C++ string literal's body (between the quotes), as UTF-8 decoded."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\" or i + 1 == len(body):
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9A-Fa-f]{1,2}", body[i + 2:])
            if m:
                out.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
                continue
        elif e in "uU":
            n = 4 if e == "u" else 8
            digits = body[i + 2:i + 2 + n]
            if re.fullmatch(r"[0-9A-Fa-f]{%d}" % n, digits):
                out += chr(int(digits, 16)).encode("utf-8", "ignore")
                i += 2 + n
                continue
        elif re.match(r"[0-7]", e):
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
            continue
        elif e in SIMPLE:
            out.append(SIMPLE[e])
            i += 2
            continue
        out += e.encode("utf-8")  # \" \\ \' \?
        i += 2
    return out.decode("utf-8", "ignore")


def source_chars(text):
    chars = set()
    for m in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', text):
        chars |= set(literal_text(m.group(1)))
    return chars


def game_chars(root):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars |= {"\u00a0", "\u2026", "\ufe0f", "\u200d", "\u20e3"}
    # The jamo a Korean input method shows while it composes a syllable.
    chars |= set(chr(c) for c in range(0x3131, 0x318F))
    for path in (root / "assets").rglob("*"):
        if path.is_file() and path.suffix in (".json", ".txt"):
            chars |= set(path.read_text(encoding="utf-8"))
    for path in (root / "src").rglob("*"):
        if path.is_file() and path.suffix in (".cpp", ".h"):
            chars |= source_chars(path.read_text(encoding="utf-8"))
    return sorted(c for c in chars if c >= " " and c not in "\x7f\ufeff")


def common_hangul():
    """The syllables of KS X 1001 (EUC-KR rows 0xB0-0xC8), as Python's codec holds them."""
    out = set()
    for lead in range(0xB0, 0xC9):
        for trail in range(0xA1, 0xFF):
            try:
                out.add(bytes([lead, trail]).decode("euc_kr"))
            except UnicodeDecodeError:
                pass
    return out


if __name__ == "__main__":
    chars = game_chars(pathlib.Path(sys.argv[1]))
    if "--hangul" in sys.argv[2:]:
        chars = sorted(set(chars) | common_hangul())
    sys.stdout.write(",".join("U+%04X" % ord(c) for c in chars) + "\n")
