#!/usr/bin/env python3
"""The exact plug-in's tree is what it was: `--type swf --expand --json` over every file
of the corpus gives, byte for byte, the lines the host printed before the complete
plug-in, the field types and the typed values came (a digest of those lines, taken
from that earlier build). A change to any item, label, range or key of the exact tree,
or a typed key on one of its lines, changes the digest.

usage: exact_tree_test.py HOST CORPUS_DIR"""
import hashlib
import os
import subprocess
import sys

# SHA-256 of the lines of every corpus file, in the order of their paths relative to
# the corpus, each preceded by "== PATH\n".
EXPECTED = "50f4374aa0c7f7d4a29fd1e0e0889d3ae29e3d0f9302dcaa15864514b7a8f4f4"


def digest(host, corpus):
    lines = hashlib.sha256()
    paths = sorted(os.path.relpath(os.path.join(folder, name), corpus)
                   for folder, _, names in os.walk(corpus) for name in names if name.lower().endswith(".swf"))
    for path in paths:
        lines.update(f"== {path}\n".encode())
        done = subprocess.run([host, "--type", "swf", "--expand", "--json", os.path.join(corpus, path)],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
        lines.update(done.stdout)
    return lines.hexdigest(), len(paths)


def main():
    host, corpus = sys.argv[1], sys.argv[2]
    found, files = digest(host, corpus)
    if found != EXPECTED:
        print(f"FAIL the exact tree of the corpus changed: digest {found}, expected {EXPECTED}")
        return 1
    print(f"{files} files: the exact tree is unchanged")
    return 0


if __name__ == "__main__":
    sys.exit(main())
