#!/usr/bin/env python3
"""Fails when a source file includes a folder its layer may not use (docs/architecture.md).

Every target sees the whole of src/, so the compiler alone would accept a wrong include; this
check is part of every build. Usage: check_layers.py SOURCE_DIR
"""
import os
import re
import sys

# What each folder may include besides itself. Game folders also see the engine and the two
# plain libraries; the order is the one their libraries link in (CMakeLists.txt).
PLAIN = ["board/rules", "account/wire"]
GAME = {
    "lang": [],
    "state": [],
    "board": [],
    "rewards": ["lang", "state"],
    "menus": ["rewards", "lang", "state"],
    "play": ["board", "menus", "rewards", "lang", "state"],
    "account": ["menus", "lang", "state"],
    "battle": ["account", "play", "menus", "rewards", "lang", "state"],
}
SERVER = {
    "server/protocol": [],
    "server/data": [],
    "server/storage": ["server/protocol"],
    "server/service": ["server/storage", "server/protocol", "server/data"],
    "server/seed": ["server/service", "server/storage", "server/protocol", "server/data"],
    "server/http": ["server/service", "server/protocol"],
    "server/web": ["server/http", "server/protocol"],
}
SERVER_FOLDERS = sorted(SERVER)

# Outside libraries that only the platform, the app and the server may include.
PLATFORM_ONLY = re.compile(
    r"^(SDL[^/]*\.h|curl/|sqlite3\.h|unicode/|fontconfig/|systemd/|emscripten|httplib\.h|pqxx|sodium)")
# The plain libraries take nothing but the standard library and the JSON reader.
NOT_PLAIN = re.compile(r"^(spdlog/|fmt/|CLI/)")

# The engine, the game and the plain libraries read no file and no environment themselves: the
# app hands them the asset source, the scene source and the options it decided.
READS_ITSELF = re.compile(r"\b(getenv|secure_getenv|fopen|ifstream|ofstream|fstream)\b|/proc/self")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def allowed(folder):
    """The folders `folder` may include, or None for "anything in src/"."""
    if folder in PLAIN:
        return [folder]
    if folder == "engine":
        return ["engine", "board/rules"]
    if folder in GAME:
        return [folder, "engine"] + PLAIN + GAME[folder]
    if folder.startswith("platform/"):
        return ["engine", "platform/*"] + PLAIN
    if folder == "app":
        return None
    if folder in SERVER:
        return [folder] + SERVER[folder] + PLAIN
    if folder == "server":
        return ["server"] + SERVER_FOLDERS + PLAIN
    return []


def folder_of_src(rel):
    """The layer of a path under src/ (file or include), e.g. board/rules, platform/net, play."""
    parts = rel.split("/")
    if len(parts) >= 3 and "/".join(parts[:2]) in PLAIN:
        return "/".join(parts[:2])
    if parts[0] == "platform" and len(parts) >= 3:
        return "platform/" + parts[1]
    return parts[0]


def include_target(file_folder, name):
    """The layer an include names, as seen from a file of `file_folder`."""
    if file_folder == "server" or file_folder.startswith("server/"):
        first = name.split("/")[0]
        if "server/" + first in SERVER:
            return "server/" + first
    return folder_of_src(name)


def permits(rules, target):
    if rules is None:
        return True
    for r in rules:
        if r == target or (r.endswith("/*") and target.startswith(r[:-1])):
            return True
    return False


def check(root):
    faults = []
    for base in ("src", "server"):
        for dirpath, _, files in os.walk(os.path.join(root, base)):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, os.path.join(root, base)).replace(os.sep, "/")
                if base == "src":
                    folder = folder_of_src(rel)
                else:
                    first = rel.split("/")[0]
                    folder = "server/" + first if "/" in rel else "server"
                rules = allowed(folder)
                pure = folder == "engine" or folder in GAME or folder in PLAIN
                with open(path, encoding="utf-8", errors="replace") as fh:
                    for n, line in enumerate(fh, 1):
                        code = line.split("//")[0]
                        if pure and READS_ITSELF.search(code):
                            faults.append(f"{base}/{rel}:{n}: {folder}/ reads files or the environment "
                                          "itself; the app hands that down")
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, name = m.groups()
                        where = f"{base}/{rel}:{n}"
                        if name.endswith(".cpp") or ".." in name.split("/"):
                            faults.append(f"{where}: includes {name}: only headers of its own layers")
                        elif kind == "<":
                            plain = folder in PLAIN
                            if (folder == "engine" or folder in GAME or plain) and PLATFORM_ONLY.match(name):
                                faults.append(f"{where}: <{name}> belongs to the platform, not {folder}/")
                            elif plain and NOT_PLAIN.match(name):
                                faults.append(f"{where}: <{name}>: {folder}/ uses only the standard library and nlohmann-json")
                        elif "/" in name:
                            target = include_target(folder, name)
                            if target != folder and not permits(rules, target):
                                faults.append(f"{where}: {folder}/ may not include {name} ({target}/)")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(root)
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f"check_layers: {len(faults)} fault(s) against the layers of docs/architecture.md",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
