#!/usr/bin/env python3
"""Writes the hostile and large movies that the host's bounds are measured and tested
with. usage: host_inputs.py KIND OUT [N]

  bomb     a CWS movie whose body inflates to 64 MiB of zeros (N MiB with N): after its
           End tag every two zero bytes read as one more tag
  sprite   an FWS movie with one DefineSprite holding N ShowFrame tags
  tags     an FWS movie of N small top-level tags (SetBackgroundColor, ShowFrame)
  corpus   an FWS movie of the top-level tags of every uncompressed movie of a corpus
           folder (N, default ../shared/corpus), repeated until it passes 64 MiB
"""
import os
import struct
import sys
import zlib

RECT = bytes([0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00])  # 550 x 400


def tag(code, body):
    if len(body) < 0x3F:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 0x3F, len(body)) + body


def movie(tags, signature=b"FWS"):
    body = RECT + struct.pack("<HH", 12 << 8, 1) + tags
    length = 8 + len(body)
    if signature == b"CWS":
        return b"CWS\x0a" + struct.pack("<I", length) + zlib.compress(body, 9)
    return b"FWS\x0a" + struct.pack("<I", length) + body


def bomb(mebibytes=64):
    tags = tag(1, b"") + tag(0, b"")
    zeros = (mebibytes << 20) - 8 - len(RECT) - 4 - len(tags)
    return movie(tags + bytes(zeros), b"CWS")


def sprite(count):
    inner = tag(1, b"") * count + tag(0, b"")
    return movie(tag(39, b"\x01\x00" + struct.pack("<H", min(count, 0xFFFF)) + inner) + tag(1, b"") + tag(0, b""))


def many_tags(count):
    return movie((tag(9, b"\x33\x66\x99") + tag(1, b"")) * (count // 2) + tag(0, b""))


def top_level_tags(data):
    """The whole records of the top-level tags before End."""
    offset = ((4 * (data[8] >> 3) + 12) >> 3) + 12
    found = []
    while offset + 2 <= len(data):
        word = struct.unpack_from("<H", data, offset)[0]
        length, header = word & 0x3F, 2
        if length == 0x3F:
            if offset + 6 > len(data):
                break
            length, header = struct.unpack_from("<I", data, offset + 2)[0], 6
        end = offset + header + length
        if word >> 6 == 0 or end > len(data):
            break
        found.append(data[offset:end])
        offset = end
    return found


def corpus_movie(folder):
    once = []
    for root, _, names in sorted(os.walk(folder)):
        for name in sorted(names):
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            if name.endswith(".swf") and data[:3] == b"FWS" and len(data) > 9:
                once += top_level_tags(data)
    once = b"".join(once)
    copies = -(-(64 << 20) // len(once))
    return movie(once * copies + tag(0, b""))


def main():
    kind, out = sys.argv[1], sys.argv[2]
    n = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else None
    data = {"bomb": lambda: bomb(n or 64), "sprite": lambda: sprite(n or 100000),
            "tags": lambda: many_tags(n or 1000000),
            "corpus": lambda: corpus_movie(sys.argv[3] if len(sys.argv) > 3 else "../shared/corpus")}[kind]()
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
