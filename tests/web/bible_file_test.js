// A Bible file chosen through the page's file input is installed: a Zefania XML Bible of the test's own (small)
// is picked in the Bible chooser, read through the browser's XML parser and installed; after the page is
// loaded again it is still the Bible in use.
// Usage: node bible_file_test.js SITE
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {shows, tapElement, openScene, run} = require('./app_page.js');

// A whole Bible, small: every book with its usual chapters, one verse each.
const chapters = [50, 40, 27, 36, 34, 24, 21, 4, 31, 24, 22, 25, 29, 36, 10, 13, 10, 42, 150, 31, 12, 8, 66, 52, 5, 48,
  12, 14, 3, 9, 1, 4, 7, 3, 3, 3, 2, 14, 4, 28, 16, 24, 21, 28, 16, 16, 13, 6, 6, 4, 4, 5, 3, 6, 4, 3, 1, 13, 5, 5, 3,
  5, 1, 1, 1, 22];
const bible = '<?xml version="1.0" encoding="UTF-8"?>\n<XMLBIBLE biblename="Bíblia do Teste"><INFORMATION>' +
  '<title>Bíblia do Teste</title><language>por</language></INFORMATION>' +
  chapters.map((n, i) => `<BIBLEBOOK bnumber="${i + 1}">` +
    Array.from({length: n}, (_, c) => `<CHAPTER cnumber="${c + 1}"><VERS vnumber="1">Versículo ${i + 1}.${c + 1}.1</VERS></CHAPTER>`).join('') +
    '</BIBLEBOOK>').join('') + '</XMLBIBLE>';

async function openChooser(b) {
  await openScene(b, 'Home');
  await tapElement(b, 'TabBtnOpcoes');
  await tapElement(b, 'OptBiblia');
  await b.waitFor(`Module.quorane.scene === 'EscolherBiblia'`, 'the Bible chooser to open');
}

run(process.argv[2], {}, async (b) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorane-bible-'));
  const file = path.join(dir, 'teste.xml');
  fs.writeFileSync(file, bible);
  try {
    await b.page('Page.setInterceptFileChooserDialog', {enabled: true});
    b.on('Page.fileChooserOpened', (p) => {
      b.page('DOM.setFileInputFiles', {files: [file], backendNodeId: p.backendNodeId}).catch((e) => console.error(e));
    });
    await b.goto('/');
    await openChooser(b);
    await tapElement(b, 'btnArquivo');
    await b.waitFor(shows('Bíblia instalada'), 'the Bible to be installed', 60);
    await b.waitFor(shows('Bíblia do Teste'), 'the installed Bible in use');

    await b.evaluate('window.loadedBefore = true');
    await b.reload();
    await b.waitFor('!window.loadedBefore && Module.quorane && Module.quorane.ready', 'the app to start again');
    await openChooser(b);
    await b.waitFor(shows('Bíblia do Teste'), 'the installed Bible after the page was loaded again');
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}, 'a Bible file picked in the page is installed and is still the Bible in use after the page is loaded again');
