// What the page's tests ask of the app in the page: whether a text shows, where an element is, a tap on an
// element once it shows, a drag that scrolls, typing into a field, the lines the app wrote to the log (the
// page's console), and the data folder as the browser's database holds it.
'use strict';

const rectOf = (b, name) =>
  b.evaluate(`JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], [${JSON.stringify(name)}]))`);
// An expression that is true while some element of the screen shows `text`.
const shows = (text) => `Module.ccall('quorane_shows_text', 'number', ['string'], [${JSON.stringify(text)}]) === 1`;
const showing = (name) =>
  `JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], ['${name}'])) !== null`;

// The point where a tap reaches an element (null while none does).
const tapPoint = (name) =>
  `JSON.parse(Module.ccall('quorane_tap_point', 'string', ['string'], [${JSON.stringify(name)}]))`;

// A tap on an element once a touch at its centre reaches it (it shows, nothing covers it, no screen
// transition runs) and it stands still over two frames of the app: a panel or a tab sliding in is tapped
// where it stops, never where it passes.
async function tapElement(b, name) {
  const p = await tapPointStill(b, name);
  await b.tap(p[0], p[1]);
}

// An expression of the page: a promise of the value of `expression` when it is the same (and not null) over
// two frames of the app, else null.
const sameOverTwoFrames = (expression) => `(async () => {
  const before = ${expression};
  if (!before) return null;
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const after = ${expression};
  return after && JSON.stringify(after) === JSON.stringify(before) ? after : null;
})()`;

// The point where a tap reaches the element, once it does and stands still (as tapElement waits for it).
function tapPointStill(b, name) {
  return b.waitFor(`Module.quorane && Module.quorane.ready && !(${showing('Transition')}) && ${sameOverTwoFrames(tapPoint(name))}`,
                   name + ' to show where a tap reaches it, still');
}

// An element's rectangle once it shows, no screen transition runs and it stands still: a panel sliding in is
// measured where it stops.
function stillRect(b, name) {
  const rect = `JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], [${JSON.stringify(name)}]))`;
  return b.waitFor(`Module.quorane && Module.quorane.ready && !(${showing('Transition')}) && ${sameOverTwoFrames(rect)}`,
                   name + ' to show, still');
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

async function typeInto(b, field, text) {
  await tapElement(b, field);
  await b.waitFor(`document.activeElement && document.activeElement.dataset.name === '${field}'`,
                  'the field ' + field + ' to take the keys');
  await b.page('Input.insertText', {text});
  await b.waitFor(shows(text), 'the typed text to show in ' + field);
}

// Opens a screen from Home's tile.
async function openFromHome(b, tile, scene) {
  await openScene(b, 'Home');
  await tapElement(b, tile);
  await b.waitFor(`Module.quorane.scene === '${scene}'`, scene + ' to open');
}

// An expression of the page: a promise of whether some file of the data folder, as the browser's database
// holds it, contains `text` (UTF-8). The database is read from the moment the expression runs.
const storedHolds = (text) => `(() => {
  const wanted = new TextEncoder().encode(${JSON.stringify(text)});
  const holds = (bytes) => {
    outer: for (let i = 0; i + wanted.length <= bytes.length; i++) {
      for (let j = 0; j < wanted.length; j++) if (bytes[i + j] !== wanted[j]) continue outer;
      return true;
    }
    return false;
  };
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const all = open.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').getAll();
      all.onerror = () => reject(all.error);
      all.onsuccess = () => { open.result.close(); resolve(all.result.some((f) => f.contents && holds(f.contents))); };
    };
  });
})()`;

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

// Runs a test body against an open browser and reports as ctest reads it. Errors the page reports fail it,
// but those `options.allowErrors` matches.
async function run(site, options, body, passed) {
  const {Browser} = require('./browser.js');
  const {allowErrors, ...open} = options || {};
  const b = await Browser.open(site, open);
  try {
    await body(b);
    const errors = b.console.filter((l) => /^(error|exception)/.test(l) && !(allowErrors && allowErrors.test(l)));
    if (errors.length) throw new Error('the page reported errors:\n' + errors.join('\n'));
  } catch (e) {
    console.error('FAILED: ' + e.message + '\nconsole:\n' + b.console.join('\n'));
    await b.close();
    process.exit(1);
  }
  await b.close();
  console.log(passed);
}

module.exports = {rectOf, tapPoint, tapPointStill, stillRect, shows, showing, tapElement, drag, scrollTo, typeInto, openFromHome, storedHolds, openScene, logLine,
  run};
