// Two tabs of the site on one browser profile share its database, and only one runs the app at a time: the
// second says the data is in use in the desktop's words, starts nothing and writes nothing; once the first
// is closed, the second takes over by itself on the data as the first left it, and no note is lost. The
// same where the browser has no locks (the lease in local storage), where a tab whose lease was taken stops
// saving and says so.
// Usage: node tabs_test.js SITE
'use strict';

const fs = require('fs');
const path = require('path');
const {shows, showing, tapElement, typeInto, openScene, storedHolds, run} = require('./app_page.js');

// The desktop's words, from the app's own code.
const inUse = /kDataInUse = "([^"]*)"/.exec(
  fs.readFileSync(path.join(__dirname, '../../src/core/data_in_use.h'), 'utf8'))[1];

// A tab of its own in the browser's one profile, driven as the browser's first tab is.
async function openTab(b, {noLocks = false} = {}) {
  // A window of its own, so that the other tabs stay in view and keep drawing.
  const {targetId} = await b.send('Target.createTarget', {url: 'about:blank', newWindow: true});
  const {sessionId} = await b.send('Target.attachToTarget', {targetId, flatten: true});
  const tab = Object.create(b);
  tab.send = b.send.bind(b);  // one count of requests for every tab
  tab.session = sessionId;
  tab.targetId = targetId;
  await tab.page('Page.enable');
  await tab.page('Runtime.enable');
  await tab.page('Emulation.setDeviceMetricsOverride', {width: 540, height: 960, deviceScaleFactor: 1, mobile: false});
  if (noLocks)
    await tab.page('Page.addScriptToEvaluateOnNewDocument',
                   {source: `Object.defineProperty(Navigator.prototype, 'locks', {get: () => undefined});`});
  await tab.goto('/');
  return tab;
}

const closeTab = (b, tab) => b.send('Target.closeTarget', {targetId: tab.targetId});

const saysInUse = `document.body.classList.contains('inuse') &&
  document.getElementById('inuse').textContent.includes(${JSON.stringify(inUse)})`;

async function addNote(tab, title, body, {beforeSave = null, stored = true} = {}) {
  await openScene(tab, 'Diario');
  await tab.waitFor(`!(${showing('ToastAnim')})`, 'the last toast to go');  // it lies over the new note's button
  // The button takes taps once the list has loaded, which a busy machine may take a while to do.
  for (let tries = 1; ; tries++) {
    await tapElement(tab, 'btnNova');
    try {
      await tab.waitFor(showing('Titulo'), 'the new note\'s fields', 5);
      break;
    } catch (e) {
      if (tries === 4) throw e;
    }
  }
  await typeInto(tab, 'Titulo', title);
  await typeInto(tab, 'Texto', body);
  if (beforeSave) await beforeSave();
  await tapElement(tab, 'btnSalvar');
  if (stored) await tab.waitFor(shows(body), 'the note "' + title + '" in the list');
}

async function openDiary(tab) {
  await openScene(tab, 'Home');
  await tapElement(tab, 'ToolDiario');
  await openScene(tab, 'Diario');
}

// The second tab while the first runs: the message, no app, nothing read or written.
async function waitsInUse(tab) {
  await tab.waitFor(saysInUse, 'the second tab to say the data is in use');
  const state = await tab.evaluate(`({ready: !!Module.quorane.ready, lock: Module.quorane.lock.state,
    mounted: Module.FS.analyzePath('/data/app').exists, flushes: Module.quorane.changes})`);
  if (state.ready || state.lock !== 'elsewhere' || state.mounted || state.flushes)
    throw new Error('the second tab went on without the data: ' + JSON.stringify(state));
}

run(process.argv[2], {}, async (b) => {
  const figures = {};
  // The browser's locks.
  const first = await openTab(b);
  await openDiary(first);
  await addNote(first, 'Primeira', 'Escrita na primeira aba.');
  await first.waitFor(storedHolds('Escrita na primeira aba.'), 'the first note in the database');

  const second = await openTab(b);
  await waitsInUse(second);
  // The first goes on saving meanwhile; the second writes nothing over it.
  await addNote(first, 'Segunda', 'Tambem da primeira aba.');
  await first.waitFor(storedHolds('Tambem da primeira aba.'), 'the second note in the database');
  await waitsInUse(second);

  let t = Date.now();
  await closeTab(b, first);
  await second.waitFor(`!document.body.classList.contains('inuse') && Module.quorane.lock.state === 'held'`,
                       'the second tab to take the data once the first is closed');
  figures.lockTakenMs = Date.now() - t;
  await openScene(second, 'Home');
  figures.homeAfterCloseMs = Date.now() - t;
  await openDiary(second);
  await second.waitFor(shows('Escrita na primeira aba.') + ' && ' + shows('Tambem da primeira aba.'),
                       'both notes of the first tab in the second');
  await addNote(second, 'Terceira', 'Da segunda aba.');
  await second.waitFor(storedHolds('Da segunda aba.') + `.then((v) => v && ${storedHolds('Escrita na primeira aba.')})`,
                       'every note in the database');

  // Loaded again, the tab takes its own lock back at once, without the message.
  await second.evaluate('window.quoraneBefore = true');
  await second.reload();
  await second.waitFor(`!window.quoraneBefore && Module.quorane && Module.quorane.lock.state === 'held'`,
                       'the reloaded tab to hold the data');
  await openDiary(second);
  await second.waitFor(shows('Da segunda aba.'), 'the notes after the reload');
  await closeTab(b, second);

  // No locks in the browser: the lease.
  const leased = await openTab(b, {noLocks: true});
  await openScene(leased, 'Home');
  if (await leased.evaluate(`Module.quorane.lock.by`) !== 'lease') throw new Error('the first tab took no lease');
  const waiting = await openTab(b, {noLocks: true});
  await waitsInUse(waiting);
  t = Date.now();
  await closeTab(b, leased);
  await waiting.waitFor(`Module.quorane.lock.state === 'held'`, 'the waiting tab to take the lease');
  figures.leaseTakenMs = Date.now() - t;
  await openDiary(waiting);
  await waiting.waitFor(shows('Da segunda aba.'), 'the notes in the tab that took the lease');
  // Its lease taken by another (its timers slept past it): it stops writing, and its save says so.
  await addNote(waiting, 'Perdida', 'Nao deve chegar ao banco.', {stored: false, beforeSave: () => waiting.evaluate(
    `localStorage.setItem('quorane-data-lease', JSON.stringify({id: 'other', until: Date.now() + 90000})), true`)});
  await waiting.waitFor(shows('Não salvo'), 'the save of a tab without the lease to say it was not stored');
  await waiting.waitFor(saysInUse, 'the tab that lost the lease to say the data is in use');
  if (await waiting.evaluate(storedHolds('Nao deve chegar ao banco.')))
    throw new Error('a tab without the lease wrote to the database');
  console.log('figures: ' + JSON.stringify(figures));
}, 'a second tab says the data is in use and writes nothing until the first is closed, then takes over with every note');
