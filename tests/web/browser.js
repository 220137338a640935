// A small driver of a headless browser for the page's tests: serves a site folder on 127.0.0.1, starts the
// browser with a fresh profile, and talks to it over its debugging protocol (evaluate, pointer input,
// reload), keeping what the page writes to its console.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.ttf': 'font/ttf', '.woff2': 'font/woff2', '.data': 'application/octet-stream',
};

// Serves `root` on a free port of 127.0.0.1; never a path outside it. `routes` maps a path to a handler
// (req, res) that answers it instead of a file.
function serve(root, routes = {}) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (Object.prototype.hasOwnProperty.call(routes, url.pathname)) { routes[url.pathname](req, res); return; }
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(path.resolve(root))) { res.writeHead(403); res.end(); return; }
    if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findBrowser() {
  if (process.env.QUORANE_CHROMIUM) return process.env.QUORANE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return null;
}

class Browser {
  static async open(site, {width = 540, height = 960, routes = {}} = {}) {
    const b = new Browser();
    b.server = await serve(site, routes);
    b.origin = `http://127.0.0.1:${b.server.address().port}`;
    b.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorane-browser-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--user-data-dir=${b.profile}`, '--remote-debugging-port=0',
      `--window-size=${width},${height}`, 'about:blank'];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const exe = findBrowser();
    if (!exe) throw new Error('no browser found (set QUORANE_CHROMIUM)');
    b.proc = childProcess.spawn(exe, args, {stdio: ['ignore', 'ignore', 'pipe']});
    const wsUrl = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('the browser did not start: ' + text.slice(-500))), 30000);
      b.proc.stderr.on('data', (d) => {
        text += d;
        const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
        if (m) { clearTimeout(timer); resolve(m[1]); }
      });
      b.proc.on('exit', (code) => reject(new Error('the browser stopped: ' + code + ' ' + text.slice(-500))));
    });
    b.ws = new WebSocket(wsUrl);
    await new Promise((resolve, reject) => { b.ws.on('open', resolve); b.ws.on('error', reject); });
    b.next = 1;
    b.waiting = new Map();
    b.console = [];
    b.listeners = new Map();
    b.ws.on('message', (raw) => b.onMessage(JSON.parse(raw)));
    b.ws.on('close', () => b.giveUp('the browser closed its connection'));
    b.proc.on('exit', (code) => b.giveUp('the browser stopped (' + code + ')'));
    const {targetId} = await b.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await b.send('Target.attachToTarget', {targetId, flatten: true});
    b.session = sessionId;
    await b.page('Page.enable');
    await b.page('Runtime.enable');
    await b.page('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: false});
    // A dialog holds the page (and every command to it) until it is answered: it is answered, and told as
    // an error of the page.
    b.on('Page.javascriptDialogOpening', (p) => {
      b.console.push(`exception: the page opened a ${p.type} dialog: ${p.message}`);
      b.page('Page.handleJavaScriptDialog', {accept: true}).catch(() => {});
    });
    return b;
  }

  onMessage(m) {
    if (m.id && this.waiting.has(m.id)) {
      const {resolve, reject} = this.waiting.get(m.id);
      if (m.error) reject(new Error(m.error.message)); else resolve(m.result);
      return;
    }
    for (const listener of this.listeners.get(m.method) || []) listener(m.params);
    if (m.method === 'Runtime.consoleAPICalled') {
      this.console.push(m.params.type + ': ' + m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
    } else if (m.method === 'Runtime.exceptionThrown') {
      const d = m.params.exceptionDetails;
      this.console.push('exception: ' + ((d.exception && d.exception.description) || d.text));
    }
  }

  // A command of the debugging protocol; its answer, or an error when the browser gives none in `seconds`.
  send(method, params = {}, sessionId, seconds = 120) {
    const id = this.next++;
    const msg = {id, method, params};
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      if (this.gone) { reject(new Error(method + ': ' + this.gone)); return; }
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(`the browser did not answer ${method} in ${seconds} s`));
      }, seconds * 1000);
      timer.unref();
      const end = () => { clearTimeout(timer); this.waiting.delete(id); };
      this.waiting.set(id, {resolve: (v) => { end(); resolve(v); }, reject: (e) => { end(); reject(e); }});
      this.ws.send(JSON.stringify(msg));
    });
  }

  // Every command still waiting fails: the browser is gone.
  giveUp(why) {
    this.gone = this.gone || why;
    for (const {reject} of [...this.waiting.values()]) reject(new Error(why));
  }

  // Calls `listener(params)` for each event `method` of the debugging protocol.
  on(method, listener) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(listener);
  }

  page(method, params = {}) { return this.send(method, params, this.session); }

  // Opens an address of the site, once nothing is on its way to the browser's database (see reload), and
  // returns once its document is there.
  async goto(pathName) {
    await this.waitFor(`(() => {
      if (typeof Module !== 'undefined' && Module.quorane && Module.quorane.flushing) return false;
      window.__quoraneLeft = true;
      return true;
    })()`, 'the page\'s writes to the database to end before leaving it');
    await this.page('Page.navigate', {url: this.origin + pathName});
    await this.waitFor('!window.__quoraneLeft', 'the page at ' + pathName + ' to load');
  }

  // Loads the page again, as soon as nothing is on its way to the browser's database (the page asks before
  // it is left during a write, and the write would be lost), and returns once the new document is there.
  async reload() {
    await this.waitFor(`(() => {
      if (typeof Module !== 'undefined' && Module.quorane && Module.quorane.flushing) return false;
      window.__quoraneLeft = true;
      location.reload();
      return true;
    })()`, 'the page\'s writes to the database to end before the reload');
    await this.waitFor('!window.__quoraneLeft', 'the page to load again');
  }

  // The value of an expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const r = await this.page('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
    if (r.exceptionDetails) throw new Error('in the page: ' + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  // Waits until the expression is true in the page.
  async waitFor(expression, what, seconds = 60) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      let v = false;
      try { v = await this.evaluate(expression); } catch (e) { v = false; }
      if (v) return v;
      if (Date.now() > end) throw new Error('timed out waiting for ' + what + '\nconsole:\n' + this.console.join('\n'));
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // A tap at a point of the reference canvas (1080 x 1920).
  async tap(cx, cy) {
    const p = await this.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
      return [r.left + ${cx} * r.width / 1080, r.top + ${cy} * r.height / 1920]; })()`);
    const base = {x: p[0], y: p[1], button: 'left', pointerType: 'mouse'};
    await this.page('Input.dispatchMouseEvent', {...base, type: 'mouseMoved'});
    await this.page('Input.dispatchMouseEvent', {...base, type: 'mousePressed', buttons: 1, clickCount: 1});
    await this.page('Input.dispatchMouseEvent', {...base, type: 'mouseReleased', buttons: 0, clickCount: 1});
  }

  async close() {
    try { await this.send('Browser.close'); } catch (e) { /* it is going anyway */ }
    this.ws.close();
    await new Promise((r) => { if (this.proc.exitCode !== null) r(); else this.proc.on('exit', r); setTimeout(r, 5000); });
    if (this.proc.exitCode === null) this.proc.kill('SIGKILL');
    this.server.close();
    fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

module.exports = {Browser};
