// Sharing, the clipboard and links in a real browser. "Compartilhar o app" puts the text on the clipboard
// where the browser has no share sheet, and tells the user it was copied; where it has one, the sheet gets
// the text too. "Avaliar" opens the store page (an http address) in a new tab, and an address that is not
// of the web is refused: the user is told and gets it on the clipboard instead.
// Usage: node sharing_test.js SITE
'use strict';

const {shows, tapElement, openScene, run} = require('./app_page.js');

const shareText = "Baixe o app 'Quorane' e viva experiências gloriosas com o Senhor Jesus";

// A share sheet that writes down what it was given.
const sheet = `window.__shared = [];
  navigator.share = (data) => { window.__shared.push(data); return Promise.resolve(); };`;

const clipboard = (b) => b.evaluate('navigator.clipboard.readText()');

async function main() {
  let config = {};
  const routes = {
    '/config.json': (req, res) => {
      res.writeHead(200, {'Content-Type': 'application/json', 'Cache-Control': 'no-store'});
      res.end(JSON.stringify(config));
    },
    '/loja.html': (req, res) => {
      res.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
      res.end('<!doctype html><title>Loja</title><p>A página do app na loja.</p>');
    },
  };
  await run(process.argv[2], {routes}, async (b) => {
    await b.send('Browser.grantPermissions',
                 {origin: b.origin, permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite']});
    config = {QUORANE_STORE_URL: b.origin + '/loja.html'};
    await b.goto('/');
    await openScene(b, 'Home');
    if (await b.evaluate('typeof navigator.share === "function"')) throw new Error('this browser has a share sheet');

    // No share sheet: the clipboard.
    await tapElement(b, 'TabBtnOpcoes');
    await tapElement(b, 'OptShare');
    await b.waitFor(shows('Texto copiado'), 'the copied toast');
    const copied = await clipboard(b);
    if (!copied.startsWith(shareText) || !copied.endsWith(config.QUORANE_STORE_URL))
      throw new Error('the clipboard holds: ' + copied);

    // The store page, in a new tab.
    await b.evaluate(`navigator.clipboard.writeText('')`);
    await tapElement(b, 'OptRate');
    const end = Date.now() + 10000;
    for (;;) {
      const {targetInfos} = await b.send('Target.getTargets');
      const store = targetInfos.find((t) => t.type === 'page' && t.url === config.QUORANE_STORE_URL);
      if (store) {
        // Closed again, and the app's tab in front: a tab behind draws no frames.
        await b.send('Target.closeTarget', {targetId: store.targetId});
        await b.page('Page.bringToFront');
        break;
      }
      if (Date.now() > end)
        throw new Error('no tab opened the store page: ' + JSON.stringify(targetInfos.map((t) => t.url)));
      await new Promise((r) => setTimeout(r, 100));
    }
    if (await b.evaluate(shows('Não foi possível abrir'))) throw new Error('an opened page is told as not opened');

    // A share sheet: it gets the text, and the clipboard too, as the toast says.
    config = {QUORANE_STORE_URL: 'file:///etc/passwd'};
    await b.page('Page.addScriptToEvaluateOnNewDocument', {source: sheet});
    await b.reload();
    await openScene(b, 'Home');
    await tapElement(b, 'TabBtnOpcoes');
    await tapElement(b, 'OptShare');
    await b.waitFor('window.__shared.length === 1', 'the share sheet');
    const shared = await b.evaluate('window.__shared[0]');
    if (shared.title !== 'Quorane' || !shared.text.endsWith('file:///etc/passwd'))
      throw new Error('the sheet got: ' + JSON.stringify(shared));
    await b.waitFor(shows('Texto copiado'), 'the copied toast beside the sheet');
    if ((await clipboard(b)) !== shared.text) throw new Error('the shared text is not on the clipboard');

    // An address that is not of the web is not opened: the user is told, and gets it to copy.
    const before = (await b.send('Target.getTargets')).targetInfos.length;
    await tapElement(b, 'OptRate');
    await b.waitFor(shows('Não foi possível abrir. Endereço copiado.'), 'the refused address told to the user');
    if ((await clipboard(b)) !== 'file:///etc/passwd') throw new Error('the refused address is not on the clipboard');
    if ((await b.send('Target.getTargets')).targetInfos.length !== before) throw new Error('a tab opened anyway');
  }, 'sharing falls back to the clipboard, the store page opens in a new tab, other addresses are refused');
}

main().catch((e) => { console.error(e); process.exit(1); });
