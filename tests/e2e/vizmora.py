"""Runs the host program, natively or under Wine, and reads its JSON Lines output."""
import json
import os
import subprocess

KEYS = ["depth", "start", "end", "name", "deferred", "tagCode"]
CLOSING_KEYS = (["note"], ["warning"], ["file"], ["file", "note"], ["file", "warning"])


class Host:
    def __init__(self, command, path_prefix=""):
        self.command = command          # e.g. ["build/linux/bin/vizmora"] or [wine-run.sh, vizmora.com]
        self.path_prefix = path_prefix  # "Z:" under Wine, where the Unix root is drive Z:

    def path(self, path):
        return self.path_prefix + path

    def run(self, *args, timeout=300, input=None, cwd=None):
        """Returns (exit code, stdout bytes, stderr text); `input` goes to standard input."""
        environment = None
        if input is not None:
            environment = dict(os.environ, QUILLON_WINE_STDIN="1")  # the Wine runner passes it on
        done = subprocess.run(self.command + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL if input is None else None, input=input, timeout=timeout,
                              env=environment, cwd=cwd)
        return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")

    def items(self, *args, closing=None):
        """The items of a --json run; fails unless it exits 0 and every line is well formed."""
        code, out, err = self.run("--json", *args)
        if code != 0:
            raise AssertionError(f"vizmora {' '.join(args)} exited {code}: {err.strip()}")
        return parse_lines(out, closing if closing is not None else [])


# What a typed item adds after the fixed keys, before "bytes": its type, its value (not
# for BYTES) and its bit placement, if any.
TYPED_KEYS = [["type"] + value + placement for value in ([], ["value"])
              for placement in ([], ["bits"], ["shift", "width"])]


def has_item_keys(keys):
    return any(keys in (KEYS + typed, KEYS + typed + ["bytes"]) for typed in [[]] + TYPED_KEYS)


def parse_lines(out, closing=None):
    """The item objects of --json output. The closing {"note": ...} and {"warning": ...}
    objects (with "file" first when several files are shown) and the {"file": ...}
    objects that begin each file go to `closing` when given (a list), else they fail
    the check."""
    items = []
    for number, line in enumerate(out.decode("ascii").splitlines(), 1):
        item = json.loads(line)
        if closing is not None and list(item.keys()) in CLOSING_KEYS:
            closing.append(item)
            continue
        if not has_item_keys(list(item.keys())):
            raise AssertionError(f"line {number}: keys {list(item.keys())}")
        for key in ("depth", "start", "end", "deferred", "tagCode"):
            if not isinstance(item[key], int) or not 0 <= item[key] <= 0xFFFFFFFF:
                raise AssertionError(f"line {number}: {key} = {item[key]!r}")
        items.append(item)
    return items


def host_from_arguments(argv):
    """argv: [--wine RUNNER] HOST"""
    if argv[0] == "--wine":
        return Host([argv[1], argv[2]], "Z:"), argv[3:]
    return Host([argv[0]]), argv[1:]
