// The page's sounds in a real browser. Before the first tap nothing may sound: a looping sound asked for then
// starts at the tap, a short cue is dropped. The breathing screen's start plays its opening cue, which the
// browser fetched and decoded whole (every sample of the file), and what reaches the speakers is sound, not
// silence; the screen's sound switch silences it. Every built-in sound decodes to the length, channels and
// rate the build's table gives the app at once. Every built-in sound is kept by the offline worker, and
// with the server gone the cue still plays after the page is loaded again. The cards' tune plays through
// the background music service the screen starts, and stops at its button.
// Usage: node audio_test.js SITE
'use strict';

const {Browser} = require('./browser.js');
const {rectOf, tapElement, drag, openScene} = require('./app_page.js');

// Home's tiles scroll: a tile is brought into view by dragging the list up, then tapped.
async function openTool(b, tile, scene) {
  await openScene(b, 'Home');
  for (let i = 0; i < 20; i++) {
    const r = await rectOf(b, tile);
    if (r && r[1] > 0 && r[1] + r[3] < 1900) break;
    await drag(b, 540, 1600, 540, 900);
  }
  await tapElement(b, tile);
  await b.waitFor(`Module.quorane.scene === '${scene}'`, scene + ' to open');
}
const openBreathe = (b) => openTool(b, 'ToolBreathe', 'Breathe');

// The voice player of the screen: playing, with its clip decoded.
const voice = `(() => {
  const A = Module.quoraneAudio;
  const p = [...A.players.values()].find((v) => v.name === 'Voz');
  const c = p && A.clip(p.clip);
  if (!p || !c) return null;
  const t = Module.quoraneSounds[c.name];
  return {playing: A.isPlaying(p.id), state: p.state, clip: c.name, frames: c.buffer ? c.buffer.length : -1,
          channels: c.buffer ? c.buffer.numberOfChannels : -1, rate: c.buffer ? c.buffer.sampleRate : -1,
          table: t && [t.frames, t.channels, t.frequency], context: A.context && A.context.state};
})()`;

// The loudest sample that reached the speakers over about a second.
const peak = `(async () => {
  const A = Module.quoraneAudio;
  if (!A.analyser) { A.analyser = A.context.createAnalyser(); A.analyser.fftSize = 2048; A.master.connect(A.analyser); }
  const d = new Float32Array(A.analyser.fftSize);
  let m = 0;
  for (let i = 0; i < 20; i++) {
    await new Promise((r) => setTimeout(r, 50));
    A.analyser.getFloatTimeDomainData(d);
    for (const v of d) m = Math.max(m, Math.abs(v));
  }
  return m;
})()`;

async function startAndCheckCue(b, failures, when) {
  await tapElement(b, 'btnIniciar');
  const v = await b.waitFor(`(() => { const v = ${voice}; return v && v.playing && v.frames > 0 && v; })()`,
                            'the opening cue to play ' + when, 30);
  if (v.clip !== 'Sons/Respiracao/iniciada/0') failures.push(when + ': the cue is ' + v.clip);
  if (JSON.stringify([v.frames, v.channels, v.rate]) !== JSON.stringify(v.table))
    failures.push(`${when}: the decoded cue (${[v.frames, v.channels, v.rate]}) is not the file (${v.table})`);
  if (v.context !== 'running') failures.push(when + ': the audio context is ' + v.context);
  const loud = await b.evaluate(peak);
  if (!(loud > 0.02)) failures.push(when + ': silence reached the speakers (peak ' + loud + ')');
  return loud;
}

