// Backups between the desktop and the page, used as a person would: a backup made by the desktop's
// `quorane backup` is chosen in the page's "Restaurar backup" and the diary then shows its note; a backup
// made in the page with "Fazer backup" is downloaded, and `quorane restore` puts it back on the desktop with
// the same files, byte for byte, as the page held. Before that, files of a page from before its data folder
// had a folder of its own move into it, so that nothing is lost.
// Usage: node restore_test.js SITE QUORANE
'use strict';

const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {shows, tapElement, scrollTo, openScene, storedHolds, run} = require('./app_page.js');

const [site, exe] = process.argv.slice(2);

// The desktop program, with settings of its own.
const quorane = (config, args) =>
  childProcess.execFileSync(exe, args, {env: {...process.env, XDG_CONFIG_HOME: config, HOME: config}});

// Every file under a folder, by its path inside it.
function filesUnder(dir, prefix = '', out = {}) {
  for (const e of fs.readdirSync(dir, {withFileTypes: true})) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) filesUnder(p, prefix + e.name + '/', out);
    else out[prefix + e.name] = fs.readFileSync(p);
  }
  return out;
}

// The page's data folder, file by file (temporary files of a save under way aside).
const pageFiles = `(() => {
  const out = {};
  const walk = (dir, prefix) => {
    for (const n of Module.FS.readdir(dir)) {
      if (n === '.' || n === '..') continue;
      const p = dir + '/' + n;
      if (Module.FS.isDir(Module.FS.stat(p).mode)) walk(p, prefix + n + '/');
      else if (!(n.startsWith('.') && n.includes('.tmp-'))) out[prefix + n] = Array.from(Module.FS.readFile(p));
    }
  };
  walk('/data/app', '');
  return out;
})()`;

// The longest time between two animation frames of the page from now until it is read: the frame a whole
// backup or restore ran in.
const watchFrames = `(() => {
  const w = {longest: 0, last: performance.now()};
  const step = (t) => { w.longest = Math.max(w.longest, t - w.last); w.last = t; if (!w.read) requestAnimationFrame(step); };
  requestAnimationFrame(step);
  window.quoraneFrames = w;
  return true;
})()`;
const longestFrame = `(() => { window.quoraneFrames.read = true; return window.quoraneFrames.longest; })()`;

// Loads the page again and waits for the new one's Home (never the old page's, still there a moment).
async function reload(b) {
  await b.evaluate('window.quoraneBefore = true');
  await b.reload();
  await b.waitFor(`!window.quoraneBefore && Module.FS && Module.quorane && Module.quorane.scene === 'Home' &&
                   Module.quorane.drawnFrame > 0`, 'Home after the page is loaded again');
}

