#!/usr/bin/env python3
"""The windowed app's cost on the animated screens and the long lists, under a virtual display.

For each renderer path (SDL's software renderer and its OpenGL one; without a GPU, OpenGL runs on the
CPU too) the app is started straight on a screen (`--open SCENE`), left to settle, then watched for a
while: CPU percent of one core (all threads), frames drawn per second, CPU milliseconds per drawn frame,
resident memory at the start and the end of the watch and at its peak, the time from the start to the
first frame shown and the slowest frame of the run (for the diary: the frame that builds the list after
the reload's pause). `--openings` opens every screen of the app in turn instead, each started straight on it,
and reports the same figures; its slowest frame is that screen's opening (its set-up, its first sounds and
pictures). Input the screen needs (the start
button of the breathing exercise, wheel notches over the diary) is sent through the X test extension.
The record figures (`bench_records`, `quorane records dump` of a large file) follow when asked.

The diary runs at 1,000, 10,000 and 100,000 notes, still and under wheel scrolling. The names book runs with
1,000 names, each with a photo of 3000 x 3000 pixels: its first opening (no small copies yet) reports when
the photos of the first screenful had all shown ("first screenful", counted from the start) and when the
loader last answered; a later opening on the same folder, once the small copies are made, reports its memory.

    python3 bench/desktop_bench.py [--app build/quorane] [--seconds 10] [--renderers software,opengl]
                                   [--only NAME,...] [--openings] [--records]

Needs Xvfb (the test dependencies install it). Not part of the tests: the figures depend on the machine.
"""
import argparse
import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

CANVAS_W, CANVAS_H = 1080, 1920
WIN_W, WIN_H = 450, 800
TICK = os.sysconf("SC_CLK_TCK")


class XInput:
    """Pointer clicks and wheel notches through the X test extension (libXtst), by ctypes."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open the display " + display)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, int(x), int(y), 0)
        self.x11.XFlush(self.dpy)

    def button(self, b, down):
        self.xtst.XTestFakeButtonEvent(self.dpy, b, 1 if down else 0, 0)
        self.x11.XFlush(self.dpy)

    def click(self, x, y):
        self.move(x, y)
        time.sleep(0.05)
        self.button(1, True)
        time.sleep(0.08)
        self.button(1, False)

    def wheel(self, x, y, down=True):
        self.move(x, y)
        b = 5 if down else 4
        self.button(b, True)
        self.button(b, False)


def window_origin(display):
    """Where the app's window lies on the screen (xwininfo), or the centred position SDL asks for."""
    try:
        out = subprocess.run(["xwininfo", "-display", display, "-name", "Quorane"], capture_output=True, text=True,
                             timeout=5).stdout
        x = re.search(r"Absolute upper-left X:\s+(-?\d+)", out)
        y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", out)
        if x and y:
            return int(x.group(1)), int(y.group(1))
    except (OSError, subprocess.TimeoutExpired):
        pass
    return (1280 - WIN_W) // 2, (1024 - WIN_H) // 2


def to_window(origin, cx, cy):
    k = min(WIN_W / CANVAS_W, WIN_H / CANVAS_H)
    ox = (WIN_W - CANVAS_W * k) / 2
    oy = (WIN_H - CANVAS_H * k) / 2
    return origin[0] + ox + cx * k, origin[1] + oy + cy * k


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime of every thread


def memory(pid):
    out = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                out[key] = int(value.split()[0]) / 1024
    return out


