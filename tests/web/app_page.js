// What the page's tests ask of the app in the page: whether a text shows, where an element is, a tap on an
// element once it shows, a drag that scrolls, and the lines the app wrote to the log (the page's console).
'use strict';

const rectOf = (b, name) =>
  b.evaluate(`JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], [${JSON.stringify(name)}]))`);
// An expression that is true while some element of the screen shows `text`.
const shows = (text) => `Module.ccall('quorane_shows_text', 'number', ['string'], [${JSON.stringify(text)}]) === 1`;
const showing = (name) =>
  `JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], ['${name}'])) !== null`;

// A tap on an element once it shows and no screen transition covers it.
async function tapElement(b, name) {
  await b.waitFor(`Module.quorane.ready && ${showing(name)} && !(${showing('Transition')})`, name + ' to show');
  const r = await rectOf(b, name);
  await b.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
}

// A drag of the finger across the reference canvas.
async function drag(b, x0, y0, x1, y1) {
  const p = await b.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.width / 1080, r.height / 1920]; })()`);
  const at = (x, y) => ({x: p[0] + x * p[2], y: p[1] + y * p[3], button: 'left', pointerType: 'mouse'});
  await b.page('Input.dispatchMouseEvent', {...at(x0, y0), type: 'mousePressed', buttons: 1, clickCount: 1});
  for (let k = 1; k <= 10; k++) {
    await b.page('Input.dispatchMouseEvent',
                 {...at(x0 + (x1 - x0) * k / 10, y0 + (y1 - y0) * k / 10), type: 'mouseMoved', buttons: 1});
    await new Promise((r) => setTimeout(r, 20));
  }
  await b.page('Input.dispatchMouseEvent', {...at(x1, y1), type: 'mouseReleased', buttons: 0, clickCount: 1});
  await new Promise((r) => setTimeout(r, 400));
}

// Drags the list up until the element shows whole on the canvas.
async function scrollTo(b, name) {
  for (let i = 0; i < 20; i++) {
    const r = await rectOf(b, name);
    if (r && r[1] > 0 && r[1] + r[3] < 1700) return;
    await drag(b, 540, 1500, 540, 900);
  }
  throw new Error(name + ' did not come into view');
}

async function openScene(b, scene) {
  await b.waitFor(`Module.quorane && Module.quorane.scene === ${JSON.stringify(scene)} &&
                   Module.quorane.drawnFrame > 0`, scene + ' to draw');
}

// Waits until the app's log (the page's console) has a line matching `pattern`; that line.
async function logLine(b, pattern, what, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const line = b.console.find((l) => pattern.test(l));
    if (line) return line;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what + '\nconsole:\n' + b.console.join('\n'));
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Runs a test body against an open browser and reports as ctest reads it.
async function run(site, options, body, passed) {
  const {Browser} = require('./browser.js');
  const b = await Browser.open(site, options);
  try {
    await body(b);
    const errors = b.console.filter((l) => /^(error|exception)/.test(l));
    if (errors.length) throw new Error('the page reported errors:\n' + errors.join('\n'));
  } catch (e) {
    console.error('FAILED: ' + e.message + '\nconsole:\n' + b.console.join('\n'));
    await b.close();
    process.exit(1);
  }
  await b.close();
  console.log(passed);
}

module.exports = {rectOf, shows, showing, tapElement, drag, scrollTo, openScene, logLine, run};
