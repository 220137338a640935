#!/usr/bin/env python3
"""The page's fonts as WOFF2: the text fonts cut to the characters the app can show (Latin with its accents,
punctuation, and every character of the scenes and the built-in texts), the icon font whole (its icons are
ligatures of their names).

Usage: make-web-fonts.py OUT_DIR --texts FILE... --text-fonts TTF... --whole-fonts TTF...
Needs Debian's python3-fonttools and python3-brotli.
"""
import os
import sys

try:
    from fontTools import subset
    from fontTools.ttLib import TTFont
except ImportError:
    # Another python3 first on PATH: the system's has the font tools.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise SystemExit("make-web-fonts.py: the font tools are missing: scripts/install-deps.sh")

# Latin (Portuguese, Spanish, English and their neighbours), spacing and combining accents, punctuation,
# currency, letterlike symbols, arrows.
RANGES = [(0x20, 0x7E), (0xA0, 0x24F), (0x2B0, 0x36F), (0x1E00, 0x1EFF), (0x2000, 0x206F), (0x20A0, 0x20CF),
          (0x2100, 0x214F), (0x2190, 0x21FF), (0xFB00, 0xFB06)]


def arguments(argv):
    out, groups, key = None, {"--texts": [], "--text-fonts": [], "--whole-fonts": []}, None
    for a in argv:
        if a in groups:
            key = a
        elif key:
            groups[key].append(a)
        elif out is None:
            out = a
        else:
            raise SystemExit(__doc__)
    if out is None:
        raise SystemExit(__doc__)
    return out, groups


def characters(files):
    chars = set()
    for r in RANGES:
        chars.update(range(r[0], r[1] + 1))
    for f in files:
        with open(f, "rb") as data:
            chars.update(ord(c) for c in data.read().decode("utf-8", "ignore") if ord(c) >= 0x20)
    return chars


def write(font, path):
    font.flavor = "woff2"
    font.save(path + ".part")
    os.replace(path + ".part", path)


def main():
    out, groups = arguments(sys.argv[1:])
    os.makedirs(out, exist_ok=True)
    # Fonts an older build left as they were (TrueType) are not part of the site any more.
    for name in os.listdir(out):
        if name.endswith(".ttf"):
            os.remove(os.path.join(out, name))
    chars = characters(groups["--texts"])
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.desubroutinize = True
    for ttf in groups["--text-fonts"]:
        font = TTFont(ttf)
        cutter = subset.Subsetter(options)
        cutter.populate(unicodes=chars)
        cutter.subset(font)
        write(font, os.path.join(out, os.path.splitext(os.path.basename(ttf))[0] + ".woff2"))
    for ttf in groups["--whole-fonts"]:
        write(TTFont(ttf), os.path.join(out, os.path.splitext(os.path.basename(ttf))[0] + ".woff2"))


main()
