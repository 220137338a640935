#!/usr/bin/env python3
"""Draws the app's small built-in pictures (language flags, the app icon, tab pills) as PNG files.

Run once; the results are committed under resources/img/. Standard library only.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "img")


def png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(pixel(x, y))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)
    print("made", os.path.relpath(path), f"{w}x{h}", len(data), "bytes")


def rounded(w, h, r, x, y):
    """Coverage of a rounded-rectangle mask at pixel (x, y), for soft edges."""
    cx = min(max(x + 0.5, r), w - r)
    cy = min(max(y + 0.5, r), h - r)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    return max(0.0, min(1.0, r - d + 0.5))


def flag(name, w, h, colour_at):
    def pixel(x, y):
        r, g, b = colour_at(x, y)
        a = int(255 * rounded(w, h, 18, x, y))
        return (r, g, b, a)
    png(os.path.join(OUT, name + ".png"), w, h, pixel)


def brazil(x, y, w=240, h=168):
    green, yellow, blue, white = (0, 151, 57), (254, 221, 0), (1, 33, 105), (255, 255, 255)
    dx, dy = abs(x + 0.5 - w / 2) / (w / 2 - 20), abs(y + 0.5 - h / 2) / (h / 2 - 16)
    if math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2) < h * 0.25:
        # the blue globe with its white band
        band = abs((y + 0.5 - h / 2) + 0.18 * (x + 0.5 - w / 2) - 4) < 4
        return white if band else blue
    return yellow if dx + dy <= 1 else green


def usa(x, y, w=240, h=168):
    red, white, blue = (178, 34, 52), (255, 255, 255), (60, 59, 110)
    if x < w * 0.42 and y < h * 7 / 13:
        star = (x % 16 in (7, 8)) and (y % 14 in (6, 7))
        return white if star else blue
    return red if int(y / (h / 13)) % 2 == 0 else white


def spain(x, y, w=240, h=168):
    red, yellow = (170, 21, 27), (241, 191, 0)
    return yellow if h / 4 <= y < 3 * h / 4 else red


def icon(x, y, w=256, h=256):
    # a golden cross on a deep indigo tile
    a = int(255 * rounded(w, h, 56, x, y))
    indigo, gold = (46, 58, 110), (224, 169, 59)
    vert = abs(x + 0.5 - w / 2) < 18 and 48 < y < 208
    horiz = abs(y + 0.5 - 104) < 18 and 72 < x < 184
    r, g, b = gold if vert or horiz else indigo
    return (r, g, b, a)


def pill(colour, w=280, h=110):
    """A category tab of the meditation library: a soft pill of one colour."""
    def pixel(x, y):
        r, g, b = colour
        return (r, g, b, int(255 * rounded(w, h, h / 2, x, y)))
    return pixel


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    flag("flag_br", 240, 168, brazil)
    flag("flag_us", 240, 168, usa)
    flag("flag_es", 240, 168, spain)
    png(os.path.join(OUT, "icon.png"), 256, 256, icon)
    png(os.path.join(OUT, "tab_on.png"), 280, 110, pill((63, 78, 140)))
    png(os.path.join(OUT, "tab_off.png"), 280, 110, pill((237, 230, 218)))
