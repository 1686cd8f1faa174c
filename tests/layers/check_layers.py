#!/usr/bin/env python3
"""Fails, naming the file and the include, when a source includes a layer above its own.

Layers, from the floor up: shared/ (both programs), console/, game/, port/ (the game program);
the disc reader port/disc/, the PNG writer port/pictures/png.* and the online service client
launcher/service/ stand on shared/ alone so the launcher can link them; tools/ is never reached by
the programs.
"""
import os
import re
import sys
import tempfile

# Most specific folder first: the first prefix a file's path starts with decides its rule.
RULES = [
    ("port/disc/", ["port/disc/", "shared/"]),
    ("port/pictures/png.", ["port/pictures/png.", "shared/"]),
    ("launcher/service/", ["launcher/service/", "shared/"]),
    ("shared/", ["shared/"]),
    ("console/", ["console/", "shared/"]),
    ("game/", ["game/", "console/", "shared/"]),
    ("port/", ["port/", "game/", "console/", "shared/", "launcher/service/"]),
    ("launcher/", ["launcher/", "shared/", "port/disc/", "port/pictures/png.h"]),
    ("tools/", ["tools/", "console/", "shared/", "port/disc/"]),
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
        put("shared/ini.h", '#include "shared/file_replace.h"\n')
        put("console/machine/machine.h", '#include "console/archive.h"\n#include "port/port.h"\n')
        put("port/disc/disc_image.h", '#include "console/types.h"\n')
        put("port/entry.cpp", '#include "launcher/service/client.h"\n#include "launcher/app.h"\n')
        put("launcher/app.cpp", '#include "port/disc/disc_image.h"\n#include "port/pictures/png.h"\n')
        put("port/pictures/png.cpp", '#include "port/pictures/png.h"\n#include "port/port.h"\n')
        put("game/CMakeLists.txt", "add_custom_command(OUTPUT x COMMAND nemrecomp_translate)\n")
        put("port/CMakeLists.txt", "target_link_libraries(kestrune PRIVATE nemrecomp_translate)\n")
        found = wrong_includes(root)
        expected = [
            'console/machine/machine.h includes "port/port.h"',
            'port/disc/disc_image.h includes "console/types.h"',
            'port/entry.cpp includes "launcher/app.h"',
            'port/pictures/png.cpp includes "port/port.h"',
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
