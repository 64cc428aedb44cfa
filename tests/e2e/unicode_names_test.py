#!/usr/bin/env python3
"""File names beyond ASCII through the command-line host: as arguments, inside folders
that --summary walks, and percent-encoded in file:// URLs. Natively the names are the
bytes of UTF-8; under Wine they go through the wide-character calls of Windows.

usage: unicode_names_test.py [--wine RUNNER] HOST"""
import json
import os
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

from host_test import NESTED, cws
from vizmora import host_from_arguments, parse_lines

HOST = None

# Latin, Cyrillic, CJK with a blank, and a character outside the Basic Multilingual Plane.
NAMES = ["\u00e9.swf", "\u0444\u0438\u043b\u044c\u043c.swf", "\u4e2d\u6587 \u540d.swf", "clip \U0001F3AC.swf"]


def run(*args):
    """(exit code, stdout bytes, stderr text). Wine reads the Unix names of files and
    arguments in the locale's encoding, so the locale is UTF-8."""
    environment = dict(os.environ, LC_ALL="C.UTF-8")
    done = subprocess.run(HOST.command + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, env=environment, timeout=300)
    return done.returncode, done.stdout, done.stderr.decode("utf-8")


def file_url(path):
    """A file:// URL of a path with every byte beyond ASCII and every blank percent-encoded."""
    path = path.replace("\\", "/")
    return "file://" + ("" if path.startswith("/") else "/") + urllib.parse.quote(path, safe="/:")


class UnicodeNamesTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.directory.name, "\u00e9t\u00e9 movies")
        os.makedirs(self.folder)
        for name in NAMES:
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(NESTED)
        with open(os.path.join(self.folder, "plain.swf"), "wb") as f:
            f.write(NESTED)
        self.expected = parse_lines(run("--json", self.path("plain.swf"))[1])

    def tearDown(self):
        self.directory.cleanup()

    def path(self, name):
        return HOST.path(os.path.join(self.folder, name))

    def test_each_name_as_an_argument_shows_its_movie(self):
        for name in NAMES:
            code, out, err = run("--json", self.path(name))
            self.assertEqual(code, 0, f"{name}: {err}")
            self.assertEqual(parse_lines(out), self.expected, name)

    def test_several_names_name_their_files_in_the_output(self):
        code, out, err = run("--depth", "0", *[self.path(name) for name in NAMES])
        self.assertEqual(code, 0, err)
        shown = [line[len("file: "):] for line in out.decode("utf-8").splitlines() if line.startswith("file: ")]
        self.assertEqual(shown, [self.path(name) for name in NAMES])

    def test_json_names_each_file_as_its_characters(self):
        code, out, err = run("--json", "--depth", "0", *[self.path(name) for name in NAMES])
        self.assertEqual(code, 0, err)
        named = [line["file"] for line in map(json.loads, out.decode("ascii").splitlines()) if "file" in line]
        self.assertEqual(named, [self.path(name) for name in NAMES])
        code, out, err = run("--summary", "--json", self.path(NAMES[3]))
        self.assertEqual(code, 0, err)
        self.assertEqual(json.loads(out.decode("ascii").splitlines()[0])["file"], self.path(NAMES[3]))

    def test_a_missing_file_names_itself_in_the_message(self):
        missing = self.path("absent \u00e9\u0444.swf")
        code, out, err = run(missing)
        self.assertEqual(code, 2)
        self.assertIn(f"vizmora: cannot read {missing}: ", err)

    def test_percent_encoded_file_urls(self):
        for name in NAMES:
            url = file_url(self.path(name))
            self.assertIn("%", url)
            code, out, err = run("--json", url)
            self.assertEqual(code, 0, f"{url}: {err}")
            self.assertEqual(parse_lines(out), self.expected, url)
        code, out, err = run("--json", file_url(self.path("\u00e9.swf")).replace("%C3%A9", "%c3%a9"))
        self.assertEqual(code, 0, err)

    def test_summary_walks_a_folder_of_such_names(self):
        deeper = os.path.join(self.folder, "\u0434\u0430\u043b\u044c\u0448\u0435")
        os.makedirs(deeper)
        with open(os.path.join(deeper, "\u00fc.SWF"), "wb") as f:
            f.write(cws(NESTED))
        code, out, err = run("--summary", HOST.path(self.folder))
        self.assertEqual(code, 0, err)
        out = out.decode("utf-8")
        listed = [line for line in out.splitlines() if line.endswith((".swf", ".SWF")) and not line.startswith(" ")]
        # The walk joins the folder as given and the names below it with the system's separator.
        separator = "\\" if HOST.path_prefix else "/"
        below = NAMES + ["plain.swf", os.path.basename(deeper) + separator + "\u00fc.SWF"]
        expected = sorted(HOST.path(self.folder) + separator + name for name in below)
        self.assertEqual(sorted(listed), expected)
        self.assertIn(f"total: {len(NAMES) + 2} files", out)


if __name__ == "__main__":
    HOST, rest = host_from_arguments(sys.argv[1:])
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)
