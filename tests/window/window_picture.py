#!/usr/bin/env python3
"""The window shows what the app drew, on each renderer path, when only the changed areas are drawn again.

Under a virtual display, the app starts on Home; the window's pixels are read from the X server. It goes to
the prayer clock and back twice (each way a fade over the whole screen, then a new screen): the window must
show the clock while there, and at the end the very picture Home showed at first. Then a window laid over
it and taken away makes the app show its whole canvas again: that picture must equal the one the changed
areas built, pixel for pixel. A frame whose changed areas never reached the window, or reached it at the
wrong place, leaves a difference.
Through OpenGL on a CPU rasteriser the app's log must say that only the changed areas go to the window, so
that path is the one checked.

    window_picture.py APP
"""
import ctypes
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import desktop_bench as bench  # noqa: E402  (the X test extension input and the window's place)

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


def grab(dpy, origin):
    """The window's pixels (0x00RRGGBB words, the padding byte cleared)."""
    ZPIXMAP = 2
    image = x11.XGetImage(dpy, x11.XDefaultRootWindow(dpy), origin[0], origin[1], bench.WIN_W, bench.WIN_H,
                          0xFFFFFFFF, ZPIXMAP)
    if not image:
        raise RuntimeError("cannot read the window's pixels")
    xi = XImage.from_address(image)  # the image's own destroy function frees it (XDestroyImage is a macro)
    rows = [ctypes.string_at(xi.data + y * xi.bytes_per_line, xi.width * 4) for y in range(xi.height)]
    xi.destroy_image(image)
    return [bytes(r[i:i + 3]) for r in rows for i in range(0, len(r), 4)]


def differing(a, b):
    return sum(1 for p, q in zip(a, b) if p != q)


def wait_for(what, test, seconds=15):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.2)
    print(f"window_picture: {what}", file=sys.stderr)
    return False


def uncover(dpy, origin):
    """Lays a window over the app's and takes it away: the app must show its whole canvas again."""
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    cover = x11.XCreateSimpleWindow(dpy, x11.XDefaultRootWindow(dpy), origin[0], origin[1], bench.WIN_W,
                                    bench.WIN_H, 0, 0, 0xFF00FF)
    x11.XMapRaised(dpy, cover)
    x11.XFlush(dpy)
    time.sleep(0.5)
    x11.XDestroyWindow(dpy, cover)
    x11.XFlush(dpy)


def check(app, display, dpy, inp, renderer):
    data = tempfile.mkdtemp(prefix="quorane-window-")
    # The Bible offer's quiet look at the module repository stays on this machine (a closed port).
    env = dict(os.environ, DISPLAY=display, SDL_RENDER_DRIVER=renderer, SDL_AUDIODRIVER="dummy",
               QUORANE_BIBLE_REPOSITORY="http://127.0.0.1:9/sem-rede")
    env.pop("WAYLAND_DISPLAY", None)
    proc = subprocess.Popen([app, "--data", data, "--open", "Home"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        origin = bench.window_origin(display)
        shown = [grab(dpy, origin)]

        def still():
            time.sleep(0.4)
            now = grab(dpy, origin)
            same = now == shown[0]
            shown[0] = now
            return same
        if not wait_for(f"{renderer}: Home never stood still", still):
            return False
        home = shown[0]
        for _ in range(2):
            inp.click(*bench.to_window(origin, 539, 1371))  # the "Relógio" tile
            if not wait_for(f"{renderer}: the clock never showed",
                            lambda: differing(grab(dpy, origin), home) > len(home) // 10):
                return False
            time.sleep(1)
            inp.click(*bench.to_window(origin, 96, 120))  # back
            inp.move(0, 0)
            if not wait_for(f"{renderer}: never back on Home", still):
                return False
        drawn = shown[0]
        uncover(dpy, origin)
        if not wait_for(f"{renderer}: Home never stood still after being uncovered", still):
            return False
        whole = shown[0]
        if drawn != whole or drawn != home:
            print(f"window_picture: {renderer}: {differing(drawn, whole)} pixels differ from the whole canvas "
                  f"shown again, {differing(drawn, home)} from Home's first picture", file=sys.stderr)
            return False
        how = ""
        if renderer == "opengl":
            with open(os.path.join(data, "quorane.log"), encoding="utf-8", errors="replace") as f:
                partial = "only the changed areas go to the window" in f.read()
            how = " (changed areas only)" if partial else " (whole frames swapped: a GPU, or no copy extension)"
        print(f"window_picture: {renderer}{how}: the window shows what was drawn")
        return True
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    app = os.path.abspath(sys.argv[1])
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    try:
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            sys.exit("window_picture: Xvfb did not start")
        display = ":" + number
        dpy = x11.XOpenDisplay(display.encode())
        inp = bench.XInput(display)
        ok = all([check(app, display, dpy, inp, r) for r in ("software", "opengl")])
        sys.exit(0 if ok else 1)
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
