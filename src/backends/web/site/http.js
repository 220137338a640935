// The page side of downloads: each request is a fetch whose answer is read as a stream, so that its bytes
// are counted against the request's cap as they come (a body over the cap stops the transfer and keeps
// nothing) and its progress is known when the server gives the size. The program polls a request by its
// number on the frame and takes the body once the request has finished. Runs before the app's own code.
'use strict';

Module.quoraneHttp = (() => {
  // The results as the program counts them (platform::HttpResult).
  const kSuccess = 1, kConnectionError = 2, kProtocolError = 3;
  const requests = new Map();  // number -> request
  let next = 1;

  const seconds = (ms) => Math.round(ms / 1000) + ' s';

  // Why a fetch that threw got no answer. The browser tells a server it could not reach from one that
  // refused the page of another site the same way, so the text names both.
  const unreachable = (error, address) => {
    const said = error && error.message ? ': ' + error.message : '';
    if (navigator.onLine === false) return 'the browser is offline' + said;
    if (location.protocol === 'https:' && address.protocol === 'http:')
      return 'this secure page may not fetch the plain http address ' + address.href + said;
    if (address.origin !== location.origin)
      return 'the server at ' + address.origin + ' could not be reached, or it refused a cross-origin read (it ' +
             'does not let pages of other sites read its answers)' + said;
    return 'the server could not be reached' + said;
  };

  const finish = (r, result, error) => {
    if (r.finished) return;
    r.finished = true;
    r.result = result;
    r.error = error || '';
    clearTimeout(r.answerTimer);
    clearTimeout(r.totalTimer);
    if (result === kConnectionError) {  // nothing of a failed transfer is kept
      r.status = 0;
      r.chunks = [];
      r.size = 0;
    }
  };

  const run = async (r, url, cap) => {
    let address;
    try {
      address = new URL(url);
    } catch (e) {
      finish(r, kConnectionError, 'not an address: ' + url);
      return;
    }
    if (address.protocol !== 'http:' && address.protocol !== 'https:') {
      finish(r, kConnectionError, 'only http and https addresses are fetched: ' + url);
      return;
    }
    let response;
    try {
      response = await fetch(address.href, {signal: r.controller.signal, cache: 'no-cache', credentials: 'omit',
                                            redirect: 'follow'});
    } catch (e) {
      finish(r, kConnectionError, r.why || unreachable(e, address));
      return;
    }
    clearTimeout(r.answerTimer);
    if (r.finished) return;
    r.status = response.status;
    r.type = response.headers.get('content-type') || '';
    const announced = Number(response.headers.get('content-length'));
    if (announced > cap) {
      r.stop('response too large');
      finish(r, kConnectionError, 'response too large');
      return;
    }
    if (announced > 0) r.total = announced;
    try {
      if (response.body && response.body.getReader) {
        const reader = response.body.getReader();
        for (;;) {
          const part = await reader.read();
          if (part.done || r.finished) break;
          const value = part.value;
          if (r.size + value.length > cap) {
            r.stop('response too large');
            finish(r, kConnectionError, 'response too large');
            return;
          }
          r.chunks.push(value);
          r.size += value.length;
        }
      } else {  // a browser without streamed answers: the body whole, then its size
        const bytes = new Uint8Array(await response.arrayBuffer());
        if (bytes.length > cap) {
          finish(r, kConnectionError, 'response too large');
          return;
        }
        r.chunks = [bytes];
        r.size = bytes.length;
      }
    } catch (e) {
      finish(r, kConnectionError, r.why || 'the transfer was cut off' + (e && e.message ? ': ' + e.message : ''));
      return;
    }
    if (response.status >= 400) finish(r, kProtocolError, 'HTTP ' + response.status);
    else finish(r, kSuccess, '');
  };

  const h = {};

  // Starts a GET of `url` whose body may take at most `cap` bytes; the request's number.
  h.start = (url, cap, answerMs, totalMs) => {
    const id = next++;
    const controller = new AbortController();
    const r = {finished: false, result: 0, status: 0, type: '', error: '', chunks: [], size: 0, total: 0, controller,
               why: null};
    r.stop = (why) => {
      if (!r.why) r.why = why;
      controller.abort();
    };
    r.answerTimer = setTimeout(() => r.stop('no answer within ' + seconds(answerMs)), answerMs);
    r.totalTimer = setTimeout(() => r.stop('the transfer took longer than ' + seconds(totalMs)), totalMs);
    requests.set(id, r);
    run(r, url, cap);
    return id;
  };

  h.finished = (id) => {
    const r = requests.get(id);
    return !r || r.finished;
  };

  // 0..1 while the body comes, when its size is known.
  h.progress = (id) => {
    const r = requests.get(id);
    if (!r || !r.total) return 0;
    return Math.min(1, r.size / r.total);
  };

  h.outcome = (id) => requests.get(id) ||
      {result: kConnectionError, status: 0, size: 0, type: '', error: 'the request was lost'};

  // Copies the body into the program's memory at `out` (room for its whole size).
  h.takeBody = (id, out) => {
    const r = requests.get(id);
    if (!r) return;
    let at = out;
    for (const chunk of r.chunks) {
      HEAPU8.set(chunk, at);
      at += chunk.length;
    }
    r.chunks = [];
  };

  // The program holds the request no more: a transfer still running stops.
  h.forget = (id) => {
    const r = requests.get(id);
    if (!r) return;
    requests.delete(id);
    if (!r.finished) {
      r.stop('abandoned');
      finish(r, kConnectionError, 'abandoned');
    }
  };

  h.running = () => [...requests.values()].filter((r) => !r.finished).length;

  return h;
})();
