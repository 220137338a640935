// The page side of the system services: the clipboard, the browser's share sheet, addresses opened in a new
// tab (the web's own addresses only), vibration, keeping the screen awake, and the page's environment: the
// settings a host of the site gives in "config.json" beside the page (the addresses the app reaches), read
// before the app starts and kept for when the page opens offline. Runs before the app's own code.
'use strict';

Module.quoraneSystem = (() => {
  const kKeptConfig = 'quorane-config';
  const s = {environment: {}};

  const notice = (text) => { if (Module.quorane && Module.quorane.notice) Module.quorane.notice(text); };

  // The copy of older browsers: a hidden text box whose selection is copied; never while a field of the app
  // is being edited, whose box would lose the keys.
  const copyBySelection = (text) => {
    if (Module.quorane && Module.quorane.field) return false;
    const box = document.createElement('textarea');
    box.value = text;
    box.setAttribute('readonly', '');
    Object.assign(box.style, {position: 'fixed', left: '-10000px', top: '0', opacity: '0'});
    document.body.appendChild(box);
    box.select();
    let copied = false;
    try {
      copied = document.execCommand('copy');
    } catch (e) {
      copied = false;
    }
    box.remove();
    return copied;
  };

  // Puts the text on the clipboard: true when it is there or on its way. The clipboard of a secure page
  // answers later; if it refuses, the page says so over the app.
  s.copy = (text) => {
    if (navigator.clipboard && navigator.clipboard.writeText && window.isSecureContext) {
      navigator.clipboard.writeText(text).then(() => { s.copied = text; }, (e) => {
        if (copyBySelection(text)) { s.copied = text; return; }
        console.log('quorane: the clipboard refused the text: ' + (e && e.message ? e.message : e));
        notice('Não foi possível copiar o texto.');
      });
      return true;
    }
    if (!copyBySelection(text)) return false;
    s.copied = text;
    return true;
  };

  // Offers the text to other apps through the browser's share sheet where it has one, and puts it on the
  // clipboard as well (the app's screens tell the user the text was copied); false when neither took it.
  s.share = (title, text) => {
    const copied = s.copy(text);
    const data = {title, text};
    if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
      navigator.share(data).catch((e) => {
        if (!e || e.name !== 'AbortError') console.log('quorane: the share sheet did not open: ' + (e && e.message));
      });
      return true;
    }
    return copied;
  };

  // Opens an http or https address in a new tab; false for any other address and when the browser blocked
  // the tab.
  s.open = (url) => {
    let address;
    try {
      address = new URL(url);
    } catch (e) {
      return false;
    }
    if (address.protocol !== 'http:' && address.protocol !== 'https:') return false;
    const tab = window.open(address.href, '_blank');
    if (!tab) return false;
    try {
      tab.opener = null;  // the page opened does not reach back into this one
    } catch (e) { /* already on its own */ }
    return true;
  };

  s.vibrate = (ms) => { if (navigator.vibrate) navigator.vibrate(ms); };

  // The screen stays on while `on`; the browser lets the lock go when the page is hidden, and it is taken
  // again when the page shows.
  let wakeLock = null, awake = false;
  const lock = () => {
    if (!awake || wakeLock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    navigator.wakeLock.request('screen').then((l) => {
      wakeLock = l;
      l.addEventListener('release', () => { if (wakeLock === l) wakeLock = null; });
      if (!awake) s.keepAwake(false);
    }, () => {});
  };
  s.keepAwake = (on) => {
    awake = on;
    if (on) lock();
    else if (wakeLock) {
      const l = wakeLock;
      wakeLock = null;
      l.release().catch(() => {});
    }
  };
  document.addEventListener('visibilitychange', lock);

  // The page's environment: the string values of "config.json", or the copy kept from the last time it was
  // read when it cannot be reached (offline); a site without one has none.
  s.loadEnvironment = async () => {
    const keep = (values) => {
      const env = {};
      if (values && typeof values === 'object')
        for (const k of Object.keys(values)) if (typeof values[k] === 'string') env[k] = values[k];
      s.environment = env;
      return env;
    };
    try {
      const answer = await fetch('config.json', {cache: 'no-cache', credentials: 'same-origin'});
      if (answer.status === 404) {
        keep({});
        try { localStorage.removeItem(kKeptConfig); } catch (e) { /* nothing kept */ }
        return;
      }
      if (!answer.ok) throw new Error('HTTP ' + answer.status);
      const env = keep(await answer.json());
      try { localStorage.setItem(kKeptConfig, JSON.stringify(env)); } catch (e) { /* read again next time */ }
    } catch (e) {
      let kept = null;
      try { kept = JSON.parse(localStorage.getItem(kKeptConfig) || 'null'); } catch (e2) { kept = null; }
      keep(kept);
      // Offline is the usual reason; anything else (a file that is not JSON) is worth a line.
      if (!(e instanceof TypeError)) console.log('quorane: config.json was not read: ' + e.message);
    }
  };

  return s;
})();

Module.preRun = (Module.preRun || []).concat([() => {
  addRunDependency('quorane-config');
  Module.quoraneSystem.loadEnvironment().finally(() => removeRunDependency('quorane-config'));
}]);
