#!/usr/bin/env python3
"""Fails, naming the file and the include, when a source includes a layer above its own.

Layers, from the floor up: shared/ (both programs, with the libraries both link: shared/disc/,
shared/png/, shared/service/), console/, game/, port/ (the game program); the launcher stands on
shared/ alone; tools/ is never reached by the programs. Each rule is a folder and the folders below it.
"""
import os
import re
import sys
import tempfile

RULES = [
    ("shared/", ["shared/"]),
    ("console/", ["console/", "shared/"]),
    ("game/", ["game/", "console/", "shared/"]),
    ("port/", ["port/", "game/", "console/", "shared/"]),
    ("launcher/", ["launcher/", "shared/"]),
    ("tools/", ["tools/", "console/", "shared/"]),
]
LAYER_FOLDERS = ("shared/", "console/", "game/", "port/", "launcher/", "tools/", "tests/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# A tools/ source compiled elsewhere, or a tools target linked (running one at build time is fine).
TOOLS_LINKED = re.compile(r"/tools/|target_link_libraries\([^)]*\b(nemrecomp_translate|nemrecomp_random_sh2)\b")
SOURCE = re.compile(r"\.(h|hpp|c|cc|cpp|inc)$")


def rule_for(path):
    for prefix, allowed in RULES:
        if path.startswith(prefix):
            return prefix, allowed
    return None, None


def wrong_includes(root):
    found = []
    for prefix, _ in RULES:
        # A rule may name files rather than a folder: walk the folder that holds them.
        top = os.path.join(root, prefix if prefix.endswith("/") else os.path.dirname(prefix))
        if not os.path.isdir(top):
            continue
        for folder, _, names in os.walk(top):
            for name in names:
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                if rule_for(rel)[0] != prefix:
                    continue  # a more specific rule owns it
                if SOURCE.search(name):
                    with open(full, encoding="utf-8", errors="replace") as f:
                        text = f.read()
                    for included in INCLUDE.findall(text):
                        if not included.startswith(LAYER_FOLDERS):
                            continue  # a file beside it or a system header
                        if not any(included.startswith(a) for a in rule_for(rel)[1]):
                            found.append(f'{rel} includes "{included}" ({prefix} may not reach it)')
                elif name == "CMakeLists.txt" and not prefix.startswith("tools/"):
                    with open(full, encoding="utf-8", errors="replace") as f:
                        if TOOLS_LINKED.search(f.read()):
                            found.append(f"{rel} compiles or links tools/, which no program may")
    return found


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def put(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        put("shared/settings/ini.h", '#include "shared/settings/file_replace.h"\n')
        put("shared/disc/disc_image.h", '#include "console/types.h"\n')
        put("console/machine/machine.h", '#include "console/archive.h"\n#include "port/port.h"\n')
        put("port/entry.cpp", '#include "shared/service/room.h"\n#include "launcher/app.h"\n')
        put("launcher/app.cpp", '#include "shared/disc/disc_image.h"\n#include "port/pictures/hud.h"\n')
        put("tools/translator/disc_input.cpp", '#include "shared/disc/disc_image.h"\n')
        put("game/CMakeLists.txt", "add_custom_command(OUTPUT x COMMAND nemrecomp_translate)\n")
        put("port/CMakeLists.txt", "target_link_libraries(kestrune PRIVATE nemrecomp_translate)\n")
        found = wrong_includes(root)
        expected = [
            'shared/disc/disc_image.h includes "console/types.h"',
            'console/machine/machine.h includes "port/port.h"',
            'port/entry.cpp includes "launcher/app.h"',
            'launcher/app.cpp includes "port/pictures/hud.h"',
            "port/CMakeLists.txt compiles or links tools/",
        ]
        for e in expected:
            if not any(line.startswith(e) for line in found):
                print(f"layers: the check missed: {e}")
                return 1
        if len(found) != len(expected):
            print("layers: the check named allowed includes:\n  " + "\n  ".join(found))
            return 1
    print("layers: the check names each wrong include and nothing else")
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2:
        print("usage: check_layers.py SOURCE_DIR | --self-test", file=sys.stderr)
        return 2
    found = wrong_includes(argv[1])
    for line in found:
        print("layers: " + line)
    if found:
        return 1
    print("layers: every include keeps to its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
