// The page's figures in headless Chromium on this machine: the site's size as served (gzip and brotli), the
// time from navigation to the first drawn frame with an empty cache and once installed (the offline
// worker's cache), the CPU of the browser's renderer and compositor processes and the frame rate while the
// sky, the breathing exercise and the daily story animate (and on a still Home), and the page's memory
// (JS heap and WebAssembly memory) on Home and in the diary with 10,000 notes.
//
//   NODE_PATH=/usr/share/nodejs node bench/web_bench.js SITE [--seconds 10] [--only size,load,cpu,memory]
//                                                       [--app build/quorane]
//
// SITE is a built site (scripts/web.sh build); --app is the native program that writes the diary's record
// file. Not part of the tests: the figures depend on the machine.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {Browser} = require('../tests/web/browser.js');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = args.find((a, i) => !a.startsWith('--') && (i === 0 || !args[i - 1].startsWith('--')));
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node bench/web_bench.js SITE [--seconds 10] [--only size,load,cpu,memory] [--app build/quorane]');
  process.exit(2);
}
const seconds = Number(option('--seconds', '10'));
const only = option('--only', 'size,load,cpu,memory').split(',');
const app = option('--app', path.join(__dirname, '..', 'build', 'quorane'));
const tick = Number(childProcess.execSync('getconf CLK_TCK').toString().trim()) || 100;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';

// ---- Size ---------------------------------------------------------------------------------------------

function sizes() {
  const files = [];
  const walk = (dir) => {
    for (const name of fs.readdirSync(dir)) {
      const p = path.join(dir, name);
      if (fs.statSync(p).isDirectory()) walk(p); else files.push(p);
    }
  };
  walk(site);
  const groups = new Map();
  let raw = 0, gz = 0, br = 0;
  const first = {raw: 0, gz: 0, br: 0};  // what the page loads and keeps at first: all but extra/
  for (const f of files) {
    const data = fs.readFileSync(f);
    const g = zlib.gzipSync(data, {level: 9}).length;
    const b = zlib.brotliCompressSync(data, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length}}).length;
    const rel = path.relative(site, f);
    const group = rel.startsWith('fonts') ? 'fonts/' : rel.startsWith('icons') ? 'icons/' :
      rel.startsWith('extra') ? 'extra/ (fetched when first asked for)' : rel;
    const s = groups.get(group) || {raw: 0, gz: 0, br: 0};
    s.raw += data.length; s.gz += g; s.br += b;
    groups.set(group, s);
    raw += data.length; gz += g; br += b;
    if (!rel.startsWith('extra')) { first.raw += data.length; first.gz += g; first.br += b; }
  }
  console.log('\n## Site size (precompressed: gzip -9, brotli q11)\n');
  console.log('| file | raw | gzip | brotli |\n|---|---|---|---|');
  for (const [k, s] of [...groups].sort((a, b) => b[1].raw - a[1].raw))
    console.log(`| ${k} | ${mb(s.raw)} | ${mb(s.gz)} | ${mb(s.br)} |`);
  console.log(`| **all** | ${mb(raw)} | ${mb(gz)} | ${mb(br)} |`);
  console.log(`| **loaded and kept at first** (all but extra/) | ${mb(first.raw)} | ${mb(first.gz)} | ${mb(first.br)} |`);
  console.log('\nA browser asks for brotli over HTTPS (and gzip over plain HTTP): served over HTTPS the page costs the brotli figure.');
}

// ---- The browser ----------------------------------------------------------------------------------------

// Counts the page's animation frames and the app's drawings, and notes when the first drawing came.
const probe = `(() => {
  const p = window.__probe = {first: 0, frames: 0, draws: 0, last: -1};
  const step = () => {
    p.frames++;
    const q = window.Module && window.Module.quorane;
    if (q && q.drawnFrame > 0) {
      if (!p.first) p.first = (q.firstDrawnAt || performance.now());
      if (q.drawnFrame !== p.last) { p.draws++; p.last = q.drawnFrame; }
    }
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
})();`;

async function open() {
  const b = await Browser.open(site, {width: 540, height: 960});
  await b.page('Page.addScriptToEvaluateOnNewDocument', {source: probe});
  await b.page('Performance.enable', {timeDomain: 'timeTicks'});
  return b;
}

