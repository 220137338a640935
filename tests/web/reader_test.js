// The Bible reader in the page, used as a person would: Home's "Bíblia" tile, a book, a chapter, its verses
// drawn; a swipe to the next chapter; the text size picked; then a reload, and the reader opens again on the
// chapter last read.
// Usage: node reader_test.js SITE
'use strict';

const {rectOf, stillRect, shows, tapElement, drag, openFromHome, run} = require('./app_page.js');

const textOf = (b, name) => b.evaluate(`Module.ccall('quorane_element_text', 'string', ['string'], ['${name}'])`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Measures with `measure` until `holds` says yes of what it measured, for at most `seconds`; the last measure.
async function measured(measure, holds, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const got = await measure();
    if (holds(got) || Date.now() > end) return got;
    await sleep(100);
  }
}

// How much of a canvas rectangle (reference pixels) is dark ink, as letters on the white card are.
const ink = (b, x, y, w, h) => b.evaluate(`(() => {
  const c = document.getElementById('canvas');
  const k = c.width / 1080;
  const d = c.getContext('2d').getImageData(Math.round(${x} * k), Math.round(${y} * k), Math.round(${w} * k),
                                            Math.round(${h} * k)).data;
  let dark = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] < 300) dark++;
  return dark / (d.length / 4);
})()`);

// The mean colour of a canvas rectangle (reference pixels).
const mean = (b, x, y, w, h) => b.evaluate(`(() => {
  const c = document.getElementById('canvas');
  const k = c.width / 1080;
  const d = c.getContext('2d').getImageData(Math.round(${x} * k), Math.round(${y} * k), Math.round(${w} * k),
                                            Math.round(${h} * k)).data;
  const m = [0, 0, 0];
  for (let i = 0; i < d.length; i += 4) for (let j = 0; j < 3; j++) m[j] += d[i + j];
  return m.map((v) => v / (d.length / 4));
})()`);

run(process.argv[2], {}, async (b) => {
  await b.goto('/');
  await openFromHome(b, 'ToolBiblia', 'Biblia');
  // The fourth book of the New Testament, brought into view below the header.
  for (let i = 0; ; i++) {
    const r = await rectOf(b, '43');
    if (r && r[1] > 420 && r[1] + r[3] < 1700) break;
    if (i === 20) throw new Error('the book did not come into view');
    await drag(b, 540, 1500, 540, 700);
  }
  await tapElement(b, '43');
  await b.waitFor(shows('21 capítulos'), 'the chapters of the book');
  // The third chapter's square in the grid (148 pixels a square, 16 between).
  const grid = await stillRect(b, 'parentCapitulos');
  await b.tap(grid[0] + 2 * 164 + 74, grid[1] + 74);
  await b.waitFor(shows('Porque de tal manera amó Dios al mundo, que ha dado á su Hijo unigénito, para que todo ' +
                        'aquel que en él cree, no se pierda, mas tenga vida eterna.'), 'the chapter\'s verses');
  if (await textOf(b, 'TituloTxt') !== 'Juan 3') throw new Error('the title says ' + await textOf(b, 'TituloTxt'));
  const card = await stillRect(b, 'TextoCard');
  const drawn = await measured(() => ink(b, card[0] + 40, 420, card[2] - 80, 600), (v) => v > 0.03);
  if (!(drawn > 0.03)) throw new Error('the verses are not drawn: ' + drawn + ' of the card is ink');

  // A swipe to the left: the next chapter.
  await drag(b, 860, 1200, 260, 1210);
  await b.waitFor(`Module.ccall('quorane_element_text', 'string', ['string'], ['TituloTxt']) === 'Juan 4'`,
                  'the next chapter after a swipe');

  // The largest text size.
  await tapElement(b, 'btnTamanho');
  await b.waitFor(shows('Tamanho do texto'), 'the text sizes');
  const sizes = await stillRect(b, 'OpcoesRow');
  const before = await b.evaluate('Module.quorane.flushedAt');
  await b.tap(sizes[0] + sizes[2] - 120, sizes[1] + 85);
  await b.waitFor(shows('Texto grande'), 'the size\'s toast');
  await b.waitFor(`Module.quorane.flushedAt > ${before} && !Module.quorane.flushing`, 'the settings to be stored');

  await sleep(600);
  await b.reload();
  await openFromHome(b, 'ToolBiblia', 'Biblia');
  await b.waitFor(`Module.ccall('quorane_element_text', 'string', ['string'], ['TituloTxt']) === 'Juan 4'`,
                  'the chapter last read after a reload');
  await tapElement(b, 'btnTamanho');
  await b.waitFor(shows('Tamanho do texto'), 'the text sizes again');
  // The size in use is the one picked: its square is the app's blue, the smallest's the page's cream.
  const again = await stillRect(b, 'OpcoesRow');
  const picked = (m) => m.large[2] > m.large[0] + 50 && m.small[0] > 200;
  const {large, small} = await measured(async () => ({
    large: await mean(b, again[0] + again[2] - 200, again[1] + 20, 40, 40),
    small: await mean(b, again[0] + 20, again[1] + 20, 40, 40)}), picked);
  if (!picked({large, small})) {
    throw new Error(`the sizes after a reload: the largest ${large}, the smallest ${small}`);
  }
}, 'the reader opens a chapter, turns it with a swipe and keeps its place and size in the page')
  .catch((e) => { console.error(e); process.exit(1); });
