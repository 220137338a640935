// The page on a phone-sized touch screen (390 x 844 points, three device pixels a point): the canvas fills
// the width in portrait at the device's pixels and the page never scrolls; a tap on a text field focuses
// the page's text box within the tap itself (a phone brings up its keyboard only then) and typing reaches
// the field; the browser's back is the app's back: it ends a field's edit, then closes the dialog that shows
// or goes back a screen (the story's close is its back), and on Home it leaves the page as a phone app would.
// Usage: node phone_test.js SITE
'use strict';

const {Browser} = require('./browser.js');
const {tapPointStill} = require('./app_page.js');

const showing = (name) => `JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], ['${name}'])) !== null`;
const shows = (text) => `Module.ccall('quorane_shows_text', 'number', ['string'], [${JSON.stringify(text)}]) === 1`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A finger's tap at a point of the reference canvas.
async function touch(b, cx, cy) {
  const p = await b.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left + ${cx} * r.width / 1080, r.top + ${cy} * r.height / 1920]; })()`);
  await b.page('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: p[0], y: p[1]}]});
  await sleep(60);
  await b.page('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

async function tapElement(b, name) {
  const p = await tapPointStill(b, name);
  await touch(b, p[0], p[1]);
}

const home = `Module.quorane && Module.quorane.scene === 'Home' && Module.quorane.drawnFrame > 0 && !(${showing('Transition')})`;

async function main() {
  const b = await Browser.open(process.argv[2], {width: 390, height: 844});
  const failures = [];
  try {
    await b.page('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
    await b.page('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    await b.goto('/');
    await b.waitFor(home, 'Home');

    const fit = await b.evaluate(`(() => { const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return {cssW: r.width, cssH: r.height, w: c.width, h: c.height, dpr: devicePixelRatio,
              scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth}; })()`);
    if (fit.cssW !== 390) failures.push(`the canvas is ${fit.cssW} points wide on a 390-point screen`);
    if (fit.w !== 390 * 3 || Math.abs(fit.h - Math.floor(1920 * 390 / 1080) * 3) > 3)
      failures.push(`the canvas has ${fit.w} x ${fit.h} pixels at ${fit.dpr} device pixels a point`);
    if (fit.scrolls) failures.push('the page can scroll');

    // Back from a screen: the app's back control, and the page stays.
    await b.evaluate('window.__samePage = true');
    await tapElement(b, 'ToolDiario');
    await b.waitFor(`Module.quorane.scene === 'Diario'`, 'the diary');
    await sleep(800);
    await b.evaluate('history.back()');
    await b.waitFor(`Module.quorane.scene === 'Home'`, 'back to Home');
    if (!await b.evaluate('window.__samePage === true')) failures.push('the back left the page');

    // A tap on a field: the text box has the focus when the tap ends.
    await tapElement(b, 'ToolDiario');
    await b.waitFor(`Module.quorane.scene === 'Diario'`, 'the diary');
    await tapElement(b, 'btnNova');
    await b.waitFor(`Module.quorane.ready && ${showing('Titulo')} && !(${showing('Transition')})`, 'the note');
    await sleep(800);
    await b.evaluate(`window.__atTapEnd = null; window.addEventListener('pointerup', () => {
      const f = document.activeElement; window.__atTapEnd = f && f.dataset ? f.dataset.name || f.id || f.tagName : null; })`);
    await tapElement(b, 'Titulo');
    await b.waitFor('window.__atTapEnd !== null', 'the tap to end');
    const focused = await b.evaluate('window.__atTapEnd');
    if (focused !== 'Titulo') failures.push(`when the tap on the title ended, the focus was on ${focused}`);
    await b.page('Input.insertText', {text: 'Bom dia'});
    await b.waitFor(shows('Bom dia'), 'the typed text in the title');

    // The back first ends the edit (the keyboard goes), and the note stays open.
    await b.evaluate('history.back()');
    await b.waitFor(`!document.getElementById('field')`, 'the edit to end');
    await sleep(500);
    if (!await b.evaluate(showing('Titulo'))) failures.push('the back that ended the edit also closed the note');

    // The story's close and a dialog's cancel are the back there: it leaves the story, closes the dialog,
    // and the page stays.
    await b.goto('/');
    await b.waitFor(home, 'Home again');
    await b.evaluate('window.__samePage = true');
    await tapElement(b, 'btnStory');
    await b.waitFor(`Module.quorane.scene === 'Promessas'`, 'the story');
    await sleep(800);
    await b.evaluate('history.back()');
    await b.waitFor(home, 'back from the story to Home');
    await tapElement(b, 'TabBtnOpcoes');
    await tapElement(b, 'OptLanguage');
    await b.waitFor(showing('painelIdioma'), 'the language dialog');
    await sleep(800);
    await b.evaluate('history.back()');
    await b.waitFor(`!(${showing('painelIdioma')})`, 'the back to close the language dialog');
    if (!await b.evaluate('window.__samePage === true')) failures.push('the back on the story or a dialog left the page');

    // On Home the back leaves the page.
    await b.goto('/');
    await b.waitFor(home, 'Home again');
    await b.evaluate('window.__samePage = true');
    await touch(b, 540, 1000);  // a touch on Home lets the page keep its place in the history
    await sleep(500);
    await b.evaluate('history.back()');
    await b.waitFor('window.__samePage !== true', 'the back on Home to leave the page', 20);
  } catch (e) {
    failures.push(e.message);
  }
  const errors = b.console.filter((l) => /^(error|exception)/.test(l));
  if (errors.length) failures.push('the page reported errors:\n' + errors.join('\n'));
  await b.close();
  if (failures.length) {
    console.error('FAILED:\n' + failures.join('\n') + '\nconsole:\n' + b.console.join('\n'));
    process.exit(1);
  }
  console.log('on a phone the canvas fills the screen, a tap on a field focuses it in the tap, and back is the app\'s back');
}

main().catch((e) => { console.error(e); process.exit(1); });
