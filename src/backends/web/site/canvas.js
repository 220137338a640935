// The page side of the app: the canvas and what draws on it (the areas that changed and the paint list's
// commands that touch them, handed over as JSON; the canvas keeps the rest of its picture), the fonts, the pointer turned into touches, a notice line, and the data folder kept
// in the browser's database. Runs before the app's own code starts.
'use strict';

Module.quorane = (() => {
  const q = {
    canvas: null,
    ctx: null,
    images: new Map(),   // picture file -> ImageBitmap (null while it loads, false when it failed)
    raws: new Map(),     // raw picture key -> canvas
    tinted: new Map(),   // tinted picture -> canvas
    redraw: false,       // something arrived (a picture, the fonts) or the canvas resized: draw it whole again
    drawings: 0,         // drawings so far, and how many of them were whole
    wholeDrawings: 0,
    firstDrawnAt: 0,     // when the first drawing came (milliseconds from the navigation's start)
    // Tests (the page opened with ?check-drawing): each drawing of changed areas is compared with a whole one
    checkDrawing: /[?&]check-drawing\b/.test(location.search),
    checks: 0,
    mismatches: [],      // the first drawings that differed, and the one that differed most
    worstMismatch: null,
    touches: [],         // [id, phase, x, y] in canvas pixels; phases 0 began, 1 moved, 3 ended, 4 cancelled
    ready: false,
  };
  const families = ['QuoraneSans', 'QuoraneSerif', 'QuoraneIcons'];
  const kRichSize = 2.5;

  // ---- Page ---------------------------------------------------------------------------------------------

  // The canvas keeps the portrait proportion of the reference canvas and fills as much of the screen as
  // it can inside the safe area (clear of a notch and the system's bars); its pixels follow the device's.
  q.fit = () => {
    const c = q.canvas;
    const cs = getComputedStyle(document.body);
    const vw = window.innerWidth - parseFloat(cs.paddingLeft || 0) - parseFloat(cs.paddingRight || 0);
    const vh = window.innerHeight - parseFloat(cs.paddingTop || 0) - parseFloat(cs.paddingBottom || 0);
    const k = Math.min(vw / 1080, vh / 1920);
    const cssW = Math.max(1, Math.floor(1080 * k)), cssH = Math.max(1, Math.floor(1920 * k));
    c.style.width = cssW + 'px';
    c.style.height = cssH + 'px';
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(cssW * dpr)), h = Math.max(1, Math.round(cssH * dpr));
    if (c.width !== w || c.height !== h) {
      c.width = w;
      c.height = h;
      q.redraw = true;
    }
  };
  q.scale = () => q.canvas.width / 1080;

  q.notice = (text) => {
    const n = document.getElementById('notice');
    if (!n) return;
    n.textContent = text;
    n.classList.add('shown');
    clearTimeout(q.noticeTimer);
    q.noticeTimer = setTimeout(() => n.classList.remove('shown'), 3500);
  };

  // The field under a point of the reference canvas, as the app sees it ({name, multiline, limit, text,
  // rect}), or null.
  const fieldAt = (x, y) => q.ready ? JSON.parse(Module.ccall('quorane_field_at', 'string', ['number', 'number'], [x, y]))
                                    : null;

  const pointer = (phase) => (ev) => {
    if (ev.pointerType === 'mouse' && ev.button !== 0 && phase === 0) return;
    const r = q.canvas.getBoundingClientRect();
    const x = (ev.clientX - r.left) * 1080 / r.width, y = (ev.clientY - r.top) * 1920 / r.height;
    if (phase === 1 && !(ev.buttons || ev.pointerType !== 'mouse')) return;
    q.touches.push([ev.pointerId, phase, x, y]);
    if (phase === 0) q.canvas.setPointerCapture(ev.pointerId);
    if (phase === 0 && !q.guarded && q.ready) guard();
    // A tap on a text field focuses the page's text box in the tap itself: a phone brings up its keyboard
    // only then. The app takes the tap in its next frame and edits the field with this box.
    if (ev.isPrimary && phase === 0) q.pressed = fieldAt(x, y);
    if (ev.isPrimary && phase === 3 && q.pressed) {
      const at = fieldAt(x, y);
      const editing = q.field && q.field.dataset.name === (at && at.name) && document.activeElement === q.field;
      if (at && at.name === q.pressed.name && !editing) {
        q.blurField();
        q.settleField();
        q.prepared = makeField(at.name, at.rect[0], at.rect[1], at.rect[2], at.rect[3], at.text, at.limit, at.multiline);
      }
    }
    if (ev.isPrimary && (phase === 3 || phase === 4)) q.pressed = null;
    ev.preventDefault();
  };

  // The browser's back is the app's back: one entry of the page's own stays on top of the history (added at
  // the first touch, when the browser lets a page add one), and going back from it hands the app its back
  // (a field's edit ends, or the screen's back control is tapped; the entry then comes back). Where the
  // screen has no back (Home), the browser goes back as it would.
  const guard = () => {
    history.pushState({quorane: 'guard'}, '');
    q.guarded = true;
  };
  const onPopState = () => {
    if (history.state && history.state.quorane === 'guard') { q.guarded = true; return; }  // forward again
    q.guarded = false;
    q.backs = (q.backs || 0) + 1;
    if (q.ready && Module.ccall('quorane_back', 'number', [], []) === 1) guard();
    else history.back();
  };

  q.start = (canvas) => {
    q.canvas = canvas;
    q.ctx = canvas.getContext('2d', {alpha: false});
    q.fit();
    window.addEventListener('resize', q.fit);
    // The device's pixel ratio changes (a zoom, another screen): the canvas follows it.
    const watchRatio = () => {
      const m = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      m.addEventListener('change', () => { q.fit(); watchRatio(); }, {once: true});
    };
    watchRatio();
    canvas.addEventListener('pointerdown', pointer(0));
    canvas.addEventListener('pointermove', pointer(1));
    canvas.addEventListener('pointerup', pointer(3));
    canvas.addEventListener('pointercancel', pointer(4));
    canvas.addEventListener('contextmenu', (ev) => ev.preventDefault());
    q.guarded = !!(history.state && history.state.quorane === 'guard');  // a reload keeps the entry
    window.addEventListener('popstate', onPopState);
    // What is not yet in the database goes there before the page is left.
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden' && q.ready) q.flush();
    });
  };

  // The text box over a field: invisible, it takes the keys while the canvas draws the text.
  const makeField = (name, x, y, w, h, text, limit, multiline) => {
    const f = document.createElement(multiline ? 'textarea' : 'input');
    f.id = 'field';
    f.dataset.name = name;
    f.value = text;
    if (limit > 0) f.maxLength = limit;
    f.setAttribute('autocomplete', 'off');
    placeField(f, x, y, w, h);
    // Keys typed before the app takes the tap reach the field once it does.
    f.addEventListener('input', () => {
      if (q.field === f || q.prepared === f) { q.fieldValue = f.value; q.fieldChanged = true; }
    });
    f.addEventListener('keydown', (ev) => { if (ev.key === 'Enter' && !multiline) { ev.preventDefault(); f.blur(); } });
    f.addEventListener('blur', () => { if (q.field === f) { q.field = null; f.remove(); q.fieldEnded = true; } });
    document.body.appendChild(f);
    f.focus();
    f.setSelectionRange(f.value.length, f.value.length);
    return f;
  };
  const placeField = (f, x, y, w, h) => {
    const r = q.canvas.getBoundingClientRect();
    const k = r.width / 1080;
    Object.assign(f.style, {left: (r.left + x * k) + 'px', top: (r.top + y * k) + 'px', width: (w * k) + 'px',
                            height: (h * k) + 'px'});
  };

  // The field being edited takes the box focused during its tap, or a new one (a field the app focuses).
  q.focusField = (name, x, y, w, h, text, limit, multiline) => {
    const p = q.prepared;
    q.prepared = null;
    q.blurField();
    if (p && p.dataset.name === name && p.isConnected && (p.tagName === 'TEXTAREA') === multiline) {
      if (limit > 0) p.maxLength = limit;
      placeField(p, x, y, w, h);
      q.field = p;
      if (document.activeElement !== p) p.focus();
      return;
    }
    if (p) p.remove();
    q.field = makeField(name, x, y, w, h, text, limit, multiline);
  };
  q.blurField = () => {
    const f = q.field;
    q.field = null;
    if (f) f.remove();
  };
  // A box focused during a tap that the app did not take as a tap on its field goes.
  q.settleField = () => {
    const p = q.prepared;
    q.prepared = null;
    if (p) p.remove();
  };

  // q.flush, the flushes of the data folder: files.js.

  // ---- Fonts --------------------------------------------------------------------------------------------

  q.loadFonts = async () => {
    const files = [
      [0, 'NotoSans-Regular', 'normal', 'normal'], [0, 'NotoSans-Bold', 'bold', 'normal'],
      [0, 'NotoSans-Italic', 'normal', 'italic'], [0, 'NotoSans-BoldItalic', 'bold', 'italic'],
      [1, 'NotoSerif-Regular', 'normal', 'normal'], [1, 'NotoSerif-Bold', 'bold', 'normal'],
      [1, 'NotoSerif-Italic', 'normal', 'italic'], [1, 'NotoSerif-BoldItalic', 'bold', 'italic'],
      [2, 'MaterialIcons-Regular', 'normal', 'normal'],
    ];
    await Promise.all(files.map(async (f) => {
      const family = f[0], file = f[1], weight = f[2], style = f[3];
      try {
        const face = new FontFace(families[family], `url(fonts/${file}.woff2)`, {weight, style});
        await face.load();
        document.fonts.add(face);
      } catch (e) {
        console.error('quorane: the font ' + file + ' could not be loaded', e);
      }
    }));
    q.metrics.clear();
    q.layouts.clear();
    q.textPictures.clear();
  };

  const fontOf = (family, bold, italic, px) =>
    `${italic ? 'italic ' : ''}${bold ? 'bold ' : ''}${px}px ${families[family]}`;

  q.metrics = new Map();  // font -> {ascent, height}
  const metricsOf = (font) => {
    let m = q.metrics.get(font);
    if (!m) {
      const ctx = q.ctx;
      ctx.font = font;
      const t = ctx.measureText('Hg');
      const ascent = t.fontBoundingBoxAscent, descent = t.fontBoundingBoxDescent;
      m = {ascent, height: ascent + descent};
      q.metrics.set(font, m);
    }
    return m;
  };

  // ---- Text ---------------------------------------------------------------------------------------------

  // Runs of the tags <b>, <i>, <size=N> and <color=#rrggbb[aa]> and their closing tags; anything else
  // between angle brackets stays text.
  const parseRich = (text, rich) => {
    const runs = [];
    if (!rich) return [{text, bold: false, italic: false, size: 0, color: null}];
    const stack = {b: 0, i: 0, size: [], color: []};
    let cur = '';
    const push = () => {
      if (!cur) return;
      runs.push({text: cur, bold: stack.b > 0, italic: stack.i > 0, size: stack.size.at(-1) || 0,
                 color: stack.color.at(-1) || null});
      cur = '';
    };
    let i = 0;
    while (i < text.length) {
      if (text[i] === '<') {
        const close = text.indexOf('>', i);
        if (close > i) {
          const tag = text.slice(i + 1, close);
          let known = true;
          let m;
          if (tag === 'b') { push(); stack.b++; }
          else if (tag === '/b') { push(); stack.b = Math.max(0, stack.b - 1); }
          else if (tag === 'i') { push(); stack.i++; }
          else if (tag === '/i') { push(); stack.i = Math.max(0, stack.i - 1); }
          else if ((m = /^size=(\d+(?:\.\d+)?)$/.exec(tag))) { push(); stack.size.push(parseFloat(m[1])); }
          else if (tag === '/size') { push(); stack.size.pop(); }
          else if ((m = /^color=(#[0-9a-fA-F]{6}(?:[0-9a-fA-F]{2})?)$/.exec(tag))) { push(); stack.color.push(m[1]); }
          else if (tag === '/color') { push(); stack.color.pop(); }
          else known = false;
          if (known) { i = close + 1; continue; }
        }
      }
      cur += text[i++];
    }
    push();
    return runs;
  };

  // The text with the marks that sit on letters taken off ("JOÃO" gives "JOAO").
  q.withoutMarks = (s) => s.normalize('NFD').replace(/\p{Mn}/gu, '').normalize('NFC');

  const iconText = (text) => text.replace(/-/g, '_');

  // Lines of a text in a style: each line a list of pieces with their font, colour and place.
  q.layout = (text, st) => {
    const ctx = q.ctx;
    const scale = st.sc || 1;
    const shown = st.f === 2 ? iconText(text) : text;
    const runs = parseRich(shown, st.r && st.f !== 2);
    const wrap = st.wr && st.w > 0;
    const lines = [];
    let line = {pieces: [], width: 0};
    const baseFont = fontOf(st.f, st.b, st.i, st.s);
    const endLine = () => { lines.push(line); line = {pieces: [], width: 0}; };
    const place = (word, font, color) => {
      ctx.font = font;
      const w = ctx.measureText(word).width;
      line.pieces.push({text: word, font, color, x: line.width, w});
      line.width += w;
    };
    for (const run of runs) {
      const px = run.size ? run.size * kRichSize * scale : st.s;
      const font = fontOf(st.f, st.b || run.bold, st.i || run.italic, px);
      const parts = run.text.split(/(\n| +)/);
      for (const part of parts) {
        if (!part) continue;
        if (part === '\n') { endLine(); continue; }
        ctx.font = font;
        if (wrap && part[0] !== ' ' && line.width > 0) {
          const w = ctx.measureText(part).width;
          // The spaces at the end of a line take no room when it wraps.
          let trimmed = line.width;
          const last = line.pieces.at(-1);
          if (last && /^ +$/.test(last.text)) trimmed -= last.w;
          if (trimmed + w > st.w + 0.5) {
            if (last && /^ +$/.test(last.text)) { line.pieces.pop(); line.width = trimmed; }
            endLine();
          }
        }
        if (wrap && part[0] === ' ' && line.width === 0 && lines.length > 0) continue;
        place(part, font, run.color);
      }
    }
    endLine();
    let y = 0, width = 0;
    for (const l of lines) {
      let ascent = 0, height = 0;
      for (const p of l.pieces) {
        const m = metricsOf(p.font);
        ascent = Math.max(ascent, m.ascent);
        height = Math.max(height, m.height);
      }
      if (!l.pieces.length) {
        const m = metricsOf(baseFont);
        ascent = m.ascent;
        height = m.height;
      }
      l.top = y;
      l.baseline = y + ascent;
      l.height = height;
      y += height;
      width = Math.max(width, l.width);
    }
    const blockWidth = wrap ? Math.max(width, st.w) : width;
    const k = st.al === 1 ? 0.5 : st.al === 2 ? 1 : 0;
    for (const l of lines) l.x = (blockWidth - l.width) * k;
    return {lines, width: wrap ? blockWidth : width, height: y};
  };

  // Laid-out texts are kept (a few hundred): an animation draws the same texts again and again.
  q.layouts = new Map();
  const layoutOf = (text, st) => {
    const key = `${st.f}|${st.b}|${st.i}|${st.s}|${st.wr}|${st.w}|${st.al}|${st.r}|${st.sc}|${text}`;
    let lay = q.layouts.get(key);
    if (!lay) {
      lay = q.layout(text, st);
      if (q.layouts.size >= 512) q.layouts.clear();
      q.layouts.set(key, lay);
    }
    return lay;
  };

  q.measure = (text, styleJson) => layoutOf(text, JSON.parse(styleJson)).height;

  // ---- Drawing ------------------------------------------------------------------------------------------

  const css = (c, alpha) =>
    `rgba(${Math.round(c[0] * 255)},${Math.round(c[1] * 255)},${Math.round(c[2] * 255)},${c[3] * alpha})`;

  const rounded = (ctx, x, y, w, h, r) => {
    ctx.beginPath();
    r = Math.max(0, Math.min(r, w / 2, h / 2));
    if (r > 0) ctx.roundRect(x, y, w, h, r); else ctx.rect(x, y, w, h);
  };

  // Cuts the part a fill method leaves: from the left, from the bottom, or a sweep clockwise from the top.
  const clipFill = (ctx, method, amount, x, y, w, h) => {
    if (method === 0 || amount >= 0.9999) return true;
    if (amount <= 0) return false;
    ctx.beginPath();
    if (method === 1) ctx.rect(x, y, w * amount, h);
    else if (method === 2) ctx.rect(x, y + h * (1 - amount), w, h * amount);
    else {
      const cx = x + w / 2, cy = y + h / 2, r = Math.hypot(w, h);
      ctx.moveTo(cx, cy);
      ctx.arc(cx, cy, r, -Math.PI / 2, -Math.PI / 2 + amount * 2 * Math.PI);
      ctx.closePath();
    }
    ctx.clip();
    return true;
  };

  const panel = (ctx, p) => {
    const x = p.r[0], y = p.r[1], w = p.r[2], h = p.r[3];
    if (p.sh && p.sa > 0) {
      // The shadow alone: the shape is drawn far away and only its shadow falls here.
      ctx.save();
      if (p.sc) {  // an opaque fill lies over it: only what falls outside the panel shows
        ctx.beginPath();
        ctx.rect(-1e5, -1e5, 2e5, 2e5);
        ctx.roundRect(x, y, w, h, Math.max(0, Math.min(p.rad, w / 2, h / 2)));
        ctx.clip('evenodd');
      }
      ctx.shadowColor = `rgba(0,0,0,${p.sa})`;
      ctx.shadowBlur = p.blur;
      ctx.shadowOffsetX = 1e4;
      ctx.shadowOffsetY = p.drop;
      ctx.fillStyle = '#000';
      rounded(ctx, x - 1e4, y, w, h, p.rad);
      ctx.fill();
      ctx.restore();
    }
    if (p.f) {
      ctx.save();
      if (clipFill(ctx, p.fm, p.fa, x, y, w, h)) {
        ctx.fillStyle = css(p.c, p.a);
        rounded(ctx, x, y, w, h, p.rad);
        ctx.fill();
      }
      ctx.restore();
    }
    if (p.bw > 0) {
      ctx.strokeStyle = css(p.bc, p.a);
      ctx.lineWidth = p.bw;
      rounded(ctx, x + p.bw / 2, y + p.bw / 2, w - p.bw, h - p.bw, Math.max(0, p.rad - p.bw / 2));
      ctx.stroke();
    }
  };

  const imageOf = (path) => {
    if (q.images.has(path)) return q.images.get(path);
    q.images.set(path, null);
    try {
      const bytes = FS.readFile(path);
      createImageBitmap(new Blob([bytes])).then((bm) => { q.images.set(path, bm); q.redraw = true; },
                                                () => q.images.set(path, false));
    } catch (e) {
      q.images.set(path, false);
    }
    return null;
  };

  const rawOf = (p) => {
    const key = p.ptr + ':' + p.pw + 'x' + p.ph + ':' + p.gen;
    let c = q.raws.get(key);
    if (!c) {
      c = document.createElement('canvas');
      c.width = p.pw;
      c.height = p.ph;
      const data = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, p.ptr, p.pw * p.ph * 4).slice(), p.pw, p.ph);
      c.getContext('2d').putImageData(data, 0, 0);
      if (q.raws.size > 64) q.raws.clear();
      q.raws.set(key, c);
    }
    return c;
  };

  // A picture multiplied by a colour other than white, kept.
  const tintedOf = (img, key, c) => {
    if (c[0] >= 0.999 && c[1] >= 0.999 && c[2] >= 0.999) return img;
    const k = key + '|' + c.slice(0, 3).join(',');
    let t = q.tinted.get(k);
    if (!t) {
      t = document.createElement('canvas');
      t.width = img.width;
      t.height = img.height;
      const g = t.getContext('2d');
      g.drawImage(img, 0, 0);
      g.globalCompositeOperation = 'multiply';
      g.fillStyle = css(c, 1);
      g.fillRect(0, 0, t.width, t.height);
      g.globalCompositeOperation = 'destination-in';
      g.drawImage(img, 0, 0);
      if (q.tinted.size > 256) q.tinted.clear();
      q.tinted.set(k, t);
    }
    return t;
  };

  const picture = (ctx, p) => {
    const alpha = p.c[3] * p.a;
    if (alpha <= 0.002) return;
    let x = p.x, y = p.y, w = p.w, h = p.h;
    if (p.src === 1) {  // an icon: its glyph in the icon font, in the picture's colour
      ctx.save();
      if (clipFill(ctx, p.fm, p.fa, x, y, w, h)) {
        ctx.font = fontOf(2, false, false, p.px);
        ctx.fillStyle = css(p.c, p.a);
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        ctx.fillText(iconText(p.name), x + w / 2, y + h / 2);
      }
      ctx.restore();
      return;
    }
    let img, key;
    if (p.src === 2) { img = rawOf(p); key = 'raw:' + p.ptr + ':' + p.gen; }
    else { img = p.path ? imageOf(p.path) : null; key = p.path; }
    if (!img) return;
    if (p.pa && img.width > 0 && img.height > 0) {
      const k = Math.min(w / img.width, h / img.height);
      const fw = img.width * k, fh = img.height * k;
      x += (w - fw) / 2;
      y += (h - fh) / 2;
      w = fw;
      h = fh;
    }
    ctx.save();
    if (clipFill(ctx, p.fm, p.fa, x, y, w, h)) {
      ctx.globalAlpha *= alpha;
      ctx.drawImage(tintedOf(img, key, p.c), x, y, w, h);
    }
    ctx.restore();
  };

  // The laid-out lines of a text, at `alpha`, from the block's top left.
  const lines = (ctx, lay, t, alpha) => {
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    for (const l of lay.lines) {
      for (const p of l.pieces) {
        if (/^ +$/.test(p.text)) continue;
        ctx.font = p.font;
        ctx.fillStyle = p.color ? css(hexColor(p.color), alpha) : css(t.c, alpha);
        ctx.fillText(p.text, l.x + p.x, l.baseline);
      }
    }
  };

  // A text drawn at a scale of its own (one that grows or shrinks) comes from a picture of its block, made
  // once at 1.5 times its size in its colour and scaled with the animation: its glyphs are not rasterised
  // again at each step of the scale. A few such pictures are kept.
  const kTextPicture = 1.5;
  q.textPictures = new Map();
  const textPicture = (lay, t) => {
    const key = `${t.c[0]},${t.c[1]},${t.c[2]}|${JSON.stringify(t.st)}|${t.text}`;
    let pic = q.textPictures.get(key);
    if (pic) return pic;
    const pad = Math.ceil(t.st.s * 0.3);  // room for glyphs that reach past their advance
    const c = document.createElement('canvas');
    c.width = Math.max(1, Math.ceil((lay.width + 2 * pad) * kTextPicture));
    c.height = Math.max(1, Math.ceil((lay.height + 2 * pad) * kTextPicture));
    const g = c.getContext('2d');
    g.scale(kTextPicture, kTextPicture);
    g.translate(pad, pad);
    lines(g, lay, {c: [t.c[0], t.c[1], t.c[2], 1]}, 1);
    pic = {canvas: c, pad};
    if (q.textPictures.size >= 6) q.textPictures.delete(q.textPictures.keys().next().value);
    q.textPictures.set(key, pic);
    return pic;
  };

  const text = (ctx, t) => {
    const st = t.st;
    const lay = t.text ? layoutOf(t.text, st) : {lines: [], width: 0, height: metricsOf(fontOf(st.f, st.b, st.i, st.s)).height};
    const bw = lay.width * t.kx, bh = lay.height * t.ky;
    let bx = t.x + (t.w - bw) * t.ax, by = t.y + (t.h - bh) * t.ay;
    if (t.kx === 1 && t.ky === 1) { bx = Math.round(bx); by = Math.round(by); }
    const scaled = (t.kx !== 1 || t.ky !== 1) && !t.foc && t.text &&
                   !lay.lines.some((l) => l.pieces.some((p) => p.color));
    if (scaled) {
      const alpha = t.c[3] * t.a;
      if (alpha <= 0.002) return;
      const pic = textPicture(lay, t);
      ctx.save();
      ctx.globalAlpha *= alpha;
      ctx.drawImage(pic.canvas, bx - pic.pad * t.kx, by - pic.pad * t.ky, pic.canvas.width / kTextPicture * t.kx,
                    pic.canvas.height / kTextPicture * t.ky);
      ctx.restore();
      return;
    }
    ctx.save();
    ctx.translate(bx, by);
    ctx.scale(t.kx, t.ky);
    lines(ctx, lay, t, t.a);
    if (t.foc && t.cv) {  // the caret, after the text's last character
      const last = lay.lines.at(-1);
      const cx = last ? last.x + last.width : lay.width * t.ax;
      const top = last ? last.top : 0;
      const hh = last ? last.height : lay.height;
      ctx.fillStyle = css(t.cc, 1);
      ctx.fillRect(cx, top, t.cw, hh);
    }
    ctx.restore();
  };

  const hexColor = (hex) => {
    const n = (i) => parseInt(hex.slice(i, i + 2), 16) / 255;
    return [n(1), n(3), n(5), hex.length > 7 ? n(7) : 1];
  };

  const particles = (ctx, ps, all) => {
    for (let i = ps.first; i < ps.first + ps.count; i++) {
      const p = all[i];
      ctx.save();
      ctx.translate(p[0], p[1]);
      ctx.rotate(p[4] * Math.PI / 180);
      ctx.fillStyle = css(p[5], p[6]);
      if (ps.circles) {
        ctx.beginPath();
        ctx.ellipse(0, 0, p[2] / 2, p[3] / 2, 0, 0, 2 * Math.PI);
        ctx.fill();
      } else {
        rounded(ctx, -p[2] / 2, -p[3] / 2, p[2], p[3], Math.min(p[2], p[3]) * 0.2);
        ctx.fill();
      }
      ctx.restore();
    }
  };

  // Draws a list's areas one by one: each starts white, and the commands that touch it are drawn clipped
  // to it; the rest of the canvas keeps its picture.
  const meets = (b, a) => b[0] < a[0] + a[2] && a[0] < b[0] + b[2] && b[1] < a[1] + a[3] && a[1] < b[1] + b[3];
  const paint = (ctx, list) => {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    for (const area of list.areas) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(area[0], area[1], area[2], area[3]);
      ctx.clip();
      ctx.fillStyle = '#fff';
      ctx.fillRect(area[0], area[1], area[2], area[3]);
      const alphas = [1];
      for (const c of list.commands) {
        if (c.op < 4 && !meets(c.b, area)) continue;
        switch (c.op) {
          case 0: panel(ctx, c.d); break;
          case 1: picture(ctx, c.d); break;
          case 2: text(ctx, c.d); break;
          case 3: particles(ctx, c.d, list.particles); break;
          case 4:
            ctx.save();
            ctx.beginPath();
            ctx.rect(c.d.r[0], c.d.r[1], c.d.r[2], c.d.r[3]);
            ctx.clip();
            break;
          case 6:
            // A group at an alpha of its own: drawn straight at that alpha.
            ctx.save();
            alphas.push(alphas.at(-1) * c.d.a);
            ctx.globalAlpha = alphas.at(-1);
            break;
          case 5: ctx.restore(); break;
          case 7: ctx.restore(); alphas.pop(); ctx.globalAlpha = alphas.at(-1); break;
        }
      }
      ctx.restore();
    }
  };

  q.draw = (json) => { const list = JSON.parse(json); q.lastAreas = list.areas; paint(q.ctx, list); };

  // Tests: the whole list drawn on a canvas aside, pixel for pixel against what the drawings of changed
  // areas left on the page's canvas. A drawing that differs is noted: how many pixels, the largest
  // difference of a channel, and how many differ by more than `checkTolerance` levels. (The browser's
  // software rasteriser works out the coverage of a shape's smoothed edge from where a clip starts, so an
  // edge that the border of an area cuts may come out a few levels off.)
  q.checkTolerance = 16;
  q.check = (json) => {
    const c = q.canvas;
    if (!q.aside || q.aside.width !== c.width || q.aside.height !== c.height) {
      q.aside = document.createElement('canvas');
      q.aside.width = c.width;
      q.aside.height = c.height;
      q.asideCtx = q.aside.getContext('2d', {alpha: false, willReadFrequently: true});
    }
    paint(q.asideCtx, JSON.parse(json));
    const shown = q.ctx.getImageData(0, 0, c.width, c.height).data;
    const whole = q.asideCtx.getImageData(0, 0, c.width, c.height).data;
    let count = 0, over = 0, worst = 0, at = null;
    for (let i = 0; i < shown.length; i += 4) {
      const d = Math.max(Math.abs(shown[i] - whole[i]), Math.abs(shown[i + 1] - whole[i + 1]),
                         Math.abs(shown[i + 2] - whole[i + 2]));
      if (d === 0) continue;
      count++;
      if (d > q.checkTolerance) over++;
      if (d > worst) { worst = d; at = [(i / 4) % c.width, Math.floor(i / 4 / c.width)]; }
    }
    q.checks++;
    if (!count) return;
    const m = {scene: q.scene, pixels: count, over, worst, at, areas: q.lastAreas};
    if (q.mismatches.length < 20) q.mismatches.push(m);
    const w = q.worstMismatch;
    if (!w || over > w.over || (over === w.over && count > w.pixels)) q.worstMismatch = m;
    // The first drawing that went beyond the tolerance, kept for a look: both pictures and the list.
    if (over && !q.firstOver) q.firstOver = {m, shown: c.toDataURL(), whole: q.aside.toDataURL(), list: json};
  };

  return q;
})();

// Before the app starts: once this page holds the data (lock.js), the data folder comes back from the
// browser's database; the fonts are loaded, and the browser is asked to keep the database.
Module.preRun = (Module.preRun || []).concat([() => {
  addRunDependency('quorane-data');
  Module.quorane.holdData(() => {
    // The store (the data folder and the settings) and the user's resources (the Bibles installed from files).
    for (const dir of ['/data', '/installed']) {
      FS.mkdir(dir);
      FS.mount(IDBFS, {}, dir);
    }
    FS.syncfs(true, (err) => {
      if (err) console.error('quorane: the saved files could not be read from the browser database', err);
      removeRunDependency('quorane-data');
    });
  });
  addRunDependency('quorane-fonts');
  Module.quorane.start(document.getElementById('canvas'));
  Module.quorane.loadFonts().then(() => removeRunDependency('quorane-fonts'));
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
}]);
