#!/usr/bin/env python3
"""Writes the gzip-compressed tar archives of the updater's tests: make_tar.py FOLDER.

FOLDER/<kind>.tar.gz for each kind. "good": a folder tree with a program, a relative link
inside and a nested file. Each other kind adds one entry that would leave the folder the
archive is unpacked into.
"""
import io
import os
import sys
import tarfile

KINDS = ["good", "parent", "absolute", "symlink-out", "through-link", "hardlink-out", "fifo", "newline"]


def add_file(archive, name, text, mode=0o644):
    data = text.encode()
    info = tarfile.TarInfo(name)
    info.size = len(data)
    info.mode = mode
    archive.addfile(info, io.BytesIO(data))


def add_special(archive, name, kind, target=""):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.linkname = target
    archive.addfile(info)


def write(kind, out):
    with tarfile.open(out, "w:gz", format=tarfile.GNU_FORMAT) as archive:
        add_file(archive, "bin/vintrel", "#!/bin/sh\necho new\n", 0o755)
        add_file(archive, "share/VERSION", "2\n")
        add_special(archive, "bin/current", tarfile.SYMTYPE, "vintrel")
        if kind == "parent":
            add_file(archive, "share/../../escaped", "x")
        elif kind == "absolute":
            add_file(archive, "/tmp/vintrel-update-escaped", "x")
        elif kind == "symlink-out":
            add_special(archive, "share/out", tarfile.SYMTYPE, "../../..")
        elif kind == "through-link":
            add_special(archive, "here", tarfile.SYMTYPE, ".")
            add_special(archive, "up", tarfile.SYMTYPE, "here/..")
        elif kind == "hardlink-out":
            add_special(archive, "share/hard", tarfile.LNKTYPE, "../escaped")
        elif kind == "fifo":
            add_special(archive, "share/pipe", tarfile.FIFOTYPE)
        elif kind == "newline":
            add_file(archive, "share/line\n../../escaped", "x")


for kind in KINDS:
    write(kind, os.path.join(sys.argv[1], kind + ".tar.gz"))