async function main() {
  const site = process.argv[2];
  const b = await Browser.open(site);
  const failures = [];
  try {
    await b.goto('/');
    await openScene(b, 'Home');
    const asked = await b.evaluate(`(() => {
      const A = Module.quoraneAudio;
      const cue = A.createPlayer('cue'), tune = A.createPlayer('tune');
      A.setClip(cue, A.builtin('Sons/Chat/chime'));
      A.setClip(tune, A.builtin('Trilhas/0'));
      A.setLoop(tune, true);
      A.play(cue);
      A.play(tune);
      return {cue, tune, context: A.context !== null};
    })()`);
    if (asked.context) failures.push('the page made its audio context before any tap');
    await b.tap(540, 60);
    const atTap = await b.waitFor(`(() => {
      const A = Module.quoraneAudio, cue = A.player(${asked.cue}), tune = A.player(${asked.tune});
      if (tune.state !== 'playing') return false;
      // A player that never started has no gain node of its own.
      const answer = {cue: cue.state === 'stopped' && cue.gain === null ? 'dropped' : cue.state,
                      tune: A.isPlaying(tune.id)};
      A.destroyPlayer(cue.id);
      A.destroyPlayer(tune.id);
      return answer;
    })()`, 'the looping sound asked for before the tap to start');
    if (!atTap.tune) failures.push('the looping sound is not playing after the tap');
    if (atTap.cue !== 'dropped') failures.push('the cue asked for before the tap was not dropped: ' + atTap.cue);
    await openBreathe(b);
    await startAndCheckCue(b, failures, 'online');

    // The sound switch mutes the voice: what reaches the speakers falls silent.
    await tapElement(b, 'btnSound');
    await b.waitFor(`(() => { const p = [...Module.quoraneAudio.players.values()].find((v) => v.name === 'Voz');
                              return p && p.mute; })()`, 'the voice to be muted');
    const muted = await b.evaluate(peak);
    if (muted > 1e-4) failures.push('the muted voice still sounds (peak ' + muted + ')');

    // Every built-in sound decodes to what the build's table says of it.
    const mismatched = await b.evaluate(`(async () => {
      const A = Module.quoraneAudio, wrong = [];
      for (const [name, t] of Object.entries(Module.quoraneSounds)) {
        const id = A.builtin(name);
        while (A.clipState(id) === 0) await new Promise((r) => setTimeout(r, 10));
        const c = A.clip(id);
        const got = c.buffer ? [c.buffer.length, c.buffer.numberOfChannels, c.buffer.sampleRate] : c.error;
        if (JSON.stringify(got) !== JSON.stringify([t.frames, t.channels, t.frequency])) wrong.push(name + ': ' + got);
        A.release(id);
      }
      return wrong;
    })()`);
    if (mismatched.length) failures.push('sounds that are not what the table says:\n' + mismatched.join('\n'));

    // Every built-in sound is in the offline worker's cache, once it has installed.
    await b.waitFor(`navigator.serviceWorker.ready.then(() => true)`, 'the offline worker');
    await b.waitFor(`caches.keys().then(async (names) => {
      const n = names.find((k) => k.startsWith('quorane-sounds-'));
      const count = n ? (await (await caches.open(n)).keys()).length : 0;
      return count > 0 && count === Object.keys(Module.quoraneSounds).length;
    })`, 'every sound in the offline cache');

    // Loaded again without the server: the cue comes from the offline cache.
    b.server.close();
    b.server.closeAllConnections && b.server.closeAllConnections();
    await b.reload();
    await openBreathe(b);
    await startAndCheckCue(b, failures, 'offline');

    // The cards' quiet tune, which the screen hands to the background music service, loops until its
    // button stops it.
    await tapElement(b, 'btnVoltar');
    await openTool(b, 'ToolCards', 'Cards');
    const tune = `[...Module.quoraneAudio.players.values()].find((v) => v.name === 'MusicService')`;
    await b.waitFor(`(() => { const p = ${tune}; const c = p && Module.quoraneAudio.clip(p.clip);
                              return c && c.name === 'Trilhas/3' && p.loop && p.state === 'playing'; })()`,
                    'the cards\' tune to play');
    if (!(await b.evaluate(peak) > 0.02)) failures.push('the cards\' tune is silent');
    await tapElement(b, 'btnMusica');
    await b.waitFor(`(() => { const p = ${tune}; return !p || !Module.quoraneAudio.isPlaying(p.id); })()`,
                    'the cards\' tune to stop');

    const errors = b.console.filter((l) => /^(error|exception)/.test(l));
    if (errors.length) failures.push('the page reported errors:\n' + errors.join('\n'));
  } catch (e) {
    failures.push(e.message);
  } finally {
    await b.close();
  }
  if (failures.length) {
    console.error('FAILED:\n' + failures.join('\n') + '\nconsole:\n' + b.console.join('\n'));
    process.exit(1);
  }
  console.log('the breathing screen\'s cue plays in the browser, decoded whole and audible, online and offline; ' +
              'the cards\' tune plays and stops');
}

main().catch((e) => { console.error(e); process.exit(1); });
