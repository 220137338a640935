// A fast started in the page still counts down after the page is loaded again: Home's fasting tile, the
// start button, the countdown running; then a reload, Home says a fast is under way, and the fasting screen
// shows the countdown a little further on and still moving.
// Usage: node fast_test.js SITE
'use strict';

const {Browser} = require('./browser.js');

const showing = (name) => `JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], ['${name}'])) !== null`;
const textOf = (b, name) => b.evaluate(`Module.ccall('quorane_element_text', 'string', ['string'], ['${name}'])`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// "15:59:58" in seconds.
const seconds = (t) => {
  const m = /^(\d+):(\d\d):(\d\d)$/.exec(t);
  return m ? +m[1] * 3600 + +m[2] * 60 + +m[3] : NaN;
};

async function tapElement(b, name) {
  await b.waitFor(`Module.quorane.ready && ${showing(name)} && !(${showing('Transition')})`, name + ' to show');
  const r = await b.evaluate(`JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], ['${name}']))`);
  await b.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
}

async function openFast(b) {
  await b.waitFor(`Module.quorane && Module.quorane.scene === 'Home' && Module.quorane.drawnFrame > 0`, 'Home');
  await tapElement(b, 'ToolJejum');
  await b.waitFor(`Module.quorane.scene === 'AlertaJejum'`, 'the fasting screen');
}

async function main() {
  const b = await Browser.open(process.argv[2]);
  try {
    await b.goto('/');
    await openFast(b);
    const before = await b.evaluate('Module.quorane.flushedAt');
    await tapElement(b, 'btnIniciar');
    await b.waitFor(`(() => { const t = Module.ccall('quorane_element_text', 'string', ['string'], ['Timer']);
                              return /^\\d+:\\d\\d:\\d\\d$/.test(t) && t !== '16:00:00'; })()`, 'the countdown to run');
    const started = seconds(await textOf(b, 'Timer'));
    if (!(started > 15 * 3600 && started < 16 * 3600)) throw new Error('the countdown shows ' + await textOf(b, 'Timer'));
    await b.waitFor(`Module.quorane.flushedAt > ${before} && !Module.quorane.flushing`, 'the fast to reach the database');

    await sleep(1200);
    await b.reload();
    await b.waitFor(`Module.quorane && Module.quorane.scene === 'Home' && Module.quorane.drawnFrame > 0`, 'Home again');
    await b.waitFor(showing('btnJejum'), 'Home to say a fast is under way');
    await openFast(b);
    await b.waitFor(`/^\\d+:\\d\\d:\\d\\d$/.test(Module.ccall('quorane_element_text', 'string', ['string'], ['Timer']))`,
                    'the countdown after the reload');
    const again = seconds(await textOf(b, 'Timer'));
    if (!(again < started && again > started - 120)) {
      throw new Error(`after the reload the countdown shows ${await textOf(b, 'Timer')} (before: ${started} s left)`);
    }
    await sleep(2200);
    const later = seconds(await textOf(b, 'Timer'));
    if (!(later < again)) throw new Error(`the countdown stands still after the reload: ${again} s, then ${later} s`);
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
  console.log('a fast started in the page still counts down after the page is loaded again');
}

main().catch((e) => { console.error(e); process.exit(1); });
