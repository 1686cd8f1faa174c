#!/usr/bin/env python3
"""Writes a zip archive for tests: make_zip.py OUT ENTRIES, ENTRIES being a JSON list.

Each entry: "name"; "data" (text) or "random" (that many bytes, the same for the same entry index);
"mode" (the Unix mode, default a plain file 0644 or a folder for a name ending in "/"); "stored"
(true: no compression); "size_lie" (added to the size the central directory records, after the
archive is written, so the directory no longer tells the truth).
"""
import json
import random
import struct
import sys
import zipfile


def main():
    out, entries = sys.argv[1], json.loads(sys.argv[2])
    lies = {}
    with zipfile.ZipFile(out, "w") as archive:
        for index, entry in enumerate(entries):
            name = entry["name"]
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.create_system = 3
            folder = name.endswith("/")
            mode = entry.get("mode", 0o40755 if folder else 0o100644)
            info.external_attr = (mode << 16) | (0x10 if folder else 0)
            info.compress_type = zipfile.ZIP_STORED if entry.get("stored") or folder else zipfile.ZIP_DEFLATED
            if "random" in entry:
                data = random.Random(index).randbytes(entry["random"])
            else:
                data = entry.get("data", "").encode("utf-8")
            archive.writestr(info, data)
            if "size_lie" in entry:
                lies[index] = entry["size_lie"]
    if not lies:
        return
    with open(out, "r+b") as f:
        data = bytearray(f.read())
        end = data.rfind(b"PK\x05\x06")
        at = struct.unpack_from("<I", data, end + 16)[0]
        for index in range(struct.unpack_from("<H", data, end + 10)[0]):
            names, extra, comment = struct.unpack_from("<HHH", data, at + 28)
            if index in lies:
                size = struct.unpack_from("<I", data, at + 24)[0]
                struct.pack_into("<I", data, at + 24, size + lies[index])
            at += 46 + names + extra + comment
        f.seek(0)
        f.write(data)


if __name__ == "__main__":
    main()
