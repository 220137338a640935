// Backups the page cannot take, chosen in "Restaurar backup" as a person chooses them, are refused with a
// message and change nothing: one made on the desktop of a data folder holding a sound whose name is not
// UTF-8 text (the browser's database names files with text only), and ones larger than the room the page has
// left, whether its memory or what the browser lets the site keep in its database.
// Usage: node restore_limits_test.js SITE QUORANE
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {shows, showing, tapElement, scrollTo, openScene, logLine, run} = require('./app_page.js');

const [site, exe] = process.argv.slice(2);

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorane-restore-limits-'));
process.on('exit', () => fs.rmSync(work, {recursive: true, force: true}));

// A desktop data folder with a note and a sound named in Latin-1 ("canção.mp3"), and its backup.
const desk = path.join(work, 'desktop');
fs.mkdirSync(path.join(desk, 'Sons/Explorer'), {recursive: true});
childProcess.execFileSync(exe, ['records', 'encode', path.join(desk, 'Notas.dat')], {input: JSON.stringify({
  $class: 'ListaNotas', notas: [{$class: 'Note', titulo: 'Do computador', texto: 'Nota', idColor: 1,
                                 data: '2024-03-10T09:30:15.0000000'}],
})});
fs.writeFileSync(Buffer.concat([Buffer.from(path.join(desk, 'Sons/Explorer/can')), Buffer.from([0xE7, 0xE3]),
                                Buffer.from('o.mp3')]), Buffer.alloc(5000, 7));
const latin1Zip = path.join(work, 'nome-latin1.zip');
childProcess.execFileSync(exe, ['backup', latin1Zip, '--data', desk],
                          {env: {...process.env, XDG_CONFIG_HOME: work, HOME: work}});

// A backup of the app's own form whose sound says it is `size` bytes (as its zip entry and its manifest
// both say): refused on its sizes alone, before anything of it is read.
function claimingZip(file, size) {
  const entries = [];
  const add = (name, data, method, declared) => entries.push({name: Buffer.from(name), data, method, declared});
  const manifest = JSON.stringify({app: 'Quorane', format: 1, version: '0.1', created: '2025-01-01T00:00:00',
    files: [{name: 'data/Sons/Explorer/grande.wav', size, sha256: '0'.repeat(64)}]});
  add('manifest.json', Buffer.from(manifest), 0, manifest.length);
  add('data/Sons/Explorer/grande.wav', zlib.deflateRawSync(Buffer.alloc(1000)), 8, size);
  const parts = [], central = [];
  let offset = 0;
  for (const e of entries) {
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(0x0800, 6);
    head.writeUInt16LE(e.method, 8);
    head.writeUInt32LE(e.method === 0 ? zlib.crc32(e.data) : 0, 14);
    head.writeUInt32LE(e.data.length, 18);
    head.writeUInt32LE(e.declared, 22);
    head.writeUInt16LE(e.name.length, 26);
    parts.push(head, e.name, e.data);
    const c = Buffer.alloc(46);
    c.writeUInt32LE(0x02014b50, 0);
    c.writeUInt16LE(20, 4);
    c.writeUInt16LE(20, 6);
    c.writeUInt16LE(0x0800, 8);
    c.writeUInt16LE(e.method, 10);
    head.copy(c, 16, 14, 26);  // CRC and sizes
    c.writeUInt16LE(e.name.length, 28);
    c.writeUInt32LE(offset, 42);
    central.push(c, e.name);
    offset += head.length + e.name.length + e.data.length;
  }
  const directory = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  fs.writeFileSync(file, Buffer.concat([...parts, directory, end]));
  return file;
}
const MB = 1024 * 1024;
const hugeZip = claimingZip(path.join(work, 'maior-que-a-memoria.zip'), 3000 * MB);
const overQuotaZip = claimingZip(path.join(work, 'maior-que-a-cota.zip'), 60 * MB);

// The page's data folder, file by file, as the page holds it.
const pageFiles = `(() => {
  const out = {};
  const walk = (dir) => {
    for (const n of Module.FS.readdir(dir)) {
      if (n === '.' || n === '..') continue;
      const p = dir + '/' + n;
      if (Module.FS.isDir(Module.FS.stat(p).mode)) { out[p] = 'folder'; walk(p); } else out[p] = Array.from(Module.FS.readFile(p)).join(',');
    }
  };
  walk('/data');
  return JSON.stringify(out);
})()`;

