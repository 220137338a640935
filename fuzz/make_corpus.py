#!/usr/bin/env python3
"""Turns the annotated hex streams of tests/data/records into binary seed files for the fuzzer.

Usage: fuzz/make_corpus.py OUTDIR
"""
import pathlib
import re
import sys

def stream(text):
    out = bytearray()
    for token in re.finditer(r'#[^\n]*|"([^"]*)"|\{([^}]*)\}\*([0-9]+)|([0-9A-Fa-f]+)|\S', text):
        if token.group(1) is not None:
            out += token.group(1).encode()
        elif token.group(2) is not None:  # { ... }*N: the bytes of the braces, N times
            out += stream(token.group(2)) * int(token.group(3))
        elif token.group(4) is not None:
            out += bytes.fromhex(token.group(4))
        elif not token.group(0).startswith('#'):
            raise SystemExit(f"stray {token.group(0)!r}")
    return bytes(out)

def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    data = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "records"
    for hex_file in sorted(data.glob("*.hex")):
        (out / (hex_file.stem + ".dat")).write_bytes(stream(hex_file.read_text(encoding="utf-8")))
        print(out / (hex_file.stem + ".dat"))

main()
