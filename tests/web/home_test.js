// The page in a real browser: it starts, reaches Home and draws it (the pixels, not merely the absence of
// errors), with the greeting area in the app's blue and its text in light letters over it, the cards below
// on the page's cream.
// Usage: node home_test.js SITE
'use strict';

const {Browser} = require('./browser.js');

// The canvas's pixels as the page shows them, over rectangles given in reference canvas pixels.
const readArea = (b, x, y, w, h) => b.evaluate(`(() => {
  const c = document.getElementById('canvas');
  const k = c.width / 1080;
  const d = c.getContext('2d').getImageData(Math.round(${x} * k), Math.round(${y} * k),
                                            Math.max(1, Math.round(${w} * k)), Math.max(1, Math.round(${h} * k))).data;
  const colours = new Map();
  let r = 0, g = 0, bl = 0;
  for (let i = 0; i < d.length; i += 4) {
    r += d[i]; g += d[i + 1]; bl += d[i + 2];
    const key = (d[i] >> 4) + ',' + (d[i + 1] >> 4) + ',' + (d[i + 2] >> 4);
    colours.set(key, (colours.get(key) || 0) + 1);
  }
  const n = d.length / 4;
  const light = [...colours].filter(([k]) => k.split(',').every((v) => +v >= 12)).reduce((s, [, c]) => s + c, 0);
  return {mean: [r / n, g / n, bl / n], colours: colours.size, light: light / n};
})()`);

const near = (got, want, tolerance) => got.every((v, i) => Math.abs(v - want[i]) <= tolerance);

async function main() {
  const site = process.argv[2];
  const b = await Browser.open(site);
  const failures = [];
  try {
    await b.goto('/');
    await b.waitFor(`Module.quorane && Module.quorane.scene === 'Home' && Module.quorane.drawnFrame > 0`, 'Home to draw');

    // What Home shows, looked at again while the pictures decoded after the first drawing are still to
    // come, for at most 20 seconds.
    const look = async () => {
      const seen = [];
      const header = await readArea(b, 0, 0, 1080, 300);
      // The greeting area is the app's deep blue (#3f4e8c), with its greeting drawn over it.
      if (!near(header.mean, [63, 78, 140], 40)) seen.push('the greeting area is not the app\'s blue: ' + header.mean);
      if (header.colours < 8) seen.push('the greeting area is blank: ' + header.colours + ' colours');
      const greeting = await readArea(b, 60, 160, 500, 110);
      if (greeting.light < 0.05) seen.push('no light letters in the greeting: ' + greeting.light);
      const page = await readArea(b, 0, 1040, 40, 100);
      if (!near(page.mean, [244, 240, 232], 24)) seen.push('the page below is not the cream background: ' + page.mean);
      const cards = await readArea(b, 40, 1220, 1000, 300);
      if (cards.colours < 6) seen.push('the tool cards are blank: ' + cards.colours + ' colours');
      return seen;
    };
    let seen = await look();
    for (const end = Date.now() + 20000; seen.length && Date.now() < end; seen = await look())
      await new Promise((r) => setTimeout(r, 200));
    failures.push(...seen);

    const errors = b.console.filter((l) => /^(error|exception)/.test(l));
    if (errors.length) failures.push('the page reported errors:\n' + errors.join('\n'));
  } finally {
    await b.close();
  }
  if (failures.length) {
    console.error('FAILED:\n' + failures.join('\n') + '\nconsole:\n' + b.console.join('\n'));
    process.exit(1);
  }
  console.log('Home draws in the browser');
}

main().catch((e) => { console.error(e); process.exit(1); });
