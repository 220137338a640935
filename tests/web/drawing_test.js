// The page draws again only what changed, and what it shows is what a whole drawing shows: with the page's
// check on, every drawing of changed areas is compared pixel for pixel with the whole list drawn aside,
// while the test scrolls Home, opens the diary and writes in a field, goes back, and watches the sky, the
// breathing exercise and the daily story animate. A still screen draws nothing.
// Usage: node drawing_test.js SITE
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {Browser} = require('./browser.js');
const {tapPointStill} = require('./app_page.js');

const rectOf = (b, name) =>
  b.evaluate(`JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], [${JSON.stringify(name)}]))`);
const showing = (name) => `JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], ['${name}'])) !== null`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function drag(b, x0, y0, x1, y1) {
  const at = (cx, cy) => b.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
      return [r.left + ${cx} * r.width / 1080, r.top + ${cy} * r.height / 1920]; })()`);
  const from = await at(x0, y0), to = await at(x1, y1);
  const ev = (type, p, buttons) => b.page('Input.dispatchMouseEvent',
    {type, x: p[0], y: p[1], button: 'left', buttons, clickCount: 1, pointerType: 'mouse'});
  await ev('mousePressed', from, 1);
  for (let i = 1; i <= 10; i++) {
    await ev('mouseMoved', [from[0] + (to[0] - from[0]) * i / 10, from[1] + (to[1] - from[1]) * i / 10], 1);
    await sleep(16);
  }
  await ev('mouseReleased', to, 0);
}

// A tap on a control once a tap reaches it and it stands still, Home's list dragged up while the control
// lies below the screen.
async function tapElement(b, name) {
  await b.waitFor(`Module.quorane.ready && ${showing(name)} && !(${showing('Transition')})`, name + ' to show');
  for (let i = 0; i < 6; i++) {
    const r = await rectOf(b, name);
    if (r[1] + r[3] < 1700) break;
    await drag(b, 540, 1500, 540, 900);
    await sleep(700);
  }
  const p = await tapPointStill(b, name);
  await b.tap(p[0], p[1]);
}

async function open(b, tile, scene) {
  await tapElement(b, tile);
  await b.waitFor(`Module.quorane.scene === '${scene}'`, scene + ' to open');
  await sleep(1500);
}

// What the page's check found since it opened: every drawing of changed areas checked, and none apart
// from a whole drawing beyond a few levels at smoothed edges that an area's border cut.
async function verdict(b, label, failures) {
  const q = await b.evaluate(`(() => { const q = Module.quorane;
    return {checks: q.checks, drawings: q.drawings, whole: q.wholeDrawings, worst: q.worstMismatch,
            pixels: q.canvas.width * q.canvas.height}; })()`);
  if (q.worst && (q.worst.over > 0 || q.worst.pixels > q.pixels / 500)) {
    failures.push(`${label}: a drawing of changed areas differs from a whole one: ${JSON.stringify(q.worst)}`);
    // Both pictures and the list, for a look.
    const keep = await b.evaluate('Module.quorane.firstOver');
    if (keep) {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorane-drawing-'));
      fs.writeFileSync(path.join(dir, 'shown.png'), Buffer.from(keep.shown.split(',')[1], 'base64'));
      fs.writeFileSync(path.join(dir, 'whole.png'), Buffer.from(keep.whole.split(',')[1], 'base64'));
      fs.writeFileSync(path.join(dir, 'list.json'), keep.list);
      failures.push(`${label}: the pictures and the list are in ${dir}`);
    }
  }
  if (q.checks < q.drawings - q.whole) failures.push(`${label}: only ${q.checks} of ${q.drawings} drawings checked`);
  if (q.drawings - q.whole < 10) failures.push(`${label}: only ${q.drawings - q.whole} drawings of changed areas`);
  console.log(`${label}: ${q.drawings} drawings (${q.whole} whole), ${q.checks} checked; most apart: ${JSON.stringify(q.worst)}`);
}

async function main() {
  const site = process.argv[2];
  const b = await Browser.open(site);
  const failures = [];
  try {
    await b.goto('/?check-drawing');
    await b.waitFor(`Module.quorane && Module.quorane.ready`, 'the app to start');
    await b.waitFor(`Module.quorane.scene === 'Home' && !(${showing('Transition')})`, 'Home');
    await sleep(1500);

    // Still: nothing is drawn.
    const before = await b.evaluate('Module.quorane.drawings');
    await sleep(1000);
    const after = await b.evaluate('Module.quorane.drawings');
    if (after !== before) failures.push(`a still Home drew ${after - before} times in a second`);

    await drag(b, 540, 1500, 540, 1100);
    await sleep(800);
    await open(b, 'ToolDiario', 'Diario');
    await tapElement(b, 'btnNova');
    await tapElement(b, 'Titulo');
    await b.waitFor(`document.activeElement && document.activeElement.dataset.name === 'Titulo'`, 'the title field');
    await b.page('Input.insertText', {text: 'Partes do quadro'});
    await sleep(1200);  // the caret blinks
    await tapElement(b, 'btnVoltar');
    await sleep(1500);
    await verdict(b, 'Home and the diary', failures);
    for (const [tile, scene] of [['ToolCeu', 'Ceu'], ['ToolBreathe', 'Breathe'], ['btnStory', 'Promessas']]) {
      await b.goto('/?check-drawing');
      await b.waitFor(`Module.quorane && Module.quorane.ready`, 'the app to start');
      await b.waitFor(`Module.quorane.scene === 'Home'`, 'Home');
      await open(b, tile, scene);
      if (scene === 'Breathe') await tapElement(b, 'btnIniciar');
      await sleep(2500);
      await verdict(b, scene, failures);
    }
    const errors = b.console.filter((l) => /^(error|exception)/.test(l));
    if (errors.length) failures.push('the page reported errors:\n' + errors.join('\n'));
  } catch (e) {
    failures.push(e.message);
  } finally {
    await b.close();
  }
  if (failures.length) {
    console.error('FAILED:\n' + failures.join('\n') + '\nconsole:\n' + b.console.join('\n'));
    process.exit(1);
  }
  console.log('the changed areas drawn again match a whole drawing, and a still screen draws nothing');
}

main().catch((e) => { console.error(e); process.exit(1); });