class App:
    def __init__(self, app, display, renderer, data, scene, config=None):
        env = dict(os.environ, DISPLAY=display, SDL_RENDER_DRIVER=renderer, SDL_AUDIODRIVER="dummy")
        # Home's quiet look at the module repository for a Portuguese Bible stays on this machine.
        env.setdefault("QUORANE_BIBLE_REPOSITORY", "http://127.0.0.1:9/sem-rede")
        if config:
            env["XDG_CONFIG_HOME"] = config
        env.pop("WAYLAND_DISPLAY", None)
        args = [app, "--data", data, "--frame-stats"] + (["--open", scene] if scene else [])
        self.started = time.monotonic()
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.first = None
        self.frames = self.draws = 0
        self.slowest = 0.0
        self.photos = []  # (count, monotonic time) of the photo loader's answers
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.proc.stdout:
            parts = line.split()
            with self.lock:
                if parts[:1] == ["first-frame"]:
                    self.first = float(parts[1])
                elif parts[:1] == ["photos"] and len(parts) >= 4:
                    self.photos.append((int(parts[1]), float(parts[3])))
                elif parts[:1] == ["frames"]:
                    self.frames, self.draws = int(parts[1]), int(parts[3])
                    if len(parts) >= 8:
                        self.slowest = max(self.slowest, float(parts[7]))

    def counts(self):
        with self.lock:
            return self.frames, self.draws

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def photo_png(side):
    """A PNG of side x side pixels: a smooth picture (so that the file stays small) that still decodes whole."""
    import struct
    import zlib
    rows = bytearray()
    for y in range(side):
        rows.append(1)  # filter: sub, each pixel the same step from its left neighbour
        rows += bytes((y * 255 // side, 90, 160)) + bytes((1, 0, 0)) * (side - 1)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def names_file(app, data, count, side=3000):
    """A names book of `count` names, each with its own photo file of side x side pixels (the same bytes)."""
    folder = os.path.join(data, "Fotos", "Livro")
    os.makedirs(folder, exist_ok=True)
    first = os.path.join(folder, "000000000000.jpg")
    with open(first, "wb") as f:
        f.write(photo_png(side))
    names = []
    for i in range(count):
        photo = f"{i:012d}"
        if i:
            os.link(first, os.path.join(folder, photo + ".jpg"))
        names.append({"$class": "Nomes", "nome": f"Nome {i + 1:05d}", "pedido": "Saúde e paz", "pathPhoto": photo,
                      "prayers": i % 30, "ultimaOracao": "2024-03-10T09:30:15"})
    doc = json.dumps({"$class": "Lista", "nomes": names})
    encode(app, os.path.join(data, "Livro.dat"), doc)


def notes_file(app, data, count):
    """A diary of `count` notes of typical length, written by the app's own encoder."""
    body = ("Senhor, obrigado por este dia. Hoje li o salmo e pensei na minha família. " * 4).strip()
    notes = [{"$class": "Note", "titulo": f"Nota {i + 1}", "texto": body, "idColor": i % 6,
              "data": "2024-03-10T09:30:15"} for i in range(count)]
    doc = json.dumps({"$class": "ListaNotas", "notas": notes})
    encode(app, os.path.join(data, "Notas.dat"), doc)


ENCODER = None  # `--encoder`: the program that writes the record files, when not the one measured


def encode(app, path, doc):
    # The encoder given runs on its own libraries, whatever LD_LIBRARY_PATH gives the program measured.
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"} if ENCODER else None
    subprocess.run([ENCODER or app, "records", "encode", path], input=doc, text=True, check=True,
                   stdout=subprocess.DEVNULL, env=env)

# Screen cases: the scene, what is prepared, what the watch does. Canvas coordinates.
def breathe(inp, origin, seconds, state):
    inp.click(*to_window(origin, 540, 1695))  # "Começar"
    time.sleep(seconds)


def transition(inp, origin, seconds, state):
    # Home -> the prayer clock -> back, over and over: each way a 0.5 s fade.
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        inp.click(*to_window(origin, 539, 1371))  # the "Relógio" tile
        time.sleep(1.2)
        inp.click(*to_window(origin, 96, 120))  # back
        time.sleep(1.2)


def scroll(inp, origin, seconds, state):
    end = time.monotonic() + seconds
    down = True
    n = 0
    while time.monotonic() < end:
        inp.wheel(*to_window(origin, 540, 1100), down)
        n += 1
        if n % 40 == 0:
            down = not down
        time.sleep(1 / 30)


def open_reader(inp, origin, seconds, state):
    # Home's "Bíblia" tile (its top, above the tab bar), then the chapter that opens left to show.
    inp.click(*to_window(origin, 210, 1620))
    time.sleep(seconds)


def idle(inp, origin, seconds, state):
    time.sleep(seconds)


CASES = [
    ("home", "Home", None, idle),
    ("sky", "Ceu", None, idle),
    ("breathing", "Breathe", None, breathe),
    ("story", "Promessas", None, idle),
    ("transition", "Home", None, transition),
    ("bible", "Leitura", None, idle),
    ("diary-1k", "Diario", 1000, idle),
    ("diary-10k", "Diario", 10000, idle),
    ("diary-100k", "Diario", 100000, idle),
    ("diary-1k-scroll", "Diario", 1000, scroll),
    ("diary-10k-scroll", "Diario", 10000, scroll),
    ("diary-100k-scroll", "Diario", 100000, scroll),
    ("names-1k-photos", "Livro", "photos", idle),
    # The reader opening at its longest chapter (Psalm 119, 176 verses) as the place last read: from Home's
    # tile (the slowest frame is the opening's), and started on it and scrolled.
    ("reader-open-psalm-119", "Home", None, open_reader, {"Biblia.Lugar": {"type": "string", "value": "19:119:1"}}),
    ("reader-psalm-119", "Biblia", None, scroll, {"Biblia.Lugar": {"type": "string", "value": "19:119:1"}}),
]
# The names book's first screenful: the rows in its view (a list 1390 high, rows of 210 every 234 from 56).
FIRST_SCREENFUL = 6

# Openings: every screen of the app started straight on it (`--open`); what counts is the slowest frame from
# the start to the end of the watch (the screen's set-up, its first sounds and pictures, its first steps).
SCREENS = ["AlertaJejum", "Biblia", "Breathe", "Cards", "Ceu", "Chat", "Credits", "Diario", "EscolherBiblia", "Home",
           "Intro", "Leitura", "Livro", "Meditations", "Metas", "Promessas", "PropositoRelogio", "Santuario",
           "Stats"]
OPENINGS = [("open-" + scene, scene, None, idle) for scene in SCREENS]


def run_case(args, display, inp, renderer, case):
    name, scene, notes, action = case[:4]
    settings = case[4] if len(case) > 4 else None
    data = tempfile.mkdtemp(prefix="quorane-bench-")
    config = None
    try:
        if notes == "photos":
            return photos_case(args, display, inp, renderer, case, data)
        if notes:
            notes_file(args.app, data, notes)
        if settings:
            # Settings of their own, in a configuration folder of their own.
            config = tempfile.mkdtemp(prefix="quorane-bench-config-")
            os.makedirs(os.path.join(config, "quorane"))
            with open(os.path.join(config, "quorane", "settings.json"), "w") as f:
                json.dump(settings, f)
        app = App(args.app, display, renderer, data, scene, config)
        # Settle: the hub's start-up, the screen's opening, the diary's reload pause.
        time.sleep(args.settle)
        if app.proc.poll() is not None:
            return {"case": name, "renderer": renderer, "error": f"exited with {app.proc.returncode}"}
        origin = window_origin(display)
        t0, c0, (f0, d0), m0 = time.monotonic(), cpu_ticks(app.proc.pid), app.counts(), memory(app.proc.pid)
        action(inp, origin, args.seconds, {})
        time.sleep(1.05)  # the last frame count comes once a second
        t1, c1, (f1, d1), m1 = time.monotonic(), cpu_ticks(app.proc.pid), app.counts(), memory(app.proc.pid)
        app.stop()
        wall = t1 - t0
        cpu = (c1 - c0) / TICK
        drawn = d1 - d0
        return {
            "case": name, "renderer": renderer,
            "cpu_pct": 100 * cpu / wall,
            "fps": drawn / wall,
            "loop_hz": (f1 - f0) / wall,
            "cpu_ms_per_frame": 1000 * cpu / drawn if drawn else None,
            "rss_start": m0.get("VmRSS"), "rss_end": m1.get("VmRSS"), "rss_peak": m1.get("VmHWM"),
            "first_frame_ms": 1000 * (app.first - app.started) if app.first else None,
            "slowest_frame_ms": app.slowest,
        }
    finally:
        shutil.rmtree(data, ignore_errors=True)
        if config:
            shutil.rmtree(config, ignore_errors=True)


def photos_case(args, display, inp, renderer, case, data):
    """The names book's first opening, watched until the photo loader has answered for 3 s no more (at most
    two minutes), then a later opening on the same folder."""
    name, scene = case[0], case[1]
    names_file(args.app, data, 1000)
    app = App(args.app, display, renderer, data, scene)
    c0 = cpu_ticks(app.proc.pid)
    end = time.monotonic() + 120
    while time.monotonic() < end:
        time.sleep(0.5)
        with app.lock:
            last = app.photos[-1][1] if app.photos else None
        if time.monotonic() > app.started + args.settle and (last is None or time.monotonic() - last > 3):
            break
    cpu_first = (cpu_ticks(app.proc.pid) - c0) / TICK
    m_first = memory(app.proc.pid)
    with app.lock:
        photos = list(app.photos)
    app.stop()
    screenful = next((t for n, t in photos if n >= FIRST_SCREENFUL), None)
    later = App(args.app, display, renderer, data, scene)
    time.sleep(args.settle)
    t0, c0, (f0, d0) = time.monotonic(), cpu_ticks(later.proc.pid), later.counts()
    time.sleep(args.seconds)
    origin = window_origin(display)
    scroll(inp, origin, 2, {})  # a few screenfuls further down: those rows' photos come and the others go
    time.sleep(1.05)
    t1, c1, (f1, d1), m1 = time.monotonic(), cpu_ticks(later.proc.pid), later.counts(), memory(later.proc.pid)
    later.stop()
    wall = t1 - t0
    return {
        "case": name, "renderer": renderer,
        "first_screenful_ms": 1000 * (screenful - app.started) if screenful else None,
        "photos_answered_first": photos[-1][0] if photos else 0,
        "last_photo_first_s": photos[-1][1] - app.started if photos else None,
        "cpu_s_first": cpu_first, "rss_peak_first": m_first.get("VmHWM"),
        "cpu_pct": 100 * (c1 - c0) / TICK / wall, "fps": (d1 - d0) / wall, "loop_hz": (f1 - f0) / wall,
        "cpu_ms_per_frame": 1000 * (c1 - c0) / TICK / (d1 - d0) if d1 > d0 else None,
        "rss_start": None, "rss_end": m1.get("VmRSS"), "rss_peak": m1.get("VmHWM"),
        "first_frame_ms": 1000 * (later.first - later.started) if later.first else None,
        "slowest_frame_ms": later.slowest,
    }


def records_figures(args):
    bench = os.path.join(os.path.dirname(os.path.abspath(args.app)), "bench", "bench_records")
    if os.path.exists(bench):
        print("\n## bench_records\n")
        subprocess.run([bench, "--benchmark_counters_tabular=true"])
    data = tempfile.mkdtemp(prefix="quorane-bench-")
    try:
        path = os.path.join(data, "Notas.dat")
        notes_file(args.app, data, 100000)
        size = os.path.getsize(path) / 1e6
        t0 = time.monotonic()
        proc = subprocess.Popen([args.app, "records", "dump", path], stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - t0
        print(f"\n`quorane records dump` of {size:.1f} MB of notes: {wall * 1000:.0f} ms wall, "
              f"{usage.ru_maxrss / 1024:.0f} MiB peak resident")
    finally:
        shutil.rmtree(data, ignore_errors=True)
        if config:
            shutil.rmtree(config, ignore_errors=True)


def fmt(v, pattern):
    return "—" if v is None else format(v, pattern)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--app", default="build/quorane")
    p.add_argument("--seconds", type=float, default=10)
    p.add_argument("--settle", type=float, default=3.5)
    p.add_argument("--renderers", default="software,opengl")
    p.add_argument("--only", default="")
    p.add_argument("--openings", action="store_true",
                   help="open every screen in turn (`--open`, watched for --seconds) instead of the screen cases")
    p.add_argument("--records", action="store_true", help="also the record codec figures")
    p.add_argument("--json", action="store_true", help="one JSON object per case instead of the table")
    p.add_argument("--encoder", default="", help="the program that writes the record files (default: --app)")
    args = p.parse_args()
    args.app = os.path.abspath(args.app)
    global ENCODER
    ENCODER = os.path.abspath(args.encoder) if args.encoder else None
    if not shutil.which("Xvfb"):
        sys.exit("desktop_bench: needs Xvfb")

    number = 90 + os.getpid() % 100
    display = f":{number}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                break
            time.sleep(0.05)
        inp = XInput(display)
        only = set(filter(None, args.only.split(",")))
        results = []
        if not args.json:
            print("| screen | renderer | CPU % of a core | frames/s | CPU ms/frame | RSS start → end, peak (MiB) "
                  "| first frame (ms) | slowest frame (ms) |")
            print("|---|---|---|---|---|---|---|---|")
        for case in OPENINGS if args.openings else CASES:
            if only and case[0] not in only:
                continue
            for renderer in args.renderers.split(","):
                r = run_case(args, display, inp, renderer, case)
                results.append(r)
                if args.json:
                    print(json.dumps(r), flush=True)
                elif "error" in r:
                    print(f"| {r['case']} | {renderer} | {r['error']} |||||", flush=True)
                else:
                    if "first_screenful_ms" in r:
                        print(f"| {r['case']} (first opening) | {renderer} | first screenful "
                              f"{fmt(r['first_screenful_ms'], '.0f')} ms; {r['photos_answered_first']} photos, the "
                              f"last at {fmt(r['last_photo_first_s'], '.1f')} s; {fmt(r['cpu_s_first'], '.1f')} s "
                              f"of CPU; peak {fmt(r['rss_peak_first'], '.0f')} MiB ||||||", flush=True)
                        r = dict(r, case=r["case"] + " (later opening)")
                    print(f"| {r['case']} | {renderer} | {fmt(r['cpu_pct'], '.1f')} | {fmt(r['fps'], '.1f')} | "
                          f"{fmt(r['cpu_ms_per_frame'], '.2f')} | {fmt(r['rss_start'], '.0f')} → "
                          f"{fmt(r['rss_end'], '.0f')}, {fmt(r['rss_peak'], '.0f')} | "
                          f"{fmt(r['first_frame_ms'], '.0f')} | {fmt(r['slowest_frame_ms'], '.0f')} |", flush=True)
        if args.records:
            records_figures(args)
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
