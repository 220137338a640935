// The English Bible in the page: not part of what the page loads or its offline worker keeps at first; asked
// for the first time the app is in English. While the site cannot be reached the app says the English Bible
// needs the network once and keeps the Spanish text; once reached, the English text shows, and again after the
// page is loaded again offline (from the worker's cache).
// Usage: node english_bible_test.js SITE
'use strict';

const fs = require('fs');
const path = require('path');
const {rectOf, shows, showing, stillRect, tapElement, drag, openScene, run} = require('./app_page.js');

const textOf = (b, name) => b.evaluate(`Module.ccall('quorane_element_text', 'string', ['string'], ['${name}'])`);
const site = process.argv[2];
const table = '/extra/text/bible-en.verses';
let refuse = false;  // the site unreachable for the English Bible (the connection dropped)
let asked = 0;
const routes = {
  [table]: (req, res) => {
    asked++;
    if (refuse) { req.socket.destroy(); return; }
    res.writeHead(200, {'Content-Type': 'application/octet-stream'});
    res.end(fs.readFileSync(path.join(site, table)));
  },
};

async function chooseLanguage(b, row) {
  await tapElement(b, 'TabBtnOpcoes');
  await tapElement(b, 'OptLanguage');
  await tapElement(b, row);
  await b.waitFor(`!(${showing('painelIdioma')})`, 'the list of languages to close');
}

// The reader on John 3 (from the book list, or where it opened), its sixteenth verse in English.
async function readJohn3(b) {
  await tapElement(b, 'TabBtnInicio');
  await tapElement(b, 'ToolBiblia');
  await b.waitFor(`Module.quorane.scene === 'Biblia'`, 'the reader to open');
  const english = 'For God so loved the world';
  await b.waitFor(`${shows(english)} || ${shows('John')}`, 'the reader in English');
  if (!(await b.evaluate(shows(english)))) {
    for (let i = 0; ; i++) {
      const r = await rectOf(b, '43');
      if (r && r[1] > 420 && r[1] + r[3] < 1700) break;
      if (i === 20) throw new Error('the book did not come into view');
      await drag(b, 540, 1500, 540, 700);
    }
    await tapElement(b, '43');
    await b.waitFor(shows('21'), 'the chapters of the book');
    const grid = await stillRect(b, 'parentCapitulos');
    await b.tap(grid[0] + 2 * 164 + 74, grid[1] + 74);
  }
  await b.waitFor(shows(english), 'John 3:16 in English');
  // Back to Home (from the chapter through the book list): the place read is kept. Each back is taken once
  // the screen shows another view (Home, or another of the reader's, whose title says which: the chapter,
  // the book, the books) with no transition over it.
  const view = `JSON.stringify([Module.quorane.scene,
    Module.ccall('quorane_element_text', 'string', ['string'], ['TituloTxt'])])`;
  for (let i = 0; i < 3 && (await b.evaluate(`Module.quorane.scene`)) !== 'Home'; i++) {
    const before = await b.evaluate(view);
    await tapElement(b, 'btnVoltar');
    await b.waitFor(`${view} !== ${JSON.stringify(before)} && !(${showing('Transition')})`, 'the back to be taken');
  }
  await openScene(b, 'Home');
}

run(site, {routes, allowErrors: /Failed to fetch/}, async (b) => {
  await b.goto('/');
  await openScene(b, 'Home');
  await b.waitFor(`navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller !== null)`,
                  'the offline worker');
  // In Portuguese nothing of the English Bible was fetched or kept.
  await new Promise((r) => setTimeout(r, 1000));
  if (asked) throw new Error('the English Bible was fetched in Portuguese');
  if (await b.evaluate(`caches.match('extra/text/bible-en.verses').then((hit) => !!hit)`))
    throw new Error('the offline worker keeps the English Bible before it was asked for');

  // English, with the site out of reach: said so, the Spanish Bible stays.
  refuse = true;
  await chooseLanguage(b, 'Idioma1');
  await b.waitFor(shows('The English Bible needs the network once'), 'the line that the network is needed once');
  const kept = await textOf(b, 'BibliaTxt');
  if (!kept.includes('Reina')) throw new Error('the Bible row says ' + kept);

  // Reachable: English again (from Portuguese), and the English text shows.
  refuse = false;
  await chooseLanguage(b, 'Idioma0');
  await chooseLanguage(b, 'Idioma1');
  await b.waitFor(`Module.ccall('quorane_element_text', 'string', ['string'], ['BibliaTxt']).includes('World English')`,
                  'the English Bible in the options');
  await readJohn3(b);
  await b.waitFor(`caches.match('extra/text/bible-en.verses').then((hit) => !!hit)`,
                  'the English Bible in the offline cache');
  await b.waitFor(`!Module.quorane.flushing`, 'the place read to be stored');

  // Loaded again without the server (the app starts in Portuguese): English once more, from the worker's cache.
  b.server.close();
  b.server.closeAllConnections && b.server.closeAllConnections();
  await b.reload();
  await openScene(b, 'Home');
  await chooseLanguage(b, 'Idioma1');
  await b.waitFor(`Module.ccall('quorane_element_text', 'string', ['string'], ['BibliaTxt']).includes('World English')`,
                  'the English Bible in the options, offline');
  await readJohn3(b);
}, 'the English Bible is fetched when the app is first in English, said to need the network once while it cannot ' +
   'be, and read offline afterwards');
