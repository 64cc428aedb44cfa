#!/usr/bin/env python3
"""How much of a collection's tag bytes a plug-in decodes: the share of the bytes of
top-level tags that stay in "TagData" items without children (opaque blocks), read
from the host's JSON output with every tag opened.

usage: bench/tag_coverage.py VIZMORA TYPE SWF_DIR_OR_FILE...
  e.g. bench/tag_coverage.py build/linux/bin/vizmora swf ../shared/corpus
Only uncompressed files are read (the corpus keeps an inflated twin of each
compressed movie), so that every movie counts once.
"""
import json
import os
import subprocess
import sys


def movies(paths):
    for path in paths:
        names = [path] if os.path.isfile(path) else sorted(
            os.path.join(folder, name) for folder, _, files in os.walk(path) for name in files
            if name.lower().endswith(".swf"))
        for name in names:
            with open(name, "rb") as f:
                if f.read(3) == b"FWS":
                    yield name


def coverage(vizmora, file_type, path):
    """(bytes of top-level tags, bytes left in childless TagData items), both within the file."""
    size = os.path.getsize(path)
    out = subprocess.run([vizmora, "--type", file_type, "--expand", "--json", path],
                         capture_output=True, check=False).stdout.decode("utf-8", "replace")
    items = [json.loads(line) for line in out.splitlines() if line.startswith('{"depth"')]
    tag_bytes = opaque = 0
    section = ""
    for index, item in enumerate(items):
        inside = max(0, min(item["end"], size - 1) - item["start"] + 1)
        if item["depth"] == 1:
            section = item["name"]
        if item["depth"] == 2 and section == "Tags":
            tag_bytes += inside
        if item["name"] == "TagData":
            following = items[index + 1]["depth"] if index + 1 < len(items) else -1
            if following <= item["depth"]:
                opaque += inside
    return tag_bytes, opaque


def main():
    vizmora, file_type, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    total = opaque = files = 0
    for path in movies(paths):
        tag_bytes, left = coverage(vizmora, file_type, path)
        total += tag_bytes
        opaque += left
        files += 1
    share = 100.0 * opaque / total if total else 0.0
    print(f"{file_type}: {files} movies, {total} tag bytes, {opaque} in childless TagData items ({share:.1f} %)")


if __name__ == "__main__":
    main()
