// The page in a real browser, used as a person would: a tap on Home's diary tile opens the diary, a new note
// is typed and saved, and after the page is loaded again (from its offline cache, with the server gone)
// the note is still in the list. A text whose copy into the program makes the program's memory grow still
// reaches its field.
// Usage: node diary_test.js SITE
'use strict';

const {shows, tapElement, typeInto, run} = require('./app_page.js');

async function openDiary(b) {
  await b.waitFor(`Module.quorane && Module.quorane.scene === 'Home' && Module.quorane.drawnFrame > 0`, 'Home to draw');
  await tapElement(b, 'ToolDiario');
  await b.waitFor(`Module.quorane.scene === 'Diario'`, 'the diary to open');
}

run(process.argv[2], {}, async (b) => {
  const title = 'Gratidão de hoje';
  const body = 'Uma nota escrita no navegador.';
  await b.goto('/');
  await openDiary(b);
  if (await b.evaluate(shows(body))) throw new Error('a fresh profile already holds the note');
  await tapElement(b, 'btnNova');
  // A title whose copy into the program makes its memory grow (the text is as long as the whole memory)
  // still reaches the field, cut to the field's 80 characters.
  await tapElement(b, 'Titulo');
  await b.waitFor(`document.activeElement && document.activeElement.dataset.name === 'Titulo'`, 'the title field');
  // The text is handed over as the page's text box hands it, but without the box, which would hold the page
  // for seconds laying out as much text.
  const grown = await b.evaluate(`(() => {
    const q = Module.quorane, line = 'Salmo 23. ', before = Module.HEAPU8.length;
    q.fieldValue = line.repeat(Math.ceil(before / line.length));
    q.fieldChanged = true;
    return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r([before, Module.HEAPU8.length]))));
  })()`);
  if (grown[1] <= grown[0]) throw new Error('the memory did not grow: ' + grown);
  await b.waitFor(shows('Salmo 23. '.repeat(8)), 'the long title in the field');
  await b.evaluate(`(() => { Module.quorane.fieldValue = ''; Module.quorane.fieldChanged = true; })()`);
  await b.waitFor(`!(${shows('Salmo 23.')})`, 'the title emptied');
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
}, 'a note saved in the diary is there after the page is loaded again, offline')
  .catch((e) => { console.error(e); process.exit(1); });
