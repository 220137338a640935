// The meditation library's downloads in a real browser: a sound of the library comes from the sound pack's
// address of the site's "config.json", on another site. Where that site does not let pages of other sites
// read it, the screen says the download failed and keeps nothing; where it does, the sound reaches the data
// folder byte for byte and stays there (it decodes), and the screen plays it.
// Usage: node sound_library_test.js SITE
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const {shows, tapElement, scrollTo, openScene, run} = require('./app_page.js');

const fnv = `(b) => { let h = 0x811c9dc5; for (const x of b) h = Math.imul(h ^ x, 0x01000193) >>> 0; return h; }`;

async function main() {
  const site = process.argv[2];
  // Any sound the browser decodes will do: one of the site's own.
  const sound = fs.readFileSync(path.join(site, 'sounds', 'Trilhas', '3.ogg'));
  const other = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://127.0.0.1').pathname;
    if (name !== '/sons/quorane-aurora.mp3' && name !== '/sons/quorane-harpa.mp3') {
      res.writeHead(404);
      res.end();
      return;
    }
    const headers = {'Content-Type': 'audio/ogg'};
    if (name.includes('aurora')) headers['Access-Control-Allow-Origin'] = '*';  // the harp is refused
    res.writeHead(200, headers);
    for (let at = 0; at < sound.length; at += 16384) res.write(sound.subarray(at, at + 16384));
    res.end();
  });
  await new Promise((resolve) => other.listen(0, '127.0.0.1', resolve));
  const config = {QUORANE_SOUNDS_URL: `http://127.0.0.1:${other.address().port}/sons/{id}.mp3`};
  const routes = {
    '/config.json': (req, res) => {
      res.writeHead(200, {'Content-Type': 'application/json'});
      res.end(JSON.stringify(config));
    },
  };
  const stored = (entry) => `(() => {
    const p = '/data/app/Sons/Meditation/${entry}.mp3';
    if (!FS.analyzePath(p).exists) return null;
    const b = FS.readFile(p);
    return {size: b.length, hash: (${fnv})(b)};
  })()`;
  await run(site, {routes}, async (b) => {
    await b.goto('/');
    await openScene(b, 'Home');
    await scrollTo(b, 'ToolMeditar');
    await tapElement(b, 'ToolMeditar');
    await openScene(b, 'Meditations');
    await tapElement(b, 'btnSons');
    await tapElement(b, '2');  // the music: the aurora (entry 6) and the harp (entry 9)
    await b.waitFor(`(() => { const r = JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], ['9']));
                              return r !== null && r[1] + r[3] < 1900; })()`, 'the music listed');

    // Refused by the browser: told, nothing kept.
    await tapElement(b, '9');
    await b.waitFor(shows('Falha no download'), 'the failed download told');
    if (!(await b.evaluate(shows('Verifique sua conexão')))) throw new Error('the failure says nothing more');
    if (await b.evaluate(stored(9))) throw new Error('a refused download left a file');
    b.console = b.console.filter((l) => !/Erro: the server at .* refused a cross-origin read/.test(l));

    // Allowed: the sound in the data folder as it was sent, decoded and kept.
    await tapElement(b, '6');
    await b.waitFor(`${stored(6)} !== null`, 'the downloaded sound in the data folder');
    await new Promise((r) => setTimeout(r, 2000));
    const got = await b.evaluate(stored(6));
    if (!got || got.size !== sound.length || got.hash !== eval(fnv)(sound))
      throw new Error('the stored sound differs from the one sent: ' + JSON.stringify(got) + ', sent ' +
                      sound.length);
    const errors = b.console.filter((l) => /Erro/.test(l));
    if (errors.length) throw new Error('the download or its sound failed:\n' + errors.join('\n'));
  }, 'the library keeps a sound downloaded from another site that allows it, and says so where one is refused');
  other.close();
}

main().catch((e) => { console.error(e); process.exit(1); });
