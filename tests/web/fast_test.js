// A fast started in the page still counts down after the page is loaded again: Home's fasting tile, the
// start button, the countdown running; then a reload, Home says a fast is under way, and the fasting screen
// shows the countdown a little further on and still moving.
// Usage: node fast_test.js SITE
'use strict';

const {showing, tapElement, run} = require('./app_page.js');

const textOf = (b, name) => b.evaluate(`Module.ccall('quorane_element_text', 'string', ['string'], ['${name}'])`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// "15:59:58" in seconds.
const seconds = (t) => {
  const m = /^(\d+):(\d\d):(\d\d)$/.exec(t);
  return m ? +m[1] * 3600 + +m[2] * 60 + +m[3] : NaN;
};

async function openFast(b) {
  await b.waitFor(`Module.quorane && Module.quorane.scene === 'Home' && Module.quorane.drawnFrame > 0`, 'Home');
  await tapElement(b, 'ToolJejum');
  await b.waitFor(`Module.quorane.scene === 'AlertaJejum'`, 'the fasting screen');
}

run(process.argv[2], {}, async (b) => {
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
}, 'a fast started in the page still counts down after the page is loaded again')
  .catch((e) => { console.error(e); process.exit(1); });