const rectOf = (b, name) =>
  b.evaluate(`JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], [${JSON.stringify(name)}]))`);

async function home(b) {
  await b.waitFor(`window.__probe && window.__probe.first > 0 && Module.quorane.scene === 'Home'`, 'Home to draw');
}

async function drag(b, x0, y0, x1, y1) {
  const at = async (cx, cy) => b.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
      return [r.left + ${cx} * r.width / 1080, r.top + ${cy} * r.height / 1920]; })()`);
  const from = await at(x0, y0), to = await at(x1, y1);
  const ev = (type, p, buttons) => b.page('Input.dispatchMouseEvent',
    {type, x: p[0], y: p[1], button: 'left', buttons, clickCount: 1, pointerType: 'mouse'});
  await ev('mousePressed', from, 1);
  for (let i = 1; i <= 12; i++) {
    await ev('mouseMoved', [from[0] + (to[0] - from[0]) * i / 12, from[1] + (to[1] - from[1]) * i / 12], 1);
    await sleep(16);
  }
  await ev('mouseReleased', to, 0);
}

// A tap on a control, the list scrolled by a drag first while it lies below the screen.
async function tapElement(b, name) {
  const showing = (n) => `JSON.parse(Module.ccall('quorane_element_rect', 'string', ['string'], ['${n}'])) !== null`;
  await b.waitFor(`Module.quorane.ready && ${showing(name)} && !(${showing('Transition')})`, name + ' to show');
  for (let i = 0; i < 6; i++) {
    const r = await rectOf(b, name);
    if (r[1] + r[3] < 1700 && r[1] > 200) break;
    await drag(b, 540, 1500, 540, 900);
    await sleep(600);
  }
  const r = await rectOf(b, name);
  await b.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
}

async function openScene(b, tile, scene) {
  await tapElement(b, tile);
  await b.waitFor(`Module.quorane.scene === '${scene}'`, scene + ' to open');
}

// The processes of the browser by their kind, with their CPU ticks so far.
function processes(b) {
  const all = [];
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      all.push({pid: +pid, ppid: +fields[1], ticks: +fields[11] + +fields[12],
                cmd: fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8')});
    } catch (e) { /* gone */ }
  }
  const mine = new Set([b.proc.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all) if (!mine.has(p.pid) && mine.has(p.ppid)) { mine.add(p.pid); grew = true; }
  }
  const kinds = {renderer: 0, gpu: 0, browser: 0, other: 0};
  for (const p of all) {
    if (!mine.has(p.pid)) continue;
    const k = /--type=renderer/.test(p.cmd) ? 'renderer' : /--type=gpu-process/.test(p.cmd) ? 'gpu'
      : p.pid === b.proc.pid ? 'browser' : 'other';
    kinds[k] += p.ticks;
  }
  return kinds;
}

async function watch(b, label) {
  await sleep(2000);
  const p0 = processes(b), f0 = await b.evaluate('[window.__probe.frames, window.__probe.draws]');
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const p1 = processes(b), f1 = await b.evaluate('[window.__probe.frames, window.__probe.draws]');
  const s = (Date.now() - t0) / 1000;
  const pct = (k) => ((p1[k] - p0[k]) / tick / s * 100);
  const row = {label, page: pct('renderer') + pct('gpu'), renderer: pct('renderer'), gpu: pct('gpu'),
               browser: pct('browser') + pct('other'), fps: (f1[0] - f0[0]) / s, draws: (f1[1] - f0[1]) / s};
  console.log(`| ${label} | ${row.page.toFixed(1)} % | ${row.renderer.toFixed(1)} % | ${row.gpu.toFixed(1)} % | ` +
              `${row.browser.toFixed(1)} % | ${row.fps.toFixed(0)} | ${row.draws.toFixed(0)} |`);
  return row;
}

async function memory(b, label) {
  await sleep(2000);
  await b.page('HeapProfiler.enable');
  await b.page('HeapProfiler.collectGarbage');
  const {metrics} = await b.page('Performance.getMetrics');
  const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
  const wasm = await b.evaluate('HEAP8.length');
  const total = m.JSHeapUsedSize + wasm;
  console.log(`| ${label} | ${mb(m.JSHeapUsedSize)} (of ${mb(m.JSHeapTotalSize)}) | ${mb(wasm)} | ${mb(total)} |`);
}

// ---- Cases ----------------------------------------------------------------------------------------------

async function load() {
  console.log('\n## First picture (navigation start to the first drawn frame)\n');
  const b = await open();
  try {
    await b.goto('/');
    await home(b);
    const cold = await b.evaluate('window.__probe.first');
    // Installed: the offline worker has cached the site and answers every file.
    await b.waitFor('navigator.serviceWorker.ready.then(() => true)', 'the offline worker');
    await b.reload();
    await home(b);
    await b.waitFor('navigator.serviceWorker.controller !== null', 'the worker to answer the page');
    const warm = [];
    for (let i = 0; i < 5; i++) {
      await b.goto('/?' + i);
      await home(b);
      warm.push(await b.evaluate('window.__probe.first'));
    }
    warm.sort((x, y) => x - y);
    console.log(`cold (empty cache): ${cold.toFixed(0)} ms; installed (offline worker's cache): median ` +
                `${warm[2].toFixed(0)} ms (${warm.map((w) => w.toFixed(0)).join(', ')})`);
  } finally {
    await b.close();
  }
}

