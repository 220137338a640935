// One copy of the app per data store. Every tab of the site (and every window of the installed app) shares
// the browser's database, and a flush writes a page's whole copy of the files over what the database holds:
// two copies running at once would undo each other's saves. So a page holds the browser's lock on the data
// ("quorane-data") for as long as it lives, and only once it holds it does it read the data and start the
// app. A second page finds the lock taken: it says so over the page, in the desktop's words, reads and writes
// nothing, and waits in the lock's queue; when the page that holds the lock goes, this one takes it and starts
// on the data as that page left it.
//
// A browser without these locks (an older one, or a page that is not served securely) takes a lease in the
// site's local storage instead: the page that holds it renews it every few seconds and gives it up when it
// goes, and a waiting page takes it once it is free, or once its holder has not renewed it for longer than
// the lease (a tab that crashed). Two pages that claim a free lease at once both look again a moment later,
// and only the one whose claim stands goes on. Each flush first asks whether the lease is still this page's:
// a page that lost it (its claim overwritten while its timers slept) writes nothing more, its saves say they
// were not stored, and it says the data is in use. Where the site has no storage at all, the app starts
// without a lock, and a restore refuses (the app asks through the file layer's hold of the data folder).
'use strict';

(() => {
  const q = Module.quorane;
  const kLockName = 'quorane-data';
  const kLeaseKey = 'quorane-data-lease';
  const kLeaseMs = 90000;  // longer than a hidden tab's timers may sleep
  const kRenewMs = 3000;
  const kSettleMs = 250;   // how long a claim must stand
  const kQuietMs = 700;    // a reload's page before this one may still be letting the lock go
  const kMore = 'Ele está aberto em outra aba ou janela deste navegador. Quando ela fechar, o app continua aqui.';
  const kLost = 'Esta aba parou de salvar: outra aba ou janela abriu estes dados. Feche esta, ou recarregue-a ' +
                'quando a outra fechar.';

  // 'waiting' until the first answer, 'held', 'elsewhere' (another page holds it), 'lost' (this page held it
  // and lost it; it stays so until it is loaded again), 'none' (nothing can lock here).
  q.lock = {state: 'waiting', by: '', why: ''};

  const box = () => {
    let n = document.getElementById('inuse');
    if (!n) {
      n = document.createElement('div');
      n.id = 'inuse';
      n.setAttribute('role', 'alert');
      n.append(document.createElement('p'), document.createElement('p'));
      n.firstChild.className = 'title';
      document.body.appendChild(n);
    }
    return n;
  };
  const say = (more) => {
    const n = box();
    n.firstChild.textContent = Module.quoraneTexts.dataInUse;
    n.lastChild.textContent = more;
    document.body.classList.add('inuse');
  };
  const unsay = () => document.body.classList.remove('inuse');

  let started = false;
  const held = (by, start) => {
    q.lock.state = 'held';
    q.lock.by = by;
    unsay();
    if (!started) {
      started = true;
      start();
    }
  };

  // The browser's own locks: the request is granted while the page lives, and queued while another holds it.
  const viaLocks = (start) => {
    const granted = () => {
      held('locks', start);
      return new Promise(() => {});  // kept until the page goes
    };
    return navigator.locks.request(kLockName, {ifAvailable: true}, (lock) => {
      if (lock) return granted();
      q.lock.state = 'elsewhere';
      const later = setTimeout(() => { if (q.lock.state !== 'held') say(kMore); }, kQuietMs);
      navigator.locks.request(kLockName, () => { clearTimeout(later); return granted(); }).catch((e) => {
        console.log('quorane: the wait for the data lock ended: ' + (e && e.message));
      });
      return null;
    });
  };

  // The lease in local storage, for a browser without locks.
  const me = Math.random().toString(36).slice(2) + Date.now().toString(36);
  const readLease = () => {
    try {
      const l = JSON.parse(localStorage.getItem(kLeaseKey) || 'null');
      return l && typeof l.id === 'string' && typeof l.until === 'number' ? l : null;
    } catch (e) {
      return null;
    }
  };
  const writeLease = () => localStorage.setItem(kLeaseKey, JSON.stringify({id: me, until: Date.now() + kLeaseMs}));
  const lose = () => {
    q.lock.state = 'lost';
    say(kLost);
  };
  const viaLease = (start) => {
    localStorage.getItem(kLeaseKey);  // throws where the site may keep nothing
    let claiming = false;
    const claim = () => {
      if (q.lock.state === 'held' || q.lock.state === 'lost' || claiming) return;
      const l = readLease();
      if (l && l.id !== me && l.until > Date.now()) {
        if (q.lock.state !== 'elsewhere') setTimeout(() => { if (q.lock.state === 'elsewhere') say(kMore); }, kQuietMs);
        q.lock.state = 'elsewhere';
        return;
      }
      claiming = true;
      writeLease();
      setTimeout(() => {
        claiming = false;
        const now = readLease();
        if (now && now.id === me) held('lease', start);
        else claim();
      }, kSettleMs);
    };
    setInterval(() => {
      if (q.lock.state !== 'held' || q.lock.by !== 'lease') { claim(); return; }
      if (q.mayWrite()) writeLease();
    }, kRenewMs);
    window.addEventListener('storage', (e) => { if (e.key === kLeaseKey || e.key === null) claim(); });
    window.addEventListener('pagehide', () => {
      if (q.lock.state !== 'held') return;
      const l = readLease();
      if (l && l.id === me) localStorage.removeItem(kLeaseKey);
      // Should the page come back from the browser's cache, another may have written meanwhile.
      q.lock.state = 'lost';
    });
    window.addEventListener('pageshow', (e) => { if (e.persisted && started) lose(); });
    claim();
  };

  // Whether the page may write to the database now.
  q.mayWrite = () => {
    const l = q.lock;
    if (l.state === 'none') return true;
    if (l.state !== 'held') return false;
    if (l.by !== 'lease') return true;
    // Only this page removes or renews its own lease: one that is gone or another's was taken meanwhile.
    const lease = readLease();
    if (lease && lease.id === me) return true;
    lose();
    return false;
  };

  // Calls `start` once the page holds the data (or once it is known that nothing can lock it here).
  q.holdData = (start) => {
    const noLock = (why) => {
      q.lock.state = 'none';
      q.lock.why = why;
      console.log('quorane: the data cannot be locked here (' + why + '): another tab could write over it');
      start();
    };
    const lease = (why) => {
      try {
        viaLease(start);
      } catch (e) {
        noLock(why + '; the site has no local storage: ' + ((e && e.message) || e));
      }
    };
    if (!navigator.locks || !navigator.locks.request) {
      lease('the browser has no locks');
      return;
    }
    try {
      viaLocks(start).catch((e) => { if (!started) lease('the browser refused its lock: ' + ((e && e.message) || e)); });
    } catch (e) {
      lease('the browser refused its lock: ' + ((e && e.message) || e));
    }
  };
})();
