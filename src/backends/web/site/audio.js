// The page's sounds, through the browser's Web Audio: every player is a gain node into one master gain; a
// built-in sound is fetched from the site (sounds/...) and decoded the first time it is asked for, at its
// own rate, so that its samples are those of the file; a sound of the data folder plays through a media
// element read from the file as it goes, so that a long one is never held decoded whole.
//
// The browser lets a page sound only after a tap or a key: the audio context is made (or resumed) at the
// first one. A sound asked for before it waits; at the gesture a looping or long sound starts from its
// beginning, and a short one-shot cue (kCueSeconds or less) is dropped, since it would come late and out of
// place. A sound still being fetched or decoded starts from its beginning once decoded. Nothing here ever
// waits: the app asks, and reads the state back each frame.
'use strict';

Module.quoraneAudio = (() => {
  const kCueSeconds = 20;
  const a = {
    context: null,      // AudioContext, made at the first tap or key
    master: null,       // GainNode every player goes through, into the speakers
    allowed: false,     // a tap or a key came: the page may sound
    clips: new Map(),   // id -> clip
    players: new Map(), // id -> player
    decoders: new Map(),// sample rate -> OfflineAudioContext that decodes at that rate
    nextId: 1,
  };

  // ---- Clips -------------------------------------------------------------------------------------------

  const table = () => Module.quoraneSounds || {};

  const decoderAt = (rate) => {
    let d = a.decoders.get(rate);
    if (!d) { d = new OfflineAudioContext(1, 1, rate); a.decoders.set(rate, d); }
    return d;
  };

  const ready = (clip) => {
    clip.state = 'ready';
    for (const p of a.players.values()) if (p.clip === clip.id && p.state === 'pending') start(p);
  };
  const failed = (clip, why) => {
    clip.state = 'failed';
    clip.error = why;
    console.warn('quorane: the sound ' + clip.name + ' cannot be played: ' + why);
    for (const p of a.players.values()) if (p.clip === clip.id && p.state === 'pending') p.state = 'stopped';
  };

  // A built-in sound by resource name ("Sons/Pray/Audios/3"): 0 when the site has none. Its length, channels
  // and rate come from the table the build made; the file is fetched and decoded from here on.
  a.builtin = (name) => {
    const t = table()[name];
    if (!t) return 0;
    const clip = {id: a.nextId++, name, kind: 'buffer', state: 'loading', buffer: null, error: '',
                  length: t.length, channels: t.channels, frequency: t.frequency, frames: t.frames};
    a.clips.set(clip.id, clip);
    fetch(t.file)
      .then((r) => { if (!r.ok) throw new Error('the site answered ' + r.status); return r.arrayBuffer(); })
      .then((bytes) => decoderAt(t.frequency).decodeAudioData(bytes))
      .then((buffer) => {
        if (!a.clips.has(clip.id)) return;
        clip.buffer = buffer;
        ready(clip);
      }, (e) => { if (a.clips.has(clip.id)) failed(clip, String(e && e.message || e)); });
    return clip.id;
  };

  // A sound file of the data folder: read from the page's file system and played through a media element.
  // Loading until the browser has read its header; failed when it cannot play it.
  a.loadFile = (path, maxBytes) => {
    const clip = {id: a.nextId++, name: path, kind: 'stream', state: 'loading', url: null, error: '',
                  length: 0, channels: 2, frequency: 0, frames: 0};
    a.clips.set(clip.id, clip);
    let bytes;
    try {
      const st = FS.stat(path);
      if (!FS.isFile(st.mode)) throw new Error('not a file');
      if (st.size > maxBytes) { clip.state = 'failed'; clip.error = 'file too large to play: ' + path; return clip.id; }
      bytes = FS.readFile(path);
    } catch (e) {
      clip.state = 'failed';
      clip.error = 'file not found: ' + path;
      return clip.id;
    }
    if (bytes.length === 0) { clip.state = 'failed'; clip.error = 'no sound in ' + path; return clip.id; }
    clip.url = URL.createObjectURL(new Blob([bytes]));
    const probe = new Audio();
    probe.preload = 'metadata';
    probe.addEventListener('loadedmetadata', () => {
      if (!a.clips.has(clip.id)) return;
      clip.length = Number.isFinite(probe.duration) ? probe.duration : 0;
      clip.frequency = a.context ? a.context.sampleRate : 44100;
      clip.frames = Math.round(clip.length * clip.frequency);
      probe.removeAttribute('src');
      ready(clip);
    }, {once: true});
    probe.addEventListener('error', () => {
      if (!a.clips.has(clip.id)) return;
      clip.state = 'failed';
      clip.error = 'not a playable sound file: ' + path;
    }, {once: true});
    probe.src = clip.url;
    return clip.id;
  };

  // 0 loading, 1 ready, 2 failed.
  a.clipState = (id) => {
    const c = a.clips.get(id);
    return !c || c.state === 'failed' ? 2 : c.state === 'ready' ? 1 : 0;
  };
  a.clip = (id) => a.clips.get(id) || null;

  a.release = (id) => {
    const c = a.clips.get(id);
    if (!c) return;
    a.clips.delete(id);
    for (const p of a.players.values()) if (p.clip === id) { halt(p); p.clip = 0; p.state = 'stopped'; }
    if (c.url) URL.revokeObjectURL(c.url);
  };

  // The samples of a decoded clip, interleaved, into HEAPF32 from `ptr` (room for frames * channels).
  a.samples = (id, ptr, count) => {
    const c = a.clips.get(id);
    if (!c || !c.buffer) return 0;
    const b = c.buffer, ch = b.numberOfChannels, n = Math.min(b.length, Math.floor(count / ch));
    const out = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + n * ch);
    for (let k = 0; k < ch; k++) {
      const d = b.getChannelData(k);
      for (let i = 0; i < n; i++) out[i * ch + k] = d[i];
    }
    return n * ch;
  };
  a.sampleCount = (id) => {
    const c = a.clips.get(id);
    return c && c.buffer ? c.buffer.length * c.buffer.numberOfChannels : 0;
  };

  // ---- Players -----------------------------------------------------------------------------------------

  // state: 'stopped', 'pending' (asked to play, waiting for its sound or for the page to be allowed to
  // sound), 'playing', 'paused' (offset: where it goes on).
  a.createPlayer = (name) => {
    const p = {id: a.nextId++, name, clip: 0, state: 'stopped', offset: 0, startedAt: 0, asked: 0, source: null,
               element: null, node: null, gain: null, volume: 1, mute: false, loop: false, beforeGesture: false};
    a.players.set(p.id, p);
    return p.id;
  };
  a.destroyPlayer = (id) => {
    const p = a.players.get(id);
    if (!p) return;
    halt(p);
    dropElement(p);
    if (p.gain) p.gain.disconnect();
    a.players.delete(id);
  };
  a.player = (id) => a.players.get(id) || null;

  const applyVolume = (p) => { if (p.gain) p.gain.gain.value = p.mute ? 0 : p.volume; };

  const dropElement = (p) => {
    if (p.node) p.node.disconnect();
    if (p.element) { p.element.pause(); p.element.removeAttribute('src'); p.element.load(); }
    p.element = p.node = null;
  };

  // Where the player is within its clip, in seconds.
  const position = (p) => {
    const c = a.clips.get(p.clip);
    if (!c) return 0;
    if (c.kind === 'stream') return p.element ? p.element.currentTime : 0;
    if (!p.source) return 0;
    const t = a.context.currentTime - p.startedAt;
    const d = c.buffer.duration;
    return p.loop && d > 0 ? t % d : Math.min(t, d);
  };

  const halt = (p) => {
    if (p.source) {
      p.source.onended = null;
      try { p.source.stop(); } catch (e) { /* never started */ }
      p.source.disconnect();
      p.source = null;
    }
    if (p.element) p.element.pause();
  };

  // Starts a pending player where it stands, when its clip is decoded and the page may sound.
  const start = (p) => {
    const c = a.clips.get(p.clip);
    if (!c || c.state === 'failed') { p.state = 'stopped'; return; }
    if (c.state !== 'ready' || !a.context) return;
    if (!p.gain) {
      p.gain = a.context.createGain();
      p.gain.connect(a.master);
      applyVolume(p);
    }
    halt(p);
    if (c.kind === 'buffer') {
      const src = a.context.createBufferSource();
      src.buffer = c.buffer;
      src.loop = p.loop;
      src.connect(p.gain);
      src.onended = () => {
        if (p.source !== src) return;
        p.source = null;
        if (p.state === 'playing') p.state = 'stopped';
      };
      const offset = c.buffer.duration > 0 ? p.offset % c.buffer.duration : 0;
      src.start(0, offset);
      p.source = src;
      p.startedAt = a.context.currentTime - offset;
    } else {
      if (!p.element || p.element.dataset.clip !== String(c.id)) {
        dropElement(p);
        p.element = new Audio(c.url);
        p.element.dataset.clip = String(c.id);
        p.node = a.context.createMediaElementSource(p.element);
        p.node.connect(p.gain);
        p.element.addEventListener('ended', () => {
          if (p.state === 'playing' && !p.element.loop) p.state = 'stopped';
        });
      }
      p.element.loop = p.loop;
      p.element.currentTime = p.offset;
      p.element.play().catch(() => { if (p.state === 'playing') p.state = 'stopped'; });
    }
    p.state = 'playing';
  };

  a.setClip = (id, clip) => {
    const p = a.players.get(id);
    if (!p || p.clip === clip) return;
    halt(p);
    dropElement(p);
    p.clip = clip;
    p.state = 'stopped';
  };
  a.play = (id) => {
    const p = a.players.get(id);
    if (!p || !p.clip) return;
    halt(p);
    p.offset = 0;
    p.state = 'pending';
    p.beforeGesture = !a.allowed;
    start(p);
  };
  a.pause = (id) => {
    const p = a.players.get(id);
    if (!p) return;
    if (p.state === 'playing') {
      p.offset = position(p);
      halt(p);
      p.state = 'paused';
    } else if (p.state === 'pending') {
      p.state = 'paused';
    }
  };
  a.unPause = (id) => {
    const p = a.players.get(id);
    if (!p || p.state !== 'paused') return;
    p.state = 'pending';
    start(p);
  };
  a.stop = (id) => {
    const p = a.players.get(id);
    if (!p) return;
    halt(p);
    p.state = 'stopped';
    p.offset = 0;
  };
  a.setVolume = (id, v) => { const p = a.players.get(id); if (p) { p.volume = v; applyVolume(p); } };
  a.setMute = (id, m) => { const p = a.players.get(id); if (p) { p.mute = m; applyVolume(p); } };
  a.setLoop = (id, l) => {
    const p = a.players.get(id);
    if (!p) return;
    p.loop = l;
    if (p.source) p.source.loop = l;
    if (p.element) p.element.loop = l;
  };
  a.isPlaying = (id) => {
    const p = a.players.get(id);
    if (!p) return false;
    if (p.state === 'pending') return true;
    if (p.state !== 'playing') return false;
    const c = a.clips.get(p.clip);
    if (!c) return false;
    if (c.kind === 'stream') return !!p.element && !p.element.ended && !p.element.paused;
    return !!p.source && (p.loop || a.context.currentTime < p.startedAt + c.buffer.duration);
  };

  // ---- The first gesture -------------------------------------------------------------------------------

  const unlock = () => {
    if (!a.context) {
      try {
        a.context = new AudioContext();
      } catch (e) {
        console.warn('quorane: the page cannot play sounds here', e);
        for (const ev of gestures) window.removeEventListener(ev, unlock, true);
        return;
      }
      a.master = a.context.createGain();
      a.master.connect(a.context.destination);
    }
    if (a.context.state !== 'running') a.context.resume().catch(() => {});
    if (a.allowed) return;
    a.allowed = true;
    for (const p of a.players.values()) {
      if (p.state !== 'pending') continue;
      const c = a.clips.get(p.clip);
      if (p.beforeGesture && !p.loop && c && c.length <= kCueSeconds) p.state = 'stopped';
      else start(p);
    }
  };
  // Events the browser counts as the user's own gesture.
  const gestures = ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'];
  for (const ev of gestures) window.addEventListener(ev, unlock, true);

  // ---- Offline -----------------------------------------------------------------------------------------

  // Once the page has drawn its first picture, the offline worker is asked to keep every sound (it fetches
  // those it lacks), so that they play offline after this visit and never hold up the page's start.
  if ('serviceWorker' in navigator) {
    const ask = () => navigator.serviceWorker.ready.then((r) => { if (r.active) r.active.postMessage('keep-sounds'); });
    const whenDrawn = () => (Module.quorane && Module.quorane.drawnFrame > 0 ? ask() : setTimeout(whenDrawn, 250));
    whenDrawn();
    navigator.serviceWorker.addEventListener('controllerchange', ask);
  }

  return a;
})();
