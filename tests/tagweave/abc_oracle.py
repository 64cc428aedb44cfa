#!/usr/bin/env python3
"""An independent reading of the ActionScript 3 bytecode in the corpus, compared with
the complete plug-in's tree as the host prints it: for every DoABC and DoABCDefine tag
of every uncompressed movie, the number of entries of each constant pool table, of
each list of the abcFile, and where every method body's code lies.

usage: abc_oracle.py [--wine RUNNER] HOST CORPUS_DIR"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from vizmora import host_from_arguments  # noqa: E402

DO_ABC, DO_ABC_DEFINE, DEFINE_SPRITE = 82, 72, 39
POOLS = ["Ints", "Uints", "Doubles", "Strings", "Namespaces", "NamespaceSets", "Multinames"]


class Reader:
    def __init__(self, data, offset, end):
        self.data, self.at, self.end = data, offset, end

    def byte(self):
        if self.at >= self.end:
            raise EOFError(self.at)
        self.at += 1
        return self.data[self.at - 1]

    def u30(self):
        value = 0
        for shift in range(0, 35, 7):
            byte = self.byte()
            value |= (byte & 0x7F) << shift
            if not byte & 0x80:
                break
        return value & 0xFFFFFFFF

    def skip(self, count):
        if self.at + count > self.end:
            raise EOFError(self.at)
        self.at += count

    def u30s(self, count):
        for _ in range(count):
            self.u30()


# The u30 fields after a multiname's kind byte.
MULTINAME_FIELDS = {0x07: 2, 0x0D: 2, 0x0F: 1, 0x10: 1, 0x11: 0, 0x12: 0, 0x09: 2, 0x0E: 2, 0x1B: 1, 0x1C: 1}


def read_traits(r):
    for _ in range(r.u30()):
        r.u30()
        kind = r.byte()
        r.u30s(2)
        if kind & 0x0F in (0, 6) and r.u30():
            r.byte()
        if kind & 0x40:
            r.u30s(r.u30())


def read_abc(data, start, end):
    """{"Ints": entries, ..., "Methods": n, ...} and the (offset, length) of every code."""
    r = Reader(data, start, end)
    r.skip(4)
    counts = {}
    for pool in POOLS:
        count = r.u30()
        entries = max(count - 1, 0)
        counts[pool] = entries
        for _ in range(entries):
            if pool in ("Ints", "Uints"):
                r.u30()
            elif pool == "Doubles":
                r.skip(8)
            elif pool == "Strings":
                r.skip(r.u30())
            elif pool == "Namespaces":
                r.byte()
                r.u30()
            elif pool == "NamespaceSets":
                r.u30s(r.u30())
            else:
                kind = r.byte()
                if kind == 0x1D:  # TypeName: the base type, then a count of parameters
                    r.u30()
                    r.u30s(r.u30())
                else:
                    r.u30s(MULTINAME_FIELDS[kind])
    counts["Methods"] = r.u30()
    for _ in range(counts["Methods"]):
        params = r.u30()
        r.u30s(params + 2)
        flags = r.byte()
        if flags & 0x08:
            for _ in range(r.u30()):
                r.u30()
                r.byte()
        if flags & 0x80:
            r.u30s(params)
    counts["Metadata"] = r.u30()
    for _ in range(counts["Metadata"]):
        r.u30()
        r.u30s(2 * r.u30())
    counts["Classes"] = r.u30()
    for _ in range(counts["Classes"]):
        r.u30s(2)
        if r.byte() & 0x08:
            r.u30()
        r.u30s(r.u30())
        r.u30()
        read_traits(r)
    for _ in range(counts["Classes"]):
        r.u30()
        read_traits(r)
    counts["Scripts"] = r.u30()
    for _ in range(counts["Scripts"]):
        r.u30()
        read_traits(r)
    counts["MethodBodies"] = r.u30()
    codes = []
    for _ in range(counts["MethodBodies"]):
        r.u30s(5)
        length = r.u30()
        codes.append((r.at, length))
        r.skip(length)
        r.u30s(5 * r.u30())
        read_traits(r)
    return counts, codes, r.at


def abc_tags(data, start, end, found):
    """(code, data start, data end) of the DoABC tags from `start`, into sprites too."""
    at = start
    while at + 2 <= end:
        word = struct.unpack_from("<H", data, at)[0]
        code, length, header = word >> 6, word & 0x3F, 2
        if length == 0x3F:
            if at + 6 > end:
                return
            length, header = struct.unpack_from("<I", data, at + 2)[0], 6
        body = at + header
        if body + length > end:
            return  # runs past its container: not well formed
        if code in (DO_ABC, DO_ABC_DEFINE):
            found.append((code, body, body + length))
        elif code == DEFINE_SPRITE:
            abc_tags(data, body + 4, body + length, found)
        if code == 0:
            return
        at = body + length


def expected_of(data):
    if len(data) < 9 or data[:3] != b"FWS":
        return []
    tags = []
    abc_tags(data, ((4 * (data[8] >> 3) + 12) >> 3) + 12, len(data), tags)
    readings = []
    for code, body, end in tags:
        start = body
        if code == DO_ABC:
            start = data.index(b"\0", body + 4) + 1
        counts, codes, stop = read_abc(data, start, end)
        readings.append((body, counts, codes, stop, end))
    return readings


def host_reading(items, body):
    """The same, from the items below the "TagData" item that starts at `body`."""
    first = next(i for i, item in enumerate(items)
                 if item["name"] == "TagData" and item["start"] == body and item["tagCode"] in (DO_ABC, DO_ABC_DEFINE))
    depth = items[first]["depth"]
    counts, codes = {}, []
    for item in items[first + 1:]:
        if item["depth"] <= depth:
            break
        name, relative = item["name"], item["depth"] - depth
        list_name, _, rest = name.partition(" (")
        if (relative == 2 and list_name in POOLS) or (relative == 1 and list_name in (
                "Methods", "Metadata", "Classes", "Scripts", "MethodBodies")):
            counts[list_name] = int(rest.rstrip(")"))
        if relative == 3 and name.startswith("Code ("):
            codes.append((item["start"], item["end"] - item["start"] + 1))
        elif relative == 3 and name.startswith("CodeLength (0)"):
            codes.append((item["end"] + 1, 0))
    return counts, codes


def main(argv):
    host, rest = host_from_arguments(argv)
    corpus = rest[0]
    checked = bodies = 0
    failures = []
    for folder, _, names in sorted(os.walk(corpus)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = f.read()
            readings = expected_of(data)
            if not readings:
                continue
            items = host.items("--type", "fullswf", "--expand", host.path(path))
            for body, counts, codes, stop, end in readings:
                if stop != end:
                    failures.append(f"{path} tag data at {body}: the bytecode ends at {stop}, the tag at {end}")
                got_counts, got_codes = host_reading(items, body)
                if got_counts != counts:
                    failures.append(f"{path} tag data at {body}: counts {got_counts} != {counts}")
                if got_codes != codes:
                    failures.append(f"{path} tag data at {body}: {len(got_codes)} codes differ from {len(codes)}")
                checked += 1
                bodies += len(codes)
    for failure in failures:
        print(failure)
    print(f"{checked} DoABC tags, {bodies} method bodies read independently")
    if checked < 400:
        print("fewer DoABC tags than the corpus holds")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
