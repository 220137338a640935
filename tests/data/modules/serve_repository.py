#!/usr/bin/env python3
"""A module repository on 127.0.0.1 for the tests, serving ROOT (a folder of repositories) on a free port.

Usage: serve_repository.py ROOT PORTFILE
  ROOT/good/...     served as it is
  ROOT/vanish/...   the module list as it is; every module file stops halfway and the connection drops
  ROOT/slow/...     the module list as it is; module files trickle (64 KB every 0.1 s), for a cancel
  /garbage/...      a module list that is not an archive, and nothing else
  /stall/...        every answer stops after its first bytes and the server waits (a minute) without closing
  /endless/...      every answer is an endless stream of zeros, with no length announced
  ROOT/stallfile/...   the module list as it is; module files stall like /stall/
  ROOT/endlessfile/... the module list as it is; module files are endless like /endless/
  ROOT/hugefile/...    the module list as it is; module files announce a hundred gigabytes
The chosen port is written to PORTFILE. The server stops once the process that started it is gone.
"""
import functools
import http.server
import os
import sys
import threading
import time

from parent_watch import stop_with_parent


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def stall(self):
        self.send_response(200)
        self.send_header("Content-Length", "1000000")
        self.end_headers()
        try:
            self.wfile.write(b"\x1f\x8b")
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            return
        time.sleep(60)
        self.close_connection = True

    def endless(self):
        self.send_response(200)
        self.end_headers()
        chunk = b"\0" * 65536
        try:
            while True:
                self.wfile.write(chunk)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client stopped reading
        self.close_connection = True

    def do_GET(self):
        file = not self.path.endswith("/") and "/modules/" in self.path
        if self.path.startswith("/stall/") or (self.path.startswith("/stallfile/") and file):
            return self.stall()
        if self.path.startswith("/endless/") or (self.path.startswith("/endlessfile/") and file):
            return self.endless()
        if self.path.startswith("/hugefile/") and file:
            self.send_response(200)
            self.send_header("Content-Length", str(100 * 1024**3))
            self.end_headers()
            self.close_connection = True
            return
        if self.path.startswith("/garbage/"):
            if self.path.endswith("mods.d.tar.gz"):
                body = b"<html>this is not an archive</html>" * 10
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            else:
                self.send_error(404)
            return
        if self.path.startswith("/vanish/modules/") and not self.path.endswith("/"):
            path = self.translate_path(self.path)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    data = f.read()
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
        if self.path.startswith("/slow/modules/") and not self.path.endswith("/"):
            path = self.translate_path(self.path)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    data = f.read()
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                try:
                    for at in range(0, len(data), 65536):
                        self.wfile.write(data[at : at + 65536])
                        self.wfile.flush()
                        time.sleep(0.1)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the client stopped the download
                return
        super().do_GET()


def main():
    root, portfile = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=root))
    with open(portfile + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(portfile + ".part", portfile)
    stop_with_parent(server.shutdown)
    server.serve_forever()


if __name__ == "__main__":
    main()