async function openBackupOptions(b, row) {
  await tapElement(b, 'TabBtnOpcoes');
  await scrollTo(b, row);
  await tapElement(b, row);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorane-restore-'));
process.on('exit', () => fs.rmSync(work, {recursive: true, force: true}));
const config = path.join(work, 'config'), desk = path.join(work, 'desktop');
fs.mkdirSync(config);
fs.mkdirSync(path.join(desk, 'Fotos/Livro'), {recursive: true});
fs.mkdirSync(path.join(desk, 'Sons/Explorer'), {recursive: true});
const note = 'Uma nota escrita no computador.';
childProcess.execFileSync(exe, ['records', 'encode', path.join(desk, 'Notas.dat')], {input: JSON.stringify({
  $class: 'ListaNotas',
  notas: [{$class: 'Note', titulo: 'Do computador', texto: note, idColor: 2, data: '2024-03-10T09:30:15.0000000'}],
})});
// A photo and a sound: stored in the zip as they are, and read in many pieces.
fs.writeFileSync(path.join(desk, 'Fotos/Livro/ana.jpg'), Buffer.concat([Buffer.from([0xFF, 0xD8, 0xFF]),
                                                                      crypto.randomBytes(300000)]));
fs.writeFileSync(path.join(desk, 'Sons/Explorer/canção.mp3'), crypto.randomBytes(2000000));
const deskZip = path.join(work, 'do-computador.zip');
const figures = {};
let t = Date.now();
quorane(config, ['backup', deskZip, '--data', desk]);
figures.desktopBackupMs = Date.now() - t;

run(site, {}, async (b) => {
  await b.goto('/');
  await openScene(b, 'Home');
  const older = 'Nota de antes.txt';
  await b.evaluate(`new Promise((resolve, reject) => {
    Module.FS.writeFile('/data/' + ${JSON.stringify(older)}, 'guardada');
    Module.FS.syncfs(false, (err) => err ? reject(err) : resolve(true));
  })`);
  await reload(b);
  if (!await b.evaluate(`Module.FS.analyzePath('/data/app/' + ${JSON.stringify(older)}).exists && ` +
                        `!Module.FS.analyzePath('/data/' + ${JSON.stringify(older)}).exists`))
    throw new Error('the files of an older page did not move into the data folder');

  // Restaurar backup: the desktop's zip, chosen in the browser's file chooser as a person chooses it.
  await b.page('DOM.enable');
  await b.page('Page.setInterceptFileChooserDialog', {enabled: true});
  const chooser = new Promise((resolve) => {
    const onMessage = b.onMessage.bind(b);
    b.onMessage = (m) => {
      if (m.method === 'Page.fileChooserOpened') resolve(m.params);
      onMessage(m);
    };
  });
  await openBackupOptions(b, 'OptRestoreBackup');
  await tapElement(b, 'btnConfirmBackup');
  const {backendNodeId} = await chooser;
  await b.evaluate(watchFrames);
  await b.page('DOM.setFileInputFiles', {backendNodeId, files: [deskZip]});
  await b.waitFor(`Module.quorane.scene === 'Intro'`, 'the restore to start the app again');
  figures.pageRestoreFrameMs = Math.round(await b.evaluate(longestFrame));
  await openScene(b, 'Home');
  const restoredNotes = Buffer.from(await b.evaluate(`Array.from(Module.FS.readFile('/data/app/Notas.dat'))`));
  if (!restoredNotes.equals(fs.readFileSync(path.join(desk, 'Notas.dat'))))
    throw new Error('the restored Notas.dat is not the desktop\'s, byte for byte');
  await b.waitFor(storedHolds(note), 'the restored note to reach the browser\'s database');
  await tapElement(b, 'ToolDiario');
  await b.waitFor(`Module.quorane.scene === 'Diario'`, 'the diary to open');
  await b.waitFor(shows(note), 'the desktop\'s note in the diary');

  // Fazer backup: the page's zip, as the browser downloads it, restored on the desktop.
  await reload(b);
  await b.evaluate(`(() => {
    const p = Module.quorane.picker, download = p.download;
    p.download = (file, name) => { window.quoraneSaved = Array.from(Module.FS.readFile(file)); return download(file, name); };
    return true;
  })()`);
  await tapElement(b, 'TabBtnOpcoes');
  await scrollTo(b, 'OptBackup');
  await b.evaluate(watchFrames);
  await tapElement(b, 'OptBackup');
  await b.waitFor(`window.quoraneSaved !== undefined`, 'the backup to be downloaded');
  figures.pageBackupFrameMs = Math.round(await b.evaluate(longestFrame));
  const pageZip = path.join(work, 'do-navegador.zip');
  fs.writeFileSync(pageZip, Buffer.from(await b.evaluate('window.quoraneSaved')));
  const held = await b.evaluate(pageFiles);
  const restored = path.join(work, 'restaurado');
  fs.mkdirSync(restored);
  t = Date.now();
  quorane(config, ['restore', pageZip, '--data', restored]);
  figures.desktopRestoreMs = Date.now() - t;
  const got = filesUnder(restored);
  delete got['quorane.log'];
  if (JSON.stringify(Object.keys(got).sort()) !== JSON.stringify(Object.keys(held).sort()))
    throw new Error(`the desktop holds ${Object.keys(got).sort()}, the page held ${Object.keys(held).sort()}`);
  for (const [name, bytes] of Object.entries(held))
    if (!got[name].equals(Buffer.from(bytes))) throw new Error(`the desktop's ${name} differs from the page's`);
  if (!got['Notas.dat'].equals(fs.readFileSync(path.join(desk, 'Notas.dat'))))
    throw new Error('Notas.dat did not come back to the desktop byte for byte');
  console.log('figures of a 2.3 MB data folder: ' + JSON.stringify(figures));
}, 'a desktop backup restores in the page and a page backup restores on the desktop, byte for byte');
