// The page's reminders: shown through the browser's notifications once the user has allowed them, else as
// the notice line over the page. A reminder due later waits in the page (a timer that looks at least once a
// minute, so that a computer that slept or a throttled tab catches up) and is kept in the page's storage,
// so that it is armed again when the page is opened again; a reminder whose time passed while the page was
// closed is dropped. Each one carries the tag of the feature that sent it. Runs before the app's own code.
'use strict';

Module.quoraneNotify = (() => {
  const kStored = 'quorane-reminders';
  const kStale = 5 * 60 * 1000;  // a reminder this late when the page opens again is not shown any more
  const n = {
    pending: [],  // {id, title, text, tag, due} in milliseconds since the epoch
    shown: [],    // {id, tag, note}: the notifications this page showed and can still close
    next: 1,
    timer: null,
  };

  const supported = () => typeof Notification !== 'undefined';
  n.permission = () => (supported() ? Notification.permission : 'unsupported');

  const save = () => {
    try {
      localStorage.setItem(kStored, JSON.stringify({next: n.next, pending: n.pending}));
    } catch (e) { /* a browser that keeps no storage for the page: the reminders last while it is open */ }
  };

  const restore = () => {
    try {
      const kept = JSON.parse(localStorage.getItem(kStored) || 'null');
      if (!kept || !Array.isArray(kept.pending)) return;
      const now = Date.now();
      n.pending = kept.pending.filter((p) => p && typeof p.due === 'number' && p.due > now - kStale);
      n.next = Math.max(1, Number(kept.next) || 1, ...n.pending.map((p) => p.id + 1));
    } catch (e) { /* nothing readable kept */ }
  };

  // Asks the user once; the browser keeps the answer for the site.
  n.ask = () => {
    if (!supported() || Notification.permission !== 'default') return;
    try {
      const asked = Notification.requestPermission();
      if (asked && asked.catch) asked.catch(() => {});
    } catch (e) { /* an older browser that answers through a callback only */ }
  };

  const overPage = (p) => {
    if (Module.quorane && Module.quorane.notice) Module.quorane.notice(p.text ? p.title + ': ' + p.text : p.title);
  };

  const show = async (p) => {
    if (supported() && Notification.permission === 'granted') {
      const options = {body: p.text, tag: p.tag + ':' + p.id, icon: 'icons/icon-192.png', lang: 'pt-BR'};
      try {
        const note = new Notification(p.title, options);
        note.onclick = () => { window.focus(); note.close(); };
        n.shown.push({id: p.id, tag: p.tag, note});
        return;
      } catch (e) {
        // Where a page shows notifications only through its offline worker.
        try {
          const worker = navigator.serviceWorker && await navigator.serviceWorker.getRegistration();
          if (worker) {
            await worker.showNotification(p.title, options);
            return;
          }
        } catch (e2) { /* shown over the page below */ }
      }
    }
    overPage(p);
  };

  const arm = () => {
    if (n.timer !== null) clearTimeout(n.timer);
    n.timer = null;
    if (!n.pending.length) return;
    const first = Math.min(...n.pending.map((p) => p.due));
    n.timer = setTimeout(tick, Math.min(Math.max(0, first - Date.now()), 60000));
  };

  const tick = () => {
    n.timer = null;
    const now = Date.now();
    const due = n.pending.filter((p) => p.due <= now);
    if (due.length) {
      n.pending = n.pending.filter((p) => p.due > now);
      save();
      due.sort((a, b) => a.due - b.due).forEach(show);
    }
    arm();
  };

  // Shows the reminder after `delayMs` (at once when it is 0); its number.
  n.send = (title, text, tag, delayMs) => {
    const p = {id: n.next++, title, text, tag, due: Date.now() + Math.max(0, delayMs)};
    // Sent from a tap, so the browser lets the page ask now, where it had not asked yet.
    n.ask();
    if (delayMs <= 0) {
      save();
      show(p);
    } else {
      n.pending.push(p);
      save();
      arm();
    }
    return p.id;
  };

  // Cancels the waiting reminders of `tag` (every one when it is null) and closes those shown.
  n.cancel = (tag) => {
    const mine = (x) => tag === null || x.tag === tag;
    n.pending = n.pending.filter((p) => !mine(p));
    save();
    arm();
    for (const s of n.shown.filter(mine)) s.note.close();
    n.shown = n.shown.filter((s) => !mine(s));
    if (navigator.serviceWorker) {
      navigator.serviceWorker.getRegistration().then((worker) => worker && worker.getNotifications()).then((list) => {
        for (const note of list || []) {
          const at = note.tag.lastIndexOf(':');
          if (at > 0 && (tag === null || note.tag.slice(0, at) === tag)) note.close();
        }
      }).catch(() => {});
    }
  };

  restore();
  arm();
  return n;
})();
