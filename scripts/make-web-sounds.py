#!/usr/bin/env python3
"""The page's built-in sounds: copies every sound file of the given resource folders into SITE/sounds/ (the
page fetches each the first time it is played) and writes TABLE, a script that tells the page each sound's
file, length, channels and rate, read from the file's own headers, so that the app knows a clip at once.

Usage: make-web-sounds.py RESOURCES SITE TABLE FOLDER...   Standard library only. Ogg Vorbis and Ogg Opus.
"""
import json
import os
import shutil
import struct
import sys


def ogg_packets_and_end(data, path):
    """The first packet of the first logical stream and the last granule position of that stream."""
    pos, serial, first, granule = 0, None, b"", -1
    while pos < len(data):
        if data[pos:pos + 4] != b"OggS" or pos + 27 > len(data):
            raise SystemExit(f"{path}: damaged Ogg page at byte {pos}")
        page_granule, page_serial = struct.unpack("<qI", data[pos + 6:pos + 18])
        segments = data[pos + 26]
        lacing = data[pos + 27:pos + 27 + segments]
        body = pos + 27 + segments
        size = sum(lacing)
        if serial is None:
            serial = page_serial
            first_size = 0
            for n in lacing:
                first_size += n
                if n < 255:
                    break
            first = data[body:body + first_size]
        if page_serial == serial and page_granule >= 0:
            granule = page_granule
        pos = body + size
    return first, granule


def describe(path):
    data = open(path, "rb").read()
    header, granule = ogg_packets_and_end(data, path)
    if header[:7] == b"\x01vorbis" and len(header) >= 16:
        channels, rate = header[11], struct.unpack("<I", header[12:16])[0]
        frames = granule
    elif header[:8] == b"OpusHead" and len(header) >= 19:
        channels, pre_skip = header[9], struct.unpack("<H", header[10:12])[0]
        rate, frames = 48000, granule - pre_skip
    else:
        raise SystemExit(f"{path}: not an Ogg Vorbis or Opus sound")
    if channels < 1 or rate < 1 or frames <= 0:
        raise SystemExit(f"{path}: no sound in it")
    return {"length": frames / rate, "channels": channels, "frequency": rate, "frames": frames}


def main():
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    resources, site, table_path, folders = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    table = {}
    for folder in folders:
        for root, _, names in os.walk(os.path.join(resources, folder)):
            for name in sorted(names):
                source = os.path.join(root, name)
                rel = os.path.relpath(source, resources).replace(os.sep, "/")
                stem, ext = os.path.splitext(rel)
                if ext.lower() not in (".ogg", ".opus"):
                    continue
                entry = {"file": "sounds/" + rel}
                entry.update(describe(source))
                table[stem] = entry
                target = os.path.join(site, "sounds", rel)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copyfile(source, target + ".part")
                os.replace(target + ".part", target)
    text = ("// The page's built-in sounds (made by scripts/make-web-sounds.py): each file, length in seconds,\n"
            "// channels, rate and samples per channel.\n"
            "Module.quoraneSounds = {\n" +
            ",\n".join(json.dumps(k) + ": " + json.dumps(v, sort_keys=True) for k, v in sorted(table.items())) +
            "\n};\n")
    os.makedirs(os.path.dirname(os.path.abspath(table_path)), exist_ok=True)
    with open(table_path + ".part", "w") as f:
        f.write(text)
    os.replace(table_path + ".part", table_path)


main()
