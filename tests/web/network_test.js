// Downloads in a real browser, through an app feature: Home's notices card fetches the notices file named by
// the site's "config.json". A server of another site that lets pages read it gives the card its text; one
// that does not (no cross-origin permission) and one whose file is over the card's cap leave the card's own
// words, and the log says why. The Bible chooser says that repositories are not reached from the browser and
// points to installing a file.
// Usage: node network_test.js SITE
'use strict';

const http = require('http');
const {shows, tapElement, openScene, logLine, run} = require('./app_page.js');

const notice = 'Culto de oração na quinta-feira às 20h. Traga um amigo!';
const refused = 'Este texto nunca deveria aparecer.';
const builtIn = 'Que a paz do Senhor esteja com você hoje.';

// Every byte value, 1024 times over (256 KiB).
const bytes = Buffer.alloc(256 * 1024);
for (let i = 0; i < bytes.length; i++) bytes[i] = i & 255;
// FNV-1a of a run of bytes, here and in the page.
const fnv = `(b) => { let h = 0x811c9dc5; for (const x of b) h = Math.imul(h ^ x, 0x01000193) >>> 0; return h; }`;

// The other site: its files, each with or without the permission for pages of other sites to read it.
function otherSite() {
  const files = {
    '/recado.txt': {body: notice, open: true},
    '/fechado.txt': {body: refused, open: false},
    '/grande.txt': {body: 'Paz. '.repeat(16 * 1024), open: true},  // 80 KiB, over the card's 64 KiB
    '/perdido.txt': {body: 'Não encontrado', open: true, status: 404},
    '/bytes.bin': {body: bytes, open: true},
  };
  const server = http.createServer((req, res) => {
    const f = files[new URL(req.url, 'http://127.0.0.1').pathname];
    if (!f) { res.writeHead(404); res.end(); return; }
    const type = Buffer.isBuffer(f.body) ? 'application/octet-stream' : 'text/plain; charset=utf-8';
    const headers = {'Content-Type': type};
    if (f.open) headers['Access-Control-Allow-Origin'] = '*';
    res.writeHead(f.status || 200, headers);
    // In pieces without an announced size, so that the page counts the body as it comes.
    for (let at = 0; at < f.body.length; at += 8192) res.write(f.body.slice(at, at + 8192));
    res.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function main() {
  const site = process.argv[2];
  const other = await otherSite();
  const otherOrigin = `http://127.0.0.1:${other.address().port}`;
  let config = {};
  const routes = {
    '/config.json': (req, res) => {
      res.writeHead(200, {'Content-Type': 'application/json', 'Cache-Control': 'no-store'});
      res.end(JSON.stringify(config));
    },
  };
  await run(site, {routes}, async (b) => {
    config = {QUORANE_NOTICES_URL: otherOrigin + '/recado.txt'};
    await b.goto('/');
    await openScene(b, 'Home');
    await b.waitFor(shows(notice), 'the notice fetched from the other site on Home');

    // Refused by the browser: the other site does not let pages of other sites read its file.
    config = {QUORANE_NOTICES_URL: otherOrigin + '/fechado.txt'};
    b.console.length = 0;
    await b.reload();
    await openScene(b, 'Home');
    const why = await logLine(b, /Recados: /, 'the refused download in the log');
    if (!/could not be reached, or it refused a cross-origin read/.test(why))
      throw new Error('the refusal is not told as such: ' + why);
    if (await b.evaluate(shows(refused))) throw new Error('the card shows the text of a refused answer');
    if (!(await b.evaluate(shows(builtIn)))) throw new Error('the card lost its own words after a refused download');
    // The browser wrote its own line about the refusal; it is the page's error, not the app's.
    b.console = b.console.filter((l) => !/Access-Control-Allow-Origin|net::ERR_FAILED/.test(l));

    // Over the card's cap: the transfer stops and nothing of it is shown.
    config = {QUORANE_NOTICES_URL: otherOrigin + '/grande.txt'};
    b.console.length = 0;
    await b.reload();
    await openScene(b, 'Home');
    const large = await logLine(b, /Recados: /, 'the download over the cap in the log');
    if (!/response too large/.test(large)) throw new Error('a body over the cap is not refused: ' + large);
    if (await b.evaluate(shows('Paz. Paz. Paz.'))) throw new Error('the card shows part of a body over its cap');

    // The service itself, on a few answers no feature above meets: the result as the program counts it
    // (1 success, 2 network failure, 3 error status), the status, the body kept and what the error says.
    const cases = [
      {url: otherOrigin + '/perdido.txt', cap: 1 << 20, result: 3, status: 404, body: 'Não encontrado',
       error: /^HTTP 404$/},
      {url: otherOrigin + '/recado.txt', cap: 10, result: 2, status: 0, body: '', error: /response too large/},
      {url: 'file:///etc/passwd', cap: 1 << 20, result: 2, status: 0, body: '', error: /only http and https/},
      {url: 'javascript:alert(1)', cap: 1 << 20, result: 2, status: 0, body: '', error: /only http and https/},
      {url: otherOrigin + '/bytes.bin', cap: 1 << 20, result: 1, status: 200, bytes, error: /^$/},
    ];
    for (const c of cases) {
      const got = await b.evaluate(`(async () => {
        const h = Module.quoraneHttp;
        const id = h.start(${JSON.stringify(c.url)}, ${c.cap}, 10000, 60000);
        while (!h.finished(id)) await new Promise((r) => setTimeout(r, 10));
        const o = h.outcome(id);
        const at = Module._malloc(o.size + 1);
        h.takeBody(id, at);
        const taken = Module.HEAPU8.slice(at, at + o.size);
        Module._free(at);
        h.forget(id);
        return {result: o.result, status: o.status, body: new TextDecoder().decode(taken), size: taken.length,
                hash: (${fnv})(taken), error: o.error};
      })()`);
      const body = c.bytes ? got.size === c.bytes.length && got.hash === eval(fnv)(c.bytes) : got.body === c.body;
      if (got.result !== c.result || got.status !== c.status || !body || !c.error.test(got.error))
        throw new Error(c.url + ' (cap ' + c.cap + '): ' + JSON.stringify({...got, body: got.body.slice(0, 80)}));
    }

    // The Bible chooser, from the options.
    await tapElement(b, 'TabBtnOpcoes');
    await tapElement(b, 'OptBiblia');
    await openScene(b, 'EscolherBiblia');
    await b.waitFor(shows('Baixar Bíblias dos repositórios não está disponível no navegador'),
                    'the chooser to say repositories are not reached from the browser');
    if (!(await b.evaluate(shows('Instalar de um arquivo')))) throw new Error('the chooser offers no file instead');
    if (await b.evaluate(shows('Tentar de novo'))) throw new Error('the chooser offers to try a repository again');
  }, 'the notices card fetches across sites where allowed, says why where refused or too large; the Bible ' +
     'chooser points to files');
  other.close();
}

main().catch((e) => { console.error(e); process.exit(1); });
