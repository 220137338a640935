// Backups between the desktop and the page, used as a person would: a backup made by the desktop's
// `quorane backup` is chosen in the page's "Restaurar backup" and the diary then shows its note; a backup
// made in the page with "Fazer backup" is downloaded, and `quorane restore` puts it back on the desktop with
// the same files, byte for byte, as the page held.
// Usage: node restore_test.js SITE QUORANE
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {Browser} = require('./browser.js');

const rectOf = (b, name) =>
  b.evaluate(`JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], [${JSON.stringify(name)}]))`);
const shows = (text) => `Module.ccall('quorane_shows_text', 'number', ['string'], [${JSON.stringify(text)}]) === 1`;
const showing = (name) =>
  `JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], [${JSON.stringify(name)}])) !== null`;

async function tapElement(b, name) {
  await b.waitFor(`Module.quorane.ready && ${showing(name)} && !(${showing('Transition')})`, name + ' to show');
  const r = await rectOf(b, name);
  await b.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
}

const home = `Module.quorane && Module.quorane.scene === 'Home' && Module.quorane.drawnFrame > 0`;

// The desktop program on a data folder of its own, with settings of its own.
function quorane(exe, config, args) {
  return childProcess.execFileSync(exe, args, {env: {...process.env, XDG_CONFIG_HOME: config, HOME: config},
                                               encoding: 'utf8'});
}

// Every file under a folder, by its path inside it.
function filesUnder(dir) {
  const out = {};
  const walk = (d, prefix) => {
    for (const e of fs.readdirSync(d, {withFileTypes: true})) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p, prefix + e.name + '/');
      else out[prefix + e.name] = fs.readFileSync(p);
    }
  };
  walk(dir, '');
  return out;
}

// The longest gap between two animation frames of the page from now until `stop()`: the frame a whole
// backup or restore ran in.
const watchFrames = `(() => {
  const w = {longest: 0, last: performance.now(), on: true};
  const step = (t) => { w.longest = Math.max(w.longest, t - w.last); w.last = t; if (w.on) requestAnimationFrame(step); };
  requestAnimationFrame(step);
  window.quoraneFrames = w;
  return true;
})()`;

