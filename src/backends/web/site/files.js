// The data folder's flushes to the browser's database: one at a time, a change during one asking for
// another when it ends. Each change is counted, and each flush remembers the count it covers, so that the
// app learns when a change is stored for good (or that storing it failed). A page that does not hold the
// data (lock.js) flushes nothing: its changes fail at once. While a flush is under way, or after one failed,
// leaving the page asks first.
'use strict';

(() => {
  const q = Module.quorane;
  Object.assign(q, {
    flushing: false,
    flushAgain: false,
    flushedAt: 0,   // when the last flush ended
    changes: 0,     // changes asked to be flushed
    stored: 0,      // the changes covered by the last flush that succeeded
    failed: 0,      // the changes covered by the last flush that failed
    failure: '',    // why it failed
    storageRoom: -1,  // what the browser's database has left for the site as last estimated; -1 not known
  });

  // The room left: asked when the page starts and after each flush, so that it is at hand when the app asks.
  const estimate = () => {
    if (!navigator.storage || !navigator.storage.estimate) return;
    navigator.storage.estimate().then((e) => {
      if (e && typeof e.quota === 'number' && typeof e.usage === 'number') q.storageRoom = Math.max(0, e.quota - e.usage);
    }).catch(() => {});
  };
  estimate();

  const run = () => {
    q.flushing = true;
    q.flushAgain = false;
    const covers = q.changes;
    FS.syncfs(false, (err) => {
      if (err) {
        q.failed = Math.max(q.failed, covers);
        q.failure = String((err && (err.message || err.name)) || err);
        console.error('quorane: the files could not be written to the browser database', err);
      } else {
        q.stored = Math.max(q.stored, covers);
      }
      if (q.flushAgain) { run(); return; }
      q.flushing = false;
      q.flushedAt = Date.now();
      estimate();
    });
  };

  q.flush = () => {
    q.changes++;
    if (!q.mayWrite()) {
      q.failed = q.changes;
      q.failure = 'the data is open in another tab or window of this browser';
      console.log('quorane: nothing was written: ' + q.failure);
      return;
    }
    if (q.flushing) { q.flushAgain = true; return; }
    run();
  };

  // 1 when the first `target` changes are stored, 2 when a flush covering them failed, 0 while under way.
  q.storedState = (target) => (q.stored >= target ? 1 : q.failed >= target ? 2 : 0);

  window.addEventListener('beforeunload', (ev) => {
    if (!q.flushing && q.failed <= q.stored) return;
    ev.preventDefault();
    ev.returnValue = '';
  });
})();
