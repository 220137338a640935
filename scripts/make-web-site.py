#!/usr/bin/env python3
"""Finishes the page's site after the program is linked: the app's icons at the sizes an installed web app
shows (from resources/img/icon.png), and the offline worker with the list of the site's files and a cache
named after their contents, so that a new build replaces the old cache whole; the sounds (sounds/) are listed
apart, with a cache named after them alone. The files the site holds apart (extra/) are not listed: the worker
keeps each once the page has fetched it, in a cache named after them alone.

Usage: make-web-site.py SITE ICON   Standard library only.
"""
import hashlib
import os
import struct
import sys
import zlib


def read_png(path):
    """The pixels of an 8-bit RGBA or RGB PNG without interlacing, as rows of RGBA tuples."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG picture")
    pos, idat, w, h, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if tag == b"IHDR":
            w, h, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or kind not in (2, 6) or interlace:
                raise SystemExit(f"{path}: only 8-bit RGB or RGBA pictures without interlacing are read")
        elif tag == b"IDAT":
            idat += body
    channels = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        px = [tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3 else ())
              for x in range(w)]
        rows.append(px)
    return w, h, rows


def scaled(w, h, rows, side):
    """The picture at side x side pixels, sampled bilinearly (premultiplied, so edges keep their colour)."""
    out = []
    for y in range(side):
        sy = min(max((y + 0.5) * h / side - 0.5, 0), h - 1)
        y0 = int(sy)
        y1, fy = min(y0 + 1, h - 1), sy - int(sy)
        line = bytearray()
        for x in range(side):
            sx = min(max((x + 0.5) * w / side - 0.5, 0), w - 1)
            x0 = int(sx)
            x1, fx = min(x0 + 1, w - 1), sx - int(sx)
            acc = [0.0] * 4
            for px, k in ((rows[y0][x0], (1 - fx) * (1 - fy)), (rows[y0][x1], fx * (1 - fy)),
                          (rows[y1][x0], (1 - fx) * fy), (rows[y1][x1], fx * fy)):
                a = px[3] / 255 * k
                acc[0] += px[0] * a
                acc[1] += px[1] * a
                acc[2] += px[2] * a
                acc[3] += a
            if acc[3] > 0:
                line.extend(round(acc[i] / acc[3]) for i in range(3))
            else:
                line.extend((0, 0, 0))
            line.append(round(acc[3] * 255))
        out.append(bytes(line))
    return out


def write_png(path, side, rows):
    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    site, icon = sys.argv[1], sys.argv[2]
    w, h, rows = read_png(icon)
    os.makedirs(os.path.join(site, "icons"), exist_ok=True)
    for side in (192, 512):
        write_png(os.path.join(site, "icons", f"icon-{side}.png"), side, scaled(w, h, rows, side))

    files = []
    for folder, _, names in os.walk(site):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if rel != "sw.js" and not rel.endswith(".part"):
                files.append(rel)
    files.sort()
    sounds = [f for f in files if f.startswith("sounds/")]
    extras = [f for f in files if f.startswith("extra/")]
    files = [f for f in files if not f.startswith("sounds/") and not f.startswith("extra/")]

    def digest_of(names):
        digest = hashlib.sha256()
        for rel in names:
            digest.update(rel.encode() + b"\0")
            digest.update(open(os.path.join(site, rel), "rb").read())
        return digest.hexdigest()[:16]
    template = open(os.path.join(os.path.dirname(__file__), "..", "src", "backends", "web", "site", "sw.js")).read()
    shell = ["./"] + [f for f in files if f != "index.html"] + ["index.html"]
    worker = template.replace("@VERSION@", digest_of(files)).replace(
        "@FILES@", ",\n  ".join('"' + f + '"' for f in shell)).replace(
        "@SOUNDS_VERSION@", digest_of(sounds)).replace("@EXTRA_VERSION@", digest_of(extras)).replace("@SOUNDS@", ",\n  ".join('"' + f + '"' for f in sounds))
    with open(os.path.join(site, "sw.js.part"), "w") as f:
        f.write(worker)
    os.replace(os.path.join(site, "sw.js.part"), os.path.join(site, "sw.js"))


main()
