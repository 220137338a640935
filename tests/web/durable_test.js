// A note saved in the diary is in the browser's database before the page says "Adicionada": with the
// database's flushes held back, the toast waits (and leaving the page asks first); at the first frame it
// shows, the database already holds the note. A flush that fails says so instead of the toast.
// Usage: node durable_test.js SITE
'use strict';

const {shows, showing, tapElement, typeInto, openFromHome, storedHolds, run} = require('./app_page.js');

async function newNote(b, title, body) {
  await tapElement(b, 'btnNova');
  await typeInto(b, 'Titulo', title);
  await typeInto(b, 'Texto', body);
  await tapElement(b, 'btnSalvar');
}

// Whether leaving the page now would be asked about.
const leavingAsks = `(() => { const e = new Event('beforeunload', {cancelable: true}); window.dispatchEvent(e);
  return e.defaultPrevented; })()`;

run(process.argv[2], {allowErrors: /could not be written to the browser database/}, async (b) => {
  await b.goto('/');
  await openFromHome(b, 'ToolDiario', 'Diario');
  // The database's flushes: held back until released, or failing, as the test says.
  await b.evaluate(`(() => {
    const fs = Module.FS, real = fs.syncfs;
    window.flushes = {mode: 'hold', held: []};
    fs.syncfs = (populate, done) => {
      if (populate === true) return real.call(fs, populate, done);
      if (flushes.mode === 'fail') { setTimeout(() => done(new Error('the quota is used up')), 0); return; }
      if (flushes.mode === 'hold') { flushes.held.push(() => real.call(fs, populate, done)); return; }
      real.call(fs, populate, done);
    };
    return true;
  })()`);

  const body = 'Guardada antes do aviso.';
  await newNote(b, 'Durável', body);
  await b.waitFor(shows(body), 'the note in the list');
  await new Promise((r) => setTimeout(r, 1000));
  if (await b.evaluate(shows('Adicionada'))) throw new Error('"Adicionada" showed while the note was not stored');
  if (await b.evaluate(storedHolds(body))) throw new Error('the held flush reached the database');
  if (!(await b.evaluate(leavingAsks))) throw new Error('leaving the page during a flush was not asked about');

  // At the first frame the toast shows, the database is read: the note is there.
  await b.evaluate(`(() => {
    window.toastSaw = new Promise((resolve) => {
      const look = () => { if (${shows('Adicionada')}) resolve(${storedHolds(body)}); else requestAnimationFrame(look); };
      look();
    });
    flushes.mode = 'pass';
    flushes.held.splice(0).forEach((f) => f());
    return true;
  })()`);
  if (!(await b.evaluate('toastSaw'))) throw new Error('"Adicionada" showed before the note was in the database');
  await b.waitFor('!Module.quorane.flushing', 'the flushes to end');
  if (await b.evaluate(leavingAsks)) throw new Error('leaving the page asks with everything stored');

  // A flush that fails: no "Adicionada", the toast says the note was not stored.
  await b.waitFor(`!(${showing('ToastAnim')})`, 'the toast to go');
  await b.evaluate(`flushes.mode = 'fail'`);
  await newNote(b, 'Falha', 'Esta não foi guardada.');
  await b.waitFor(shows('Não salvo'), 'the toast that says the note was not stored');
  if (await b.evaluate(shows('Adicionada'))) throw new Error('"Adicionada" showed for a failed flush');
  if (!(await b.evaluate(leavingAsks))) throw new Error('leaving the page after a failed flush was not asked about');
}, 'the diary says "Adicionada" only once the note is in the database, and says so when it cannot be stored');