async function cpu() {
  console.log(`\n## CPU over ${seconds} s (percent of one core) and frames a second\n`);
  console.log('| screen | renderer + compositor | renderer | compositor (GPU process) | browser process | animation frames/s | drawn frames/s |');
  console.log('|---|---|---|---|---|---|---|');
  const cases = [
    ['Home, still', null, null],
    ['sky', 'ToolCeu', 'Ceu'],
    ['breathing (running)', 'ToolBreathe', 'Breathe'],
    ['daily story', 'btnStory', 'Promessas'],
  ];
  for (const [label, tile, scene] of cases) {
    const b = await open();
    try {
      await b.goto('/');
      await home(b);
      if (tile) await openScene(b, tile, scene);
      if (scene === 'Breathe') await tapElement(b, 'btnIniciar');
      await watch(b, label);
    } finally {
      await b.close();
    }
  }
}

function notesFile(count) {
  const body = 'Senhor, obrigado por este dia. Hoje li o salmo e pensei na minha família. '.repeat(4).trim();
  const notes = [];
  for (let i = 0; i < count; i++)
    notes.push({$class: 'Note', titulo: `Nota ${i + 1}`, texto: body, idColor: i % 6, data: '2024-03-10T09:30:15'});
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorane-bench-'));
  const file = path.join(dir, 'Notas.dat');
  childProcess.execFileSync(app, ['records', 'encode', file], {input: JSON.stringify({$class: 'ListaNotas', notas: notes})});
  const bytes = fs.readFileSync(file);
  fs.rmSync(dir, {recursive: true, force: true});
  return bytes;
}

async function memoryCases() {
  console.log('\n## Memory of the page (after a collection)\n');
  console.log('| screen | JS heap used | WebAssembly memory | together |\n|---|---|---|---|');
  const b = await open();
  try {
    await b.goto('/');
    await home(b);
    await memory(b, 'Home');
    // The diary's record file goes into the page's data folder, then the page is loaded again.
    const notes = notesFile(10000);
    await b.evaluate(`new Promise((resolve, reject) => {
      const s = atob(${JSON.stringify(notes.toString('base64'))});
      const bytes = new Uint8Array(s.length);
      for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
      FS.writeFile('/data/Notas.dat', bytes);
      FS.syncfs(false, (err) => err ? reject(err) : resolve(true));
    })`);
    await b.reload();
    await home(b);
    await openScene(b, 'ToolDiario', 'Diario');
    await b.waitFor(`Module.ccall('quorane_shows_text', 'number', ['string'], ['Senhor, obrigado']) === 1`,
                    'the notes to list');
    await memory(b, `diary, ${notes.length} bytes of 10,000 notes`);
    console.log('\n| screen | renderer + compositor | renderer | compositor (GPU process) | browser process | animation frames/s | drawn frames/s |');
    console.log('|---|---|---|---|---|---|---|');
    await watch(b, 'diary with 10,000 notes, still');
  } finally {
    await b.close();
  }
}

async function main() {
  if (only.includes('size')) sizes();
  if (only.includes('load')) await load();
  if (only.includes('cpu')) await cpu();
  if (only.includes('memory')) await memoryCases();
}

main().catch((e) => { console.error(e); process.exit(1); });
