#!/usr/bin/env python3
"""Turns the translation tables (one "English<TAB>translation" a line) into a C++ source.

In a table, "\\n" stands for a line break, "\\t" for a tab and "\\\\" for a backslash; blank lines
and lines starting with "#" are skipped. A line without exactly one tab, an empty side or an
English text given twice stops the build with the file and line named.
"""
import sys


def unescape(text, where):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in "nt\\":
                sys.exit(f"{where}: a backslash stands before no n, t or backslash")
            out.append({"n": "\n", "t": "\t", "\\": "\\"}[text[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def literal(text):
    body = []
    for b in text.encode("utf-8"):
        if b in (0x22, 0x5C):
            body.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F and chr(b) != "?":
            body.append(chr(b))
        else:
            # Octal escapes end by themselves, so the next character cannot join them; "?" is
            # escaped against trigraphs.
            body.append("\\%03o" % b)
    return '"' + "".join(body) + '"'


def read_table(path):
    pairs, seen = [], {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            where = f"{path}:{number}"
            fields = line.split("\t")
            if len(fields) != 2 or not fields[0] or not fields[1]:
                sys.exit(f"{where}: a row is the English text, one tab and the translation")
            english, translation = unescape(fields[0], where), unescape(fields[1], where)
            if english in seen:
                sys.exit(f"{where}: the English text is already on line {seen[english]}")
            seen[english] = number
            pairs.append((english, translation))
    return pairs


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: embed_tables.py OUT.cpp PORTUGUESE.tsv SPANISH.tsv")
    out, portuguese, spanish = sys.argv[1:]
    lines = ['// Made by shared/i18n/embed_tables.py from the tables beside it.',
             '#include "shared/i18n/i18n.h"', "", "namespace recomp::i18n {", ""]
    for name, path in (("kPortuguese", portuguese), ("kSpanish", spanish)):
        pairs = read_table(path)
        lines.append(f"const TextPair {name}[] = {{")
        for english, translation in pairs:
            lines.append(f"    {{{literal(english)}, {literal(translation)}}},")
        lines.append("};")
        lines.append(f"const size_t {name}Count = {len(pairs)};")
        lines.append("")
    lines.append("}  // namespace recomp::i18n")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


main()
