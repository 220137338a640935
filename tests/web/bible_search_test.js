// The Bible search in the page, used as a person would: the reader's search button, a text typed into the
// field (the index of the whole Bible made as the screen first opens), the verses found with their
// references, and a tap on one that opens the reader at its verse; the reader's back returns to the search.
// Usage: node bible_search_test.js SITE
'use strict';

const {shows, tapElement, typeInto, openFromHome, run} = require('./app_page.js');

run(process.argv[2], {}, async (b) => {
  await b.goto('/');
  await openFromHome(b, 'ToolBiblia', 'Biblia');
  await tapElement(b, 'btnBuscar');
  await b.waitFor(`Module.quorane.scene === 'BuscaBiblia'`, 'the search to open');
  await b.waitFor(shows('Todas as palavras, em qualquer ordem; uma frase entre aspas.'), 'the index of the Bible');
  await typeInto(b, 'Busca', '"DE TAL MANERA AMO DIOS"');
  await b.waitFor(shows('1 versículo'), 'the one verse of the phrase');
  await b.waitFor(shows('Juan 3:16'), 'its reference');
  await tapElement(b, '0');
  await b.waitFor(`Module.quorane.scene === 'Biblia'`, 'the reader to open');
  await b.waitFor(shows('Juan 3'), 'the reader at the verse\'s chapter');
  await tapElement(b, 'btnVoltar');
  await b.waitFor(`Module.quorane.scene === 'BuscaBiblia'`, 'the search again');
  await b.waitFor(shows('Juan 3:16'), 'the verse found before');
}, 'the Bible search in the page finds verses as they are typed and opens the reader at one')
  .catch((e) => { console.error(e); process.exit(1); });
