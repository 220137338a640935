// Marks on verses in a real browser: in the reader a tap selects a verse, the bar copies it to the clipboard
// with its reference and the Bible's name and highlights it; the mark reaches the browser's database, the
// list of marks shows it after the page is loaded again, and a tap there opens the reader at the verse.
// Usage: node marks_test.js SITE
'use strict';

const {shows, showing, stillRect, tapElement, scrollTo, openScene, storedHolds, run} = require('./app_page.js');

// A tap inside an element, `dx` and `dy` from its top-left corner, once it stands still.
async function tapInside(b, name, dx, dy) {
  const r = await stillRect(b, name);
  await b.tap(r[0] + dx, r[1] + dy);
}

run(process.argv[2], {}, async (b) => {
  await b.send('Browser.grantPermissions',
               {origin: b.origin, permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite']});
  await b.goto('/');
  await openScene(b, 'Home');
  await tapElement(b, 'ToolBiblia');
  await b.waitFor(`Module.quorane.scene === 'Biblia'`, 'the reader to open');

  // The first book of the New Testament, its first chapter, its first verse.
  await scrollTo(b, 'tituloNovo');
  await tapInside(b, 'parentNovo', 60, 60);
  await tapInside(b, 'parentCapitulos', 60, 60);
  await b.waitFor(shows('Mateo 1'), 'the chapter to open');
  await tapInside(b, 'parentVersos', 300, 30);
  await b.waitFor(showing('barraSelecao'), 'the selection bar');
  await b.waitFor(shows('Mateo 1:1'), 'the selected verse reference');

  await tapElement(b, 'btnCopiar');
  await b.waitFor(shows('Copiado'), 'the copied toast');
  const copied = await b.evaluate('navigator.clipboard.readText()');
  if (!copied.startsWith('Mateo 1:1 (Reina Valera 1909) \u2014 LIBRO de la generación de Jesucristo'))
    throw new Error('the clipboard holds: ' + copied);

  // Highlighted in the first colour: the mark is stored in the browser's database.
  await tapInside(b, 'parentVersos', 300, 30);
  await b.waitFor(showing('barraSelecao'), 'the selection bar again');
  await tapElement(b, 'CorDestaque');
  await b.waitFor(`!(${showing('barraSelecao')})`, 'the bar to go once the verse is highlighted');
  await b.waitFor(storedHolds('Reina Valera 1909|es'), 'the mark to reach the database');

  // Loaded again: the list of marks shows it, and opens the reader at it.
  await b.reload();
  await openScene(b, 'Home');
  await scrollTo(b, 'ToolMarcadores');
  await tapElement(b, 'ToolMarcadores');
  await b.waitFor(`Module.quorane.scene === 'Marcadores'`, 'the list of marks to open');
  await b.waitFor(shows('Mateo 1:1'), 'the mark in the list');
  await tapInside(b, 'parentMarcas', 300, 200);
  await b.waitFor(`Module.quorane.scene === 'Biblia'`, 'the reader to open at the mark');
  await b.waitFor(shows('Mateo 1'), 'the mark\'s chapter');
}, 'a verse selected in the reader is copied and highlighted, kept by the browser, and opened from the list')
  .catch((e) => { console.error(e); process.exit(1); });
