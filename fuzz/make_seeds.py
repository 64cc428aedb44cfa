#!/usr/bin/env python3
"""Writes the seeds of the fuzz entry points: every SWF file of the given folders for
the whole-file target, and every tag of the uncompressed ones (its code byte, the
file's version byte, then its data) for the single-tag target: once for the exact
plug-in (codes below 64) and once for the complete one (the code byte's top bit set).

usage: make_seeds.py OUT_DIR SWF_DIR_OR_FILE...
"""
import hashlib
import os
import struct
import sys


def swf_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for folder, _, names in sorted(os.walk(path)):
            for name in sorted(names):
                if name.endswith(".swf"):
                    yield os.path.join(folder, name)


def tags(data, offset, end):
    """(code, tag data) of every tag in [offset, end), sprites' tags included."""
    while offset + 2 <= end:
        word, = struct.unpack_from("<H", data, offset)
        code, length, start = word >> 6, word & 0x3F, offset + 2
        if length == 0x3F:
            if offset + 6 > end:
                return
            length, = struct.unpack_from("<I", data, offset + 2)
            start = offset + 6
        if start + length > end:
            return
        yield code, data[start:start + length]
        if code == 39 and length >= 4:
            yield from tags(data, start + 4, start + length)
        offset = start + length


def write(folder, content):
    name = hashlib.sha1(content).hexdigest()
    with open(os.path.join(folder, name), "wb") as out:
        out.write(content)


def main():
    out, inputs = sys.argv[1], sys.argv[2:]
    files_dir, tags_dir = os.path.join(out, "files"), os.path.join(out, "tags")
    os.makedirs(files_dir, exist_ok=True)
    os.makedirs(tags_dir, exist_ok=True)
    for path in swf_files(inputs):
        with open(path, "rb") as f:
            data = f.read()
        write(files_dir, data)
        if len(data) < 9 or data[:3] != b"FWS":
            continue
        header = ((4 * (data[8] >> 3) + 12) >> 3) + 12
        for code, body in tags(data, header, len(data)):
            if code < 128 and body:
                write(tags_dir, bytes([code | 0x80, data[3]]) + body)
            if code < 64 and body:
                write(tags_dir, bytes([code, data[3]]) + body)


if __name__ == "__main__":
    main()
