// Reminders in a real browser with the notification permission granted: starting a fast shows "Jejum
// Iniciado!" a few seconds later as a browser notification, and keeps its end waiting; the prayer clock
// says its reminders arrive only while the page is open and schedules one per slot. Both wait in the page
// across a reload; deleting the clock cancels its reminders and leaves the fast's.
// Usage: node reminders_test.js SITE
'use strict';

const {shows, tapElement, openScene, run} = require('./app_page.js');

// Every notification the page makes, as it makes it.
const hook = `(() => {
  window.__notes = [];
  const Real = window.Notification;
  if (!Real) return;
  class Watched extends Real {
    constructor(title, options) {
      super(title, options);
      window.__notes.push({title, body: options && options.body, tag: options && options.tag});
    }
  }
  window.Notification = Watched;
})()`;

const pendingTags = (b) => b.evaluate('Module.quoraneNotify.pending.map((p) => p.tag).sort().join(",")');

async function main() {
  await run(process.argv[2], {}, async (b) => {
    await b.send('Browser.grantPermissions', {origin: b.origin, permissions: ['notifications']});
    await b.page('Page.addScriptToEvaluateOnNewDocument', {source: hook});
    await b.goto('/');
    await openScene(b, 'Home');
    if ((await b.evaluate('Notification.permission')) !== 'granted') throw new Error('the permission was not granted');

    // A fast: its start shows five seconds later, its end waits.
    await tapElement(b, 'ToolJejum');
    await openScene(b, 'AlertaJejum');
    await tapElement(b, 'btnIniciar');
    await b.waitFor(`window.__notes.some((n) => n.title === 'Jejum Iniciado!' && /^jejum:/.test(n.tag))`,
                    'the start of the fast as a browser notification', 20);
    const waiting = await b.evaluate('JSON.stringify(Module.quoraneNotify.pending)');
    if (!/Jejum Encerrado!/.test(waiting)) throw new Error('the end of the fast is not waiting: ' + waiting);

    // The prayer clock's promise says where reminders arrive; starting it schedules one per slot.
    await tapElement(b, 'btnVoltar');
    await openScene(b, 'Home');
    await tapElement(b, 'ToolRelogio');
    await openScene(b, 'PropositoRelogio');
    await tapElement(b, 'btnProximoModelo');
    await tapElement(b, 'btnProximoOracoes');
    await b.waitFor(shows('Você receberá um lembrete em cada horário.'), 'the promise of the last step');
    if (!(await b.evaluate(shows('os lembretes só chegam enquanto esta página estiver aberta'))))
      throw new Error('the clock does not say its reminders arrive only while the page is open');
    await tapElement(b, 'btnIniciar');
    await b.waitFor(`Module.quoraneNotify.pending.some((p) => p.tag === 'relogio')`, 'the clock\'s reminders');
    const scheduled = await pendingTags(b);

    // Loaded again: every reminder still waits, none was shown twice.
    const shownBefore = await b.evaluate('window.__notes.length');
    await b.reload();
    await openScene(b, 'Home');
    const kept = await pendingTags(b);
    if (kept !== scheduled) throw new Error('the reminders after a reload: ' + kept + ', before: ' + scheduled);
    if ((await b.evaluate('window.__notes.length')) !== 0 || shownBefore !== 1)
      throw new Error('a reminder was shown again or too soon');

    // Deleting the clock cancels its reminders only.
    await tapElement(b, 'ToolRelogio');
    await openScene(b, 'PropositoRelogio');
    await tapElement(b, 'btnApagarRelogio');  // on the panel that says the clock starts tomorrow
    await tapElement(b, 'btnConfirmDelete');
    await b.waitFor(`!Module.quoraneNotify.pending.some((p) => p.tag === 'relogio')`, 'the clock\'s reminders to go');
    if ((await pendingTags(b)) !== 'jejum') throw new Error('the fast\'s reminder went with the clock\'s');
    const stored = await b.evaluate(`localStorage.getItem('quorane-reminders')`);
    if (/relogio/.test(stored)) throw new Error('the clock\'s reminders are still stored: ' + stored);
  }, 'reminders show as browser notifications, wait across a reload, and go by their feature\'s tag');
}

main().catch((e) => { console.error(e); process.exit(1); });
