// The page in a real browser, used as a person would: a tap on Home's diary tile opens the diary, a new note
// is typed and saved, and after the page is loaded again (from its offline cache, with the server gone)
// the note is still in the list.
// Usage: node diary_test.js SITE
'use strict';

const {Browser} = require('./browser.js');

const rectOf = (b, name) =>
  b.evaluate(`JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], [${JSON.stringify(name)}]))`);
const shows = (text) => `Module.ccall('quorane_shows_text', 'number', ['string'], [${JSON.stringify(text)}]) === 1`;

const showing = (name) => `JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], ['${name}'])) !== null`;

// A tap on an element once it shows and no screen transition covers it.
async function tapElement(b, name) {
  await b.waitFor(`Module.quorane.ready && ${showing(name)} && !(${showing('Transition')})`, name + ' to show');
  const r = await rectOf(b, name);
  await b.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
}

async function typeInto(b, field, text) {
  await tapElement(b, field);
  await b.waitFor(`document.activeElement && document.activeElement.dataset.name === '${field}'`, 'the field ' + field + ' to take the keys');
  await b.page('Input.insertText', {text});
  await b.waitFor(shows(text), 'the typed text to show in ' + field);
}

async function openDiary(b) {
  await b.waitFor(`Module.quorane && Module.quorane.scene === 'Home' && Module.quorane.drawnFrame > 0`, 'Home to draw');
  await tapElement(b, 'ToolDiario');
  await b.waitFor(`Module.quorane.scene === 'Diario'`, 'the diary to open');
}

async function main() {
  const site = process.argv[2];
  const b = await Browser.open(site);
  const title = 'Gratidão de hoje';
  const body = 'Uma nota escrita no navegador.';
  try {
    await b.goto('/');
    await openDiary(b);
    if (await b.evaluate(shows(body))) throw new Error('a fresh profile already holds the note');
    await tapElement(b, 'btnNova');
    await typeInto(b, 'Titulo', title);
    await typeInto(b, 'Texto', body);
    const before = await b.evaluate('Module.quorane.flushedAt');
    await tapElement(b, 'btnSalvar');
    await b.waitFor(shows(body), 'the saved note in the list');
    // Saved: the page's folder reached the browser's database.
    await b.waitFor(`Module.quorane.flushedAt > ${before} && !Module.quorane.flushing`, 'the save to reach the database');
    await b.waitFor(`navigator.serviceWorker.controller !== null || navigator.serviceWorker.ready.then(() => true)`,
                    'the offline worker');

    // Loaded again without the server: from the offline cache, with the data from the database.
    b.server.close();
    b.server.closeAllConnections && b.server.closeAllConnections();
    await b.reload();
    await openDiary(b);
    // The list shows each note by the start of its text.
    await b.waitFor(shows(body), 'the note after the page was loaded again');
  } catch (e) {
    console.error('FAILED: ' + e.message + '\nconsole:\n' + b.console.join('\n'));
    await b.close();
    process.exit(1);
  }
  const errors = b.console.filter((l) => /^(error|exception)/.test(l));
  await b.close();
  if (errors.length) {
    console.error('FAILED: the page reported errors:\n' + errors.join('\n'));
    process.exit(1);
  }
  console.log('a note saved in the diary is there after the page is loaded again, offline');
}

main().catch((e) => { console.error(e); process.exit(1); });