async function main() {
  const [site, exe] = process.argv.slice(2);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorane-restore-'));
  const config = path.join(work, 'config');
  const desk = path.join(work, 'desktop');
  fs.mkdirSync(config);
  fs.mkdirSync(path.join(desk, 'Fotos/Livro'), {recursive: true});
  fs.mkdirSync(path.join(desk, 'Sons/Explorer'), {recursive: true});
  const note = 'Uma nota escrita no computador.';
  childProcess.execFileSync(exe, ['records', 'encode', path.join(desk, 'Notas.dat')], {input: JSON.stringify({
    $class: 'ListaNotas',
    notas: [{$class: 'Note', titulo: 'Do computador', texto: note, idColor: 2, data: '2024-03-10T09:30:15.0000000'}],
  })});
  // A photo and a sound: stored in the zip as they are, and large enough to come in many pieces.
  fs.writeFileSync(path.join(desk, 'Fotos/Livro/ana.jpg'), Buffer.concat([Buffer.from([0xFF, 0xD8, 0xFF]),
                                                                        require('crypto').randomBytes(300000)]));
  fs.writeFileSync(path.join(desk, 'Sons/Explorer/canção.mp3'), require('crypto').randomBytes(2000000));
  const deskZip = path.join(work, 'do-computador.zip');
  let t = Date.now();
  quorane(exe, config, ['backup', deskZip, '--data', desk]);
  const desktopBackup = Date.now() - t;

  const b = await Browser.open(site);
  const figures = {desktopBackup};
  try {
    await b.goto('/');
    await b.waitFor(home, 'Home to draw');
    await b.page('DOM.enable');

    // Restaurar backup: the desktop's zip through the page's file chooser.
    await tapElement(b, 'TabBtnOpcoes');
    await tapElement(b, 'OptRestoreBackup');
    await tapElement(b, 'btnConfirmBackup');
    await b.waitFor(`document.querySelector('input[type=file]') !== null`, 'the file chooser');
    const {root} = await b.page('DOM.getDocument', {depth: 0});
    const {nodeId} = await b.page('DOM.querySelector', {nodeId: root.nodeId, selector: 'input[type=file]'});
    await b.evaluate(watchFrames);
    await b.page('DOM.setFileInputFiles', {nodeId, files: [deskZip]});
    await b.waitFor(`Module.quorane.scene === 'Intro'`, 'the restore to reload the app');
    figures.pageRestoreFrame = await b.evaluate('window.quoraneFrames.longest');
    await b.evaluate('window.quoraneFrames.on = false');
    await b.waitFor(home, 'Home after the restore');
    const pageNotes = await b.evaluate(`Array.from(FS.readFile('/data/app/Notas.dat'))`);
    if (!Buffer.from(pageNotes).equals(fs.readFileSync(path.join(desk, 'Notas.dat'))))
      throw new Error('the restored Notas.dat is not the desktop\'s, byte for byte');
    await tapElement(b, 'ToolDiario');
    await b.waitFor(`Module.quorane.scene === 'Diario'`, 'the diary to open');
    await b.waitFor(shows(note), 'the desktop\'s note in the diary');

    // Fazer backup: the page's zip, downloaded, then restored on the desktop.
    await b.reload();
    await b.waitFor(home, 'Home after the page is loaded again');
    await b.evaluate(`(() => {
      const p = Module.quorane.picker, download = p.download;
      p.download = (file, name) => { window.quoraneSaved = Array.from(FS.readFile(file)); return download(file, name); };
      return true;
    })()`);
    await tapElement(b, 'TabBtnOpcoes');
    await b.evaluate(watchFrames);
    await tapElement(b, 'OptBackup');
    await b.waitFor(`window.quoraneSaved !== undefined`, 'the backup to be downloaded');
    figures.pageBackupFrame = await b.evaluate('window.quoraneFrames.longest');
    await b.evaluate('window.quoraneFrames.on = false');
    const pageZip = path.join(work, 'do-navegador.zip');
    fs.writeFileSync(pageZip, Buffer.from(await b.evaluate('window.quoraneSaved')));
    // What the page held when it made the backup, file by file.
    const held = await b.evaluate(`(() => {
      const out = {};
      const walk = (dir, prefix) => {
        for (const n of FS.readdir(dir)) {
          if (n === '.' || n === '..') continue;
          const p = dir + '/' + n, st = FS.stat(p);
          if (FS.isDir(st.mode)) walk(p, prefix + n + '/');
          else if (!(n.startsWith('.') && n.includes('.tmp-'))) out[prefix + n] = Array.from(FS.readFile(p));
        }
      };
      walk('/data/app', '');
      return out;
    })()`);
    const restored = path.join(work, 'restaurado');
    fs.mkdirSync(restored);
    t = Date.now();
    quorane(exe, config, ['restore', pageZip, '--data', restored]);
    figures.desktopRestore = Date.now() - t;
    const got = filesUnder(restored);
    for (const [name, bytes] of Object.entries(held)) {
      if (!got[name]) throw new Error(`the desktop's restore has no ${name}`);
      if (!got[name].equals(Buffer.from(bytes))) throw new Error(`the desktop's ${name} differs from the page's`);
    }
    for (const name of Object.keys(got))
      if (!(name in held) && name !== 'quorane.log') throw new Error(`the desktop's restore holds ${name}, which the page did not`);
    if (!got['Notas.dat'].equals(fs.readFileSync(path.join(desk, 'Notas.dat'))))
      throw new Error('Notas.dat did not come back to the desktop byte for byte');
  } catch (e) {
    console.error('FAILED: ' + e.message + '\nconsole:\n' + b.console.join('\n'));
    await b.close();
    fs.rmSync(work, {recursive: true, force: true});
    process.exit(1);
  }
  const errors = b.console.filter((l) => /^(error|exception)/.test(l));
  await b.close();
  fs.rmSync(work, {recursive: true, force: true});
  if (errors.length) {
    console.error('FAILED: the page reported errors:\n' + errors.join('\n'));
    process.exit(1);
  }
  console.log('a desktop backup restores in the page and a page backup restores on the desktop, byte for byte ' +
              `(ms: ${JSON.stringify(figures)})`);
}

main().catch((e) => { console.error(e); process.exit(1); });
