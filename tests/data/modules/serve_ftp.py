#!/usr/bin/python3
"""A module repository reached by ftp:// on 127.0.0.1 for the tests, serving ROOT read-only to anonymous users.

Usage: serve_ftp.py ROOT PORTFILE
  ROOT/good/...         served as it is
  ROOT/stallfile/...    the module list as it is; module files send their first bytes, then nothing (a minute)
  ROOT/endlessfile/...  the module list as it is; module files are endless streams of zeros
  ROOT/climb/...        as it is, but the listing of a module's folder adds names that lead outside it
                        ("../../../x", "/x", ".x", a folder "..")
  ROOT/endlesslist/...  the module list as it is; a module folder's listing never ends
The chosen port is written to PORTFILE. The server stops once the process that started it is gone.
"""
import itertools
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

from parent_watch import stop_with_parent


class Stalling:
    """A file that gives a few bytes, then waits without closing."""

    name = "stall"
    closed = False

    def __init__(self):
        self.sent = False

    def read(self, n=-1):
        if not self.sent:
            self.sent = True
            return b"\x1f\x8b"
        time.sleep(60)
        return b""

    def close(self):
        self.closed = True


class Endless(Stalling):
    """A file of zeros without end."""

    name = "endless"

    def read(self, n=-1):
        return b"\0" * 65536


def line(name, directory=False):
    kind = "d" if directory else "-"
    return (kind + "rw-r--r--   1 owner    group        1000 Jan 01 12:00 " + name + "\r\n").encode()


class HostileFS(AbstractedFS):
    def repository(self, path):
        rel = os.path.relpath(path, self.root)
        return rel.split(os.sep)[0]

    def module_file(self, path):
        return "/modules/" in path.replace(os.sep, "/") and os.path.isfile(path)

    def open(self, filename, mode):
        repo = self.repository(filename)
        if self.module_file(filename):
            if repo == "stallfile":
                return Stalling()
            if repo == "endlessfile":
                return Endless()
        return super().open(filename, mode)

    def format_list(self, basedir, listing, ignore_err=True):
        repo = self.repository(basedir)
        under_modules = "/modules/" in (basedir.replace(os.sep, "/") + "/")
        if repo == "endlesslist" and under_modules:
            return (line("f%09d.conf" % i) for i in itertools.count())
        lines = super().format_list(basedir, listing, ignore_err)
        if repo == "climb" and under_modules and listing and all(not os.path.isdir(os.path.join(basedir, n)) for n in listing):
            extra = [line("../../../../../../../../climbed.txt"), line("/tmp/climbed-abs.txt"), line(".hidden"),
                     line("..", True)]
            return itertools.chain(lines, extra)
        return lines


class Handler(FTPHandler):
    def ftp_SIZE(self, path):
        # An endless file has no size to tell.
        if self.fs.repository(path) == "endlessfile" and self.fs.module_file(path):
            return self.respond("502 Command not implemented.")
        return super().ftp_SIZE(path)


def main():
    root, portfile = sys.argv[1], sys.argv[2]
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root)
    handler = Handler
    handler.authorizer = authorizer
    handler.abstracted_fs = HostileFS
    handler.use_sendfile = False
    handler.banner = "test repository"
    server = ThreadedFTPServer(("127.0.0.1", 0), handler)
    with open(portfile + ".part", "w") as f:
        f.write(str(server.address[1]))
    os.rename(portfile + ".part", portfile)
    stop_with_parent(server.close_all)
    server.serve_forever(timeout=1)


if __name__ == "__main__":
    main()
