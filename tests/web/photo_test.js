// A photo chosen through the page's file input reaches the names book: a PNG of the test's own (400 x 300)
// is picked for a new name and shows cut to its square, the name is saved, its box shows the photo at the
// box's side, and after the page is loaded again the box still shows it, read from the browser's database.
// Usage: node photo_test.js SITE
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {rectOf, shows, tapElement, typeInto, openFromHome, drag, run} = require('./app_page.js');

// A PNG of w x h pixels: a gradient, opaque.
function png(w, h) {
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => { let c = 0xffffffff; for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type), data]);
    const sum = Buffer.alloc(4); sum.writeUInt32BE(crc(body));
    return Buffer.concat([len, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0); header.writeUInt32BE(h, 4);
  header[8] = 8; header[9] = 6;  // 8 bits, RGBA
  const rows = Buffer.alloc((w * 4 + 1) * h);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = y * (w * 4 + 1) + 1 + x * 4;
      rows[i] = (x * 255 / w) | 0; rows[i + 1] = (y * 255 / h) | 0; rows[i + 2] = 160; rows[i + 3] = 255;
    }
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// An expression: whether the last picture drawn holds a raw picture of w x h pixels.
const drawsRaw = (w, h) => `(window.rawDrawn || []).some((p) => p[0] === ${w} && p[1] === ${h})`;
// The page's drawings, watched: the sizes of the raw pictures of the last one.
const watchDrawings = `(() => {
  const q = Module.quorane, draw = q.draw;
  q.draw = (json) => {
    const list = JSON.parse(json);
    window.rawDrawn = list.commands.filter((c) => c.op === 1 && c.d.src === 2).map((c) => [c.d.pw, c.d.ph]);
    return draw(json);
  };
  return true;
})()`;

run(process.argv[2], {}, async (b) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorane-photo-'));
  const photo = path.join(dir, 'retrato.png');
  fs.writeFileSync(photo, png(400, 300));
  try {
    await b.page('Page.setInterceptFileChooserDialog', {enabled: true});
    let chosen = 0;
    b.on('Page.fileChooserOpened', (p) => {
      chosen++;
      b.page('DOM.setFileInputFiles', {files: [photo], backendNodeId: p.backendNodeId}).catch((e) => console.error(e));
    });
    await b.goto('/');
    await b.waitFor('Module.quorane && Module.quorane.ready', 'the app to start');
    await b.evaluate(watchDrawings);
    await openFromHome(b, 'ToolLivro', 'Livro');
    await tapElement(b, 'btnNovo');
    await tapElement(b, 'btnFoto');
    await b.waitFor(drawsRaw(300, 300), 'the picked photo cut to its square');
    if (chosen !== 1) throw new Error('the file input opened ' + chosen + ' times');

    await typeInto(b, 'Nome', 'Maria');
    // The save button lies below the fold of the name's tab.
    for (let i = 0; i < 6; i++) {
      const r = await rectOf(b, 'btnSalvar');
      if (r && r[1] + r[3] <= 1900) break;
      await drag(b, 540, 1400, 540, 800);
    }
    await tapElement(b, 'btnSalvar');
    await b.waitFor(shows('Adicionado'), 'the name to be saved');
    await b.waitFor(drawsRaw(160, 160), "the photo in the name's box");
    const saved = await b.evaluate(`FS.readdir('/data/app/Fotos/Livro').filter((n) => n.endsWith('.jpg')).length`);
    if (saved !== 1) throw new Error(saved + ' photo files in the names book folder');

    await b.evaluate('window.loadedBefore = true');
    await b.reload();
    await b.waitFor('!window.loadedBefore && Module.quorane && Module.quorane.ready', 'the app to start again');
    await b.evaluate(watchDrawings);
    await openFromHome(b, 'ToolLivro', 'Livro');
    await b.waitFor(drawsRaw(160, 160), "the photo in the name's box after the page was loaded again");
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}, 'a photo picked in the page shows in the names book, in its box, and after the page is loaded again');
