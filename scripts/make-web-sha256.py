#!/usr/bin/env python3
"""Makes the page's SHA-256: the SHA-256 of Debian's hash.js package (and the two small modules it
requires) wrapped as one script that runs before the app. It defines Module.quoraneSha256(), a new hash
object (update(bytes)), and Module.quoraneSha256.hex(hash, length), its digest in hexadecimal once `length`
bytes went in. The digest pads the message itself: hash.js writes the length in bits in 32 bits, which is
wrong from 512 MB on; the padding here writes all 64.

Usage: make-web-sha256.py OUT [HASH_JS_DIR] [INHERITS_DIR]   Standard library only.
"""
import json
import os
import sys

out = sys.argv[1]
hash_dir = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/nodejs/hash.js/lib/hash"
inherits_dir = sys.argv[3] if len(sys.argv) > 3 else "/usr/share/nodejs/inherits"

modules = {name: os.path.join(hash_dir, name + ".js") for name in ("utils", "common", "sha/common", "sha/256")}
modules["inherits"] = os.path.join(inherits_dir, "inherits_browser.js")
for path in modules.values():
    if not os.path.exists(path):
        raise SystemExit(f"{path} is missing: scripts/install-deps.sh installs node-hash.js")

parts = [
    "// The page's SHA-256: the SHA-256 of Debian's hash.js, wrapped as one module by scripts/make-web-sha256.py.",
    "Module.quoraneSha256 = (() => {",
    "  const sources = {",
]
for name, path in modules.items():
    with open(path, encoding="utf-8") as f:
        body = f.read()
    parts.append(f"    {json.dumps(name)}: function (module, exports, require) {{\n{body}\n    }},")
# hash.js asserts its own invariants; a failed one is an error of the page.
parts.append("    'assert': function (module) {\n"
             "      module.exports = function assert(value, message) { if (!value) throw new Error(message || 'Assertion failed'); };\n"
             "    },")
parts += [
    "  };",
    "  const loaded = {};",
    "  const resolve = (from, name) => {",
    "    if (!name.startsWith('.')) return name;",
    "    const path = from.split('/');",
    "    path.pop();",
    "    for (const part of name.split('/')) {",
    "      if (part === '..') path.pop();",
    "      else if (part !== '.') path.push(part);",
    "    }",
    "    return path.join('/');",
    "  };",
    "  const load = (name) => {",
    "    if (!(name in sources)) throw new Error('the page has no module ' + name);",
    "    if (loaded[name]) return loaded[name].exports;",
    "    const module = {exports: {}};",
    "    loaded[name] = module;",
    "    sources[name](module, module.exports, (wanted) => load(resolve(name, wanted)));",
    "    return module.exports;",
    "  };",
    "  const SHA256 = load('sha/256');",
    "  const make = () => SHA256();",
    "  make.hex = (hash, length) => {",
    "    const zeros = (64 + 56 - ((length + 1) % 64)) % 64;",
    "    const pad = new Array(1 + zeros + 8).fill(0);",
    "    pad[0] = 0x80;",
    "    const bits = length * 8, high = Math.floor(bits / 0x100000000), low = bits % 0x100000000;",
    "    for (let i = 0; i < 4; i++) {",
    "      pad[1 + zeros + i] = (high >>> (24 - 8 * i)) & 0xff;",
    "      pad[1 + zeros + 4 + i] = (low >>> (24 - 8 * i)) & 0xff;",
    "    }",
    "    hash.update(pad);",
    "    return hash._digest('hex');",
    "  };",
    "  return make;",
    "})();",
    "",
]
os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
with open(out, "w", encoding="utf-8") as f:
    f.write("\n".join(parts))
