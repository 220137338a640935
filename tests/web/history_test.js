// The history of practice and the daily reminder in a real browser: a breathing exercise of one breath goes
// into the history in the page's database, and the statistics show a streak of one day with today's square
// shaded; the daily reminder, switched on in Options, says it arrives only while the page is open and waits
// in the page once for each of the next days.
// Usage: node history_test.js SITE
'use strict';

const {shows, tapElement, scrollTo, openScene, run} = require('./app_page.js');

const textOf = (b, name) => b.evaluate(`Module.ccall('quorane_element_text', 'string', ['string'], ['${name}'])`);

run(process.argv[2], {}, async (b) => {
  await b.send('Browser.grantPermissions', {origin: b.origin, permissions: ['notifications']});
  await b.goto('/');
  await openScene(b, 'Home');

  // One breath: 2 s before it, 12 s for it.
  await scrollTo(b, 'ToolBreathe');
  await tapElement(b, 'ToolBreathe');
  await openScene(b, 'Breathe');
  for (let i = 0; i < 4; ++i) await tapElement(b, 'btnMenos');
  await tapElement(b, 'btnIniciar');
  await b.waitFor(shows('Concluído'), 'the exercise to end', 40);
  await tapElement(b, 'btnVoltar');
  await openScene(b, 'Home');
  await scrollTo(b, 'ToolStats');
  await tapElement(b, 'ToolStats');
  await openScene(b, 'Stats');
  await b.waitFor(shows('1 dia'), 'the streak of today');
  const hint = await textOf(b, 'SequenciaDica');
  if (hint !== 'Você já praticou hoje. Continue assim!') throw new Error('the streak says: ' + hint);
  await tapElement(b, 'btnVoltar');
  await openScene(b, 'Home');

  // The daily reminder.
  await tapElement(b, 'TabBtnOpcoes');
  await tapElement(b, 'OptLembrete');
  await tapElement(b, 'btnLembreteAtivo');
  await b.waitFor(shows('Aqui o lembrete só chega com o app aberto.'), 'the panel to say where the reminder arrives');
  await b.waitFor(`Module.quoraneNotify.pending.filter((p) => p.tag === 'lembrete').length >= 13`,
                  'the reminders of the next days to wait in the page');
  const titles = await b.evaluate(
      `[...new Set(Module.quoraneNotify.pending.filter((p) => p.tag === 'lembrete').map((p) => p.title))].join('|')`);
  if (titles !== 'Versículo do dia') throw new Error('the reminders are titled ' + titles);
}, 'the history of practice reaches the statistics in the page, and the daily reminder says where it arrives')
  .catch((e) => { console.error(e); process.exit(1); });