// "Restaurar backup" with the zip chosen in the browser's file chooser; the message it ends with.
async function restore(b, zip, message) {
  await b.waitFor(`!(${showing('toastAnim')})`, 'the last toast to go');
  const chosen = new Promise((resolve) => b.on('Page.fileChooserOpened', resolve));
  await tapElement(b, 'TabBtnOpcoes');
  await scrollTo(b, 'OptRestoreBackup');
  for (let tries = 1; ; tries++) {
    await tapElement(b, 'OptRestoreBackup');
    try {
      await b.waitFor(showing('btnConfirmBackup'), 'the restore\'s question', 5);
      break;
    } catch (e) {
      if (tries === 4) throw e;
    }
  }
  await tapElement(b, 'btnConfirmBackup');
  const {backendNodeId} = await chosen;
  await b.page('DOM.setFileInputFiles', {backendNodeId, files: [zip]});
  await b.waitFor(shows(message), `"${message}" after ${path.basename(zip)}`);
}

// The room the refusal of a backup too large for it names, in MB.
async function roomNamed(b, zip) {
  const line = await logLine(b, new RegExp(`Restaurar: there is not enough free space[^\\n]*`), 'the refusal in the log');
  b.console.length = 0;
  const m = /and (\d+) MB are free/.exec(line);
  if (!m) throw new Error('the refusal of ' + path.basename(zip) + ' names no room: ' + line);
  return Number(m[1]);
}

run(site, {}, async (b) => {
  await b.goto('/');
  await openScene(b, 'Home');
  await b.page('DOM.enable');
  await b.page('Page.setInterceptFileChooserDialog', {enabled: true});
  let before = await b.evaluate(pageFiles);
  const figures = {};

  await restore(b, latin1Zip, 'não é texto válido');
  if (!await b.evaluate(shows('can??o.mp3'))) throw new Error('the refusal does not name the file');
  const {data} = await b.page('Page.captureScreenshot', {format: 'png'});
  if (process.env.QUORANE_SHOTS) fs.writeFileSync(path.join(process.env.QUORANE_SHOTS, 'restore-name-refused.png'), Buffer.from(data, 'base64'));
  if (await b.evaluate(pageFiles) !== before) throw new Error('a refused restore changed the data');

  await restore(b, hugeZip, 'Não há espaço livre no disco para este backup; nada foi alterado.');
  figures.roomInMemoryMB = await roomNamed(b, hugeZip);
  if (await b.evaluate(pageFiles) !== before) throw new Error('a refused restore changed the data');

  // What the browser lets the site keep: 30 MB more than it keeps now (as the browser's estimate says; a
  // profile's real quota is gigabytes).
  await b.page('Page.addScriptToEvaluateOnNewDocument', {source: `(() => {
    const real = StorageManager.prototype.estimate;
    StorageManager.prototype.estimate = function () {
      return real.call(this).then((e) => ({quota: e.usage + ${30 * MB}, usage: e.usage}));
    };
  })();`});
  await b.evaluate('window.quoraneBefore = true');
  await b.reload();
  await b.waitFor(`!window.quoraneBefore && Module.quorane && Module.quorane.storageRoom >= 0`, 'the page again');
  await openScene(b, 'Home');
  await b.page('Page.setInterceptFileChooserDialog', {enabled: true});
  before = await b.evaluate(pageFiles);
  await restore(b, overQuotaZip, 'Não há espaço livre no disco para este backup; nada foi alterado.');
  figures.roomInTheDatabaseMB = await roomNamed(b, overQuotaZip);
  if (figures.roomInTheDatabaseMB > 31) throw new Error('the room named is not what the browser lets the site keep');
  if (await b.evaluate(pageFiles) !== before) throw new Error('a refused restore changed the data');
  console.log('figures: ' + JSON.stringify(figures));
}, 'backups the page cannot keep (a name that is not text, more than its room) are refused and change nothing');
