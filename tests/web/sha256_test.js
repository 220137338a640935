// The page's SHA-256 (Debian's hash.js as the page wraps it, with the page's own padding) against the
// standard test vectors and node's digest, at the lengths where the padding changes: no browser needed.
// Usage: node sha256_test.js MAKE-WEB-SHA256-SCRIPT
'use strict';

const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorane-sha256-'));
const bundle = path.join(dir, 'sha256.js');
childProcess.execFileSync('python3', [process.argv[2], bundle]);
const Module = {};
new Function('Module', fs.readFileSync(bundle, 'utf8'))(Module);
fs.rmSync(dir, {recursive: true});

// The digest as the page makes it: bytes given in pieces, then padded and read.
const digest = (bytes, piece = 65536) => {
  const h = Module.quoraneSha256();
  for (let at = 0; at < bytes.length; at += piece) h.update(bytes.subarray(at, at + piece));
  return Module.quoraneSha256.hex(h, bytes.length);
};
const text = (s) => new Uint8Array(Buffer.from(s, 'utf8'));

const failures = [];
const vectors = [
  ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
  ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
  ['abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq',
   '248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1'],
];
for (const [input, expected] of vectors) {
  const got = digest(text(input));
  if (got !== expected) failures.push(`"${input}": ${got}, not ${expected}`);
}
const million = new Uint8Array(1000000).fill(0x61);  // one million times "a"
if (digest(million, 4096) !== 'cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0')
  failures.push('a million "a"');
for (const n of [55, 56, 57, 63, 64, 65, 119, 120, 1000]) {
  const bytes = crypto.randomBytes(n);
  const expected = crypto.createHash('sha256').update(bytes).digest('hex');
  if (digest(new Uint8Array(bytes), 7) !== expected) failures.push(`${n} random bytes`);
}
if (failures.length) {
  console.error('FAILED: ' + failures.join('; '));
  process.exit(1);
}
console.log('the page\'s SHA-256 gives the standard digests');
