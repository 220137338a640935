// Files chosen in the page and files handed to the user. A file chosen through a file input is copied into
// a temporary folder of the page's memory (never the data folder) and the app is given that path; a
// cancelled choice gives nothing. A file the app saves for the user is downloaded under its name.
'use strict';

(() => {
  const q = Module.quorane;
  const p = {
    answers: [],     // [id, path or null] not yet taken by the app
    open: null,      // the choice under way: {id, input, settle}
    picks: 0,
    downloaded: [],  // {name, size} of each file handed to the user
  };
  q.picker = p;
  const kPicked = '/tmp/quorane-picked';

  const removeTree = (path) => {
    let st;
    try { st = FS.lstat(path); } catch (e) { return; }
    if (FS.isDir(st.mode)) {
      for (const n of FS.readdir(path)) if (n !== '.' && n !== '..') removeTree(path + '/' + n);
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  };

  // A name of the file alone: no folders, nothing the file system cannot hold.
  p.plainName = (name, fallback) => {
    const n = String(name || '').replace(/[\/\\\0]/g, '_').replace(/^\.+$/, '').slice(-200);
    return n || fallback;
  };

  const answer = (id, path) => p.answers.push([id, path]);

  // Asks for one file of the types in `accept` (".mp3,audio/mpeg"); the answer waits in p.answers.
  p.pick = (id, accept, title) => {
    if (p.open) p.open.settle(null);  // only one choice at a time: the earlier one is given up
    const input = document.createElement('input');
    input.type = 'file';
    if (accept) input.accept = accept;
    input.style.display = 'none';
    document.body.appendChild(input);
    let settled = false;
    const settle = (path) => {
      if (settled) return;
      settled = true;
      if (p.open && p.open.id === id) p.open = null;
      input.remove();
      hidePrompt();
      answer(id, path);
    };
    p.open = {id, input, settle};
    input.addEventListener('change', async () => {
      const file = input.files && input.files[0];
      if (!file) { settle(null); return; }
      try {
        const bytes = new Uint8Array(await file.arrayBuffer());
        removeTree(kPicked);  // the file of the last choice has been read by now
        const dir = kPicked + '/' + (++p.picks);
        FS.mkdirTree(dir);
        const path = dir + '/' + p.plainName(file.name, 'arquivo');
        FS.writeFile(path, bytes);
        settle(path);
      } catch (e) {
        console.warn('quorane: the chosen file could not be read', e);
        q.notice('O arquivo escolhido não pôde ser lido.');
        settle(null);
      }
    });
    input.addEventListener('cancel', () => settle(null));
    // Where the browser has no cancel event: the page gets its focus back with nothing chosen.
    window.addEventListener('focus', () => setTimeout(() => {
      if (!settled && !(input.files && input.files.length)) settle(null);
    }, 1500), {once: true});
    // A file input opens only in answer to the user's own gesture; when that has expired, a button asks.
    if (navigator.userActivation && !navigator.userActivation.isActive) showPrompt(title, input, settle);
    else input.click();
  };

  let prompt = null;
  const hidePrompt = () => { if (prompt) { prompt.remove(); prompt = null; } };
  const showPrompt = (title, input, settle) => {
    hidePrompt();
    prompt = document.createElement('div');
    prompt.id = 'choose-file';
    prompt.setAttribute('role', 'dialog');
    Object.assign(prompt.style, {position: 'fixed', left: '50%', top: '40%', transform: 'translate(-50%, -50%)',
      background: '#fff', color: '#222', padding: '16px', borderRadius: '12px', zIndex: 20, textAlign: 'center',
      boxShadow: '0 4px 24px rgba(0,0,0,0.3)', fontFamily: 'sans-serif'});
    const text = document.createElement('p');
    text.textContent = title || 'Escolha um arquivo';
    const choose = document.createElement('button');
    choose.textContent = 'Escolher arquivo';
    choose.addEventListener('click', () => input.click());
    const cancel = document.createElement('button');
    cancel.textContent = 'Cancelar';
    cancel.style.marginLeft = '8px';
    cancel.addEventListener('click', () => settle(null));
    prompt.append(text, choose, cancel);
    document.body.appendChild(prompt);
  };

  // Hands the file at `path` to the user as a download named `name`.
  p.download = (path, name) => {
    let bytes;
    try { bytes = FS.readFile(path); } catch (e) {
      console.warn('quorane: nothing to download at ' + path, e);
      return false;
    }
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = p.plainName(name, 'arquivo');
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    p.downloaded.push({name: a.download, size: bytes.length});
    return true;
  };
})();
