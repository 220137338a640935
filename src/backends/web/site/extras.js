// The files the site holds apart (its "extra/" folder: the English Bible), fetched the first time the app asks
// for them, written whole into the page's memory, and handed to the offline worker to keep, so that a later
// visit has them offline too. Each fetch ends with its id and, when it failed, why.
'use strict';

(() => {
  const q = Module.quorane;
  q.extrasEnded = [];  // [id, why or ''] of the fetches that ended, taken by the app between frames

  const keep = (urls) => {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.ready.then((reg) => reg.active && reg.active.postMessage({keep: urls})).catch(() => {});
  };

  q.fetchExtras = (id, paths, into) => {
    const urls = paths.map((p) => 'extra/' + p);
    Promise.all(urls.map((url) => fetch(url).then((r) => {
      if (!r.ok) throw new Error('the site answered ' + r.status + ' for ' + url);
      return r.arrayBuffer();
    }))).then((bodies) => {
      // Each file is written beside its place and then moved there, so that a reader never meets half of one.
      paths.forEach((p, i) => {
        const full = into + '/' + p;
        FS.mkdirTree(full.slice(0, full.lastIndexOf('/')));
        FS.writeFile(full + '.part', new Uint8Array(bodies[i]));
        FS.rename(full + '.part', full);
      });
      keep(urls);
      q.extrasEnded.push([id, '']);
    }).catch((e) => {
      q.extrasEnded.push([id, String((e && e.message) || e)]);
    });
  };
})();
