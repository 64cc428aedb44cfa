#!/usr/bin/env python3
"""The host as one model of an opened movie, as a new user meets it: bounded on
hostile and huge inputs, the same --at answer whatever else is asked, every error
reported with its exit code, and options from one table.

usage: host_model_test.py [--wine RUNNER] HOST README"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
import zlib

from vizmora import host_from_arguments, parse_lines

HOST = None
README = None
NATIVE = True

RECT = bytes([0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00])  # 550 x 400 twips


def tag(code, body=b""):
    if len(body) < 0x3F:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 0x3F, len(body)) + body


def movie(tags):
    body = RECT + struct.pack("<HH", 12 << 8, 1) + tags
    return b"FWS\x0a" + struct.pack("<I", 8 + len(body)) + body


def cws(fws):
    return b"CWS" + fws[3:8] + zlib.compress(fws[8:], 9)


def bomb(mebibytes):
    """A CWS movie that inflates to `mebibytes` MiB: ShowFrame, End, then zeros, every
    two of which the plug-in walks as one more End tag."""
    tags = tag(1) + tag(0)
    return cws(movie(tags + bytes((mebibytes << 20) - 21 - len(tags))))


def sprite(count):
    inner = tag(1) * count + tag(0)
    return movie(tag(39, b"\x01\x00" + struct.pack("<H", min(count, 0xFFFF)) + inner) + tag(1) + tag(0))


# A movie whose DoAction is opened at --at: its actions cover bytes that a DefineSprite's
# decoded items, opened for another offset, would cover too.
ACTIONS = tag(12, b"\x96\x06\x00\x00abcd\x00" + b"\x07" * 40 + b"\x00")
SPRITE = tag(39, b"\x02\x00\x01\x00" + tag(26, b"\x06\x01\x00\x02\x00\x00") + tag(1) + tag(0))
MIXED = movie(tag(9, b"\x33\x66\x99") + SPRITE + ACTIONS + tag(1) + tag(0))


class ModelTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.folder = self.directory.name

    def tearDown(self):
        self.directory.cleanup()

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return HOST.path(path)

    # ---- bounded on any input ----

    def test_a_small_bomb_stops_at_the_item_limit_in_every_mode(self):
        path = self.write("bomb.swf", bomb(64))
        self.assertLess(os.path.getsize(os.path.join(self.folder, "bomb.swf")), 70000)
        limit = 200000
        cases = [
            # options, exit code, most lines printed
            ([], 5, limit),
            (["--depth", "1"], 5, 4),  # the note that the movie was inflated, three items
            (["--json"], 5, limit),
            (["--expand"], 5, limit),
            (["--at", "35"], 5, 10),
            (["--summary"], 0, 40),
        ]
        for options, expected, most in cases:
            with self.subTest(options=options):
                code, out, err = HOST.run("--max-items", str(limit), *options, path, timeout=600)
                self.assertEqual(code, expected, err)
                self.assertLessEqual(len(out.splitlines()), most)
                if expected == 5:
                    self.assertRegex(err, r"the tree stops before the tag at [0-9A-F]{8}h \(code 0\)")
                    self.assertIn("--max-items %d shows more" % (2 * limit), err)
        code, out, err = HOST.run("--summary", "--json", path)
        summary = json.loads(out)
        self.assertEqual(summary["tags"], {"tagShowFrame": {"count": 1, "bytes": 2}, "tagEnd": {"count": 1, "bytes": 2}})
        self.assertEqual(summary["trailingBytes"], (64 << 20) - 25)

    def native_only(self, why):
        if not NATIVE:
            self.skipTest(why)

    def test_the_bomb_with_the_default_limit_fits_in_a_gigabyte(self):
        self.native_only("the address-space limit is set on the native program")
        if os.environ.get("QUILLON_SANITIZED"):
            self.skipTest("the address sanitizer reserves terabytes of address space")
        import resource
        path = self.write("bomb.swf", bomb(64))

        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))

        for options in ([], ["--at", "35"], ["--summary"]):
            with self.subTest(options=options):
                done = subprocess.run(HOST.command + options + [path], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, preexec_fn=limit_memory, timeout=600)
                self.assertIn(done.returncode, (0, 5), done.stderr)

    def test_a_sprite_of_many_tags_is_counted_and_printed_whole(self):
        count = 200000
        path = self.write("sprite.swf", sprite(count))
        code, out, err = HOST.run("--summary", "--json", path, timeout=600)
        self.assertEqual(code, 0, err)
        summary = json.loads(out)
        self.assertEqual(summary["spriteTags"]["tagShowFrame"], {"count": count, "bytes": 2 * count})
        code, out, err = HOST.run("--expand", path, timeout=600)
        self.assertEqual(code, 0, err)
        self.assertEqual(out.replace(b"\r\n", b"\n").count(b"] tagShowFrame\n"), count + 1)

    def test_a_tree_past_the_limit_shows_what_fits_and_names_the_first_tag_left_out(self):
        tags = tag(9, b"\x33\x66\x99") * 30 + tag(0)
        path = self.write("many.swf", movie(tags))
        closed = 15 + 4 * 10  # the file and header items, then ten tags of four items
        code, out, err = HOST.run("--json", "--max-items", str(closed), path)
        self.assertEqual(code, 5)
        items = parse_lines(out, [])
        self.assertEqual(len(items), closed)
        self.assertIn("the tree stops before the tag at %08Xh (code 9)" % (21 + 10 * 5), err)
        code, out, err = HOST.run("--json", "--expand", "--max-items", str(closed), path)
        self.assertEqual(code, 5, err)
        self.assertEqual(len(parse_lines(out, [])), closed + 10 * 3)  # ten tags opened, three fields each
        code, out, err = HOST.run("--json", "--max-items", str(closed + 4 * 21), path)
        self.assertEqual(code, 0, err)
        past = 21 + 10 * 5 + 1  # inside the first tag left out
        code, out, err = HOST.run("--at", "22", "--at", str(past), "--max-items", str(closed), path)
        self.assertEqual(code, 5)
        self.assertIn("offset %d lies past the tags that --max-items %d lets the tree hold" % (past, closed), err)
        self.assertIn("at 00000016h (22):", out.decode())

    # ---- --at is a function of the file and the offset ----

    def test_at_answers_the_same_in_any_order_and_any_company(self):
        paths = [self.write("mixed.swf", MIXED), HOST.path(os.path.join(CORPUS, "edge/edge_nested_sprites_depth3_v6.swf"))]
        for path in paths:
            size = len(parse_lines(HOST.run("--json", "--depth", "0", path)[1])) and \
                parse_lines(HOST.run("--json", "--depth", "0", path)[1])[0]["end"] + 1
            offsets = list(range(0, size, max(1, size // 60)))
            alone = {}
            for offset in offsets:
                code, out, err = HOST.run("--json", "--at", str(offset), path)
                self.assertEqual(code, 0, err)
                alone[offset] = parse_lines(out)
            for order in (offsets, offsets[::-1], offsets[1::2] + offsets[::2]):
                with self.subTest(path=path, first=order[0]):
                    arguments = [a for offset in order for a in ("--at", str(offset))]
                    code, out, err = HOST.run("--json", *arguments, path)
                    self.assertEqual(code, 0, err)
                    items = parse_lines(out)
                    chains, chain = [], []
                    for item in items:
                        if item["depth"] == 0 and chain:
                            chains.append(chain)
                            chain = []
                        chain.append(item)
                    chains.append(chain)
                    self.assertEqual(dict(zip(order, chains)), alone)

    # ---- errors are errors ----

    def test_a_failed_write_is_an_error(self):
        self.native_only("the Wine runner passes the program's output on itself")
        path = self.write("mixed.swf", MIXED)
        for options in (["--expand"], ["--summary"], ["--json", "--expand"], ["--html"], ["--at", "30"]):
            with self.subTest(options=options):
                with open("/dev/full", "wb") as full:
                    done = subprocess.run(HOST.command + options + [path], stdout=full, stderr=subprocess.PIPE,
                                          stdin=subprocess.DEVNULL, timeout=300)
                self.assertEqual(done.returncode, 2)
                self.assertIn(b"cannot write", done.stderr)

    def test_folders_name_what_cannot_be_read_and_say_when_nothing_was_found(self):
        empty = os.path.join(self.folder, "empty")
        os.makedirs(os.path.join(empty, "deeper"))
        code, out, err = HOST.run("--summary", HOST.path(empty))
        self.assertEqual((code, out), (2, b""))
        self.assertIn("no *.swf file in", err)
        if not NATIVE:
            return  # Wine's directory listing leaves links to nothing out
        movies = os.path.join(self.folder, "movies")
        self.write("movies/a.swf", MIXED)
        os.symlink(os.path.join(self.folder, "nowhere.swf"), os.path.join(movies, "gone.swf"))
        code, out, err = HOST.run("--summary", "--json", HOST.path(movies))
        self.assertEqual(code, 2)
        self.assertRegex(err, r"cannot read .*gone\.swf: No such file or directory")
        self.assertEqual(len(out.splitlines()), 1)  # a.swf is still summed up

    @unittest.skipIf(hasattr(os, "geteuid") and os.geteuid() == 0, "permissions do not bind the superuser")
    def test_an_unreadable_folder_is_named(self):
        self.write("movies/a.swf", MIXED)
        locked = os.path.join(self.folder, "movies", "locked")
        os.makedirs(locked)
        os.chmod(locked, 0)
        try:
            code, out, err = HOST.run("--summary", HOST.path(os.path.join(self.folder, "movies")))
        finally:
            os.chmod(locked, 0o755)
        self.assertEqual(code, 2)
        self.assertRegex(err, r"cannot read .*locked: Permission denied")

    def test_relative_paths_mean_what_the_user_meant(self):
        self.write("packed.swf", cws(MIXED))
        code, out, err = HOST.run("--save-inflated", "rel.swf", "packed.swf", cwd=self.folder)
        self.assertEqual(code, 0, err)
        with open(os.path.join(self.folder, "rel.swf"), "rb") as f:
            self.assertEqual(f.read(), MIXED)
        code, out, err = HOST.run("--html", "-o", "page.html", "packed.swf", cwd=self.folder)
        self.assertEqual(code, 0, err)
        self.assertTrue(os.path.exists(os.path.join(self.folder, "page.html")))

    def test_files_that_are_no_movie_have_their_own_exit_code(self):
        png = b"\x89PNG\r\n\x1a\n" + bytes(40)
        cases = [
            ("empty.swf", b"", "the file is empty"),
            ("image.swf", png, 'begins with "\\x89PN"'),
            ("text.swf", b"hello, this is text\n", 'begins with "hel"'),
        ]
        for name, data, message in cases:
            with self.subTest(name):
                path = self.write(name, data)
                code, out, err = HOST.run(path)
                self.assertEqual((code, out), (6, b""), err)
                self.assertIn("not a SWF movie", err)
                self.assertIn(message, err)
                code, out, err = HOST.run("--type", "swf", "--json", path)  # a named type takes any file
                self.assertEqual(code, 0, err)
                self.assertEqual(parse_lines(out, [])[0]["name"], "Whole File")
        code, out, err = HOST.run(HOST.path(self.folder))
        self.assertEqual(code, 2)
        self.assertIn("is a directory", err)

    def test_a_fifo_is_read_to_its_end(self):
        self.native_only("a fifo is a Unix file")
        fifo = os.path.join(self.folder, "pipe.swf")
        os.mkfifo(fifo)

        def feed(data):
            with open(fifo, "wb") as f:
                f.write(data)

        for data, expected in ((MIXED, 0), (b"\x89PNG\r\n\x1a\n", 6)):
            with self.subTest(expected=expected):
                writer = threading.Thread(target=feed, args=(data,))
                writer.start()
                code, out, err = HOST.run(fifo, timeout=60)
                writer.join()
                self.assertEqual(code, expected, err)

    def test_an_engine_that_cannot_load_says_why(self):
        self.native_only("the program is run without the Wine runner")
        program = HOST.command[-1]
        bare = os.path.join(self.folder, "bare")
        os.makedirs(bare)
        shutil.copy(program, bare)
        done = subprocess.run([os.path.join(bare, os.path.basename(program))], capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 3)
        self.assertRegex(done.stderr.decode(), r"cannot load the engine .*: .*(No such file|cannot open)")
        engine = [f for f in os.listdir(os.path.dirname(program)) if f.startswith("libtrellan")][0]
        shutil.copy(os.path.join(os.path.dirname(program), engine), bare)
        done = subprocess.run([os.path.join(bare, os.path.basename(program))], capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 3)
        self.assertIn(b"the plug-in directory", done.stderr)

    # ---- the summary counts what the format counts ----

    def test_tags_after_end_are_trailing_data(self):
        good = movie(tag(9, b"\x33\x66\x99") + tag(1) + tag(0))
        path = self.write("trailing.swf", good + tag(1) * 8 + tag(9, b"\x01\x02\x03"))
        code, out, err = HOST.run("--summary", "--json", path)
        self.assertEqual(code, 0, err)
        summary = json.loads(out)
        self.assertEqual(sum(t["count"] for t in summary["tags"].values()), 3)
        self.assertEqual(summary["trailingBytes"], 8 * 2 + 5)
        code, out, err = HOST.run("--summary", path)
        self.assertIn("trailing data: 21 bytes after the End tag", out.decode())
        tree = parse_lines(HOST.run("--json", "--depth", "2", path)[1], [])
        tags = [i for i in tree if i["depth"] == 2 and i["name"].startswith("tag")]
        self.assertEqual(len(tags), 3 + 9)  # the tree still shows them

    def test_decoders_that_stop_early_by_design_are_not_named(self):
        # Each tag's decoder in the exact plug-in leaves its last bytes without items:
        # each would be named for it if the host's list of such tags lost its row.
        cases = [
            ("PlaceObject2's clip actions", tag(26, b"\x82\x01\x00\x01\x00" + b"\x00\x00" + b"\x01\x00" +
                                                 b"\x01\x00\x04\x00\x00\x00\x07\x00\x00\x00\x00\x00")),
            ("StartSound's sound info", tag(15, b"\x01\x00\x00")),
            ("DefineMorphShape after its head", tag(46, b"\x01\x00" + bytes(30))),
            ("DefineButton2's actions", tag(34, b"\x01\x00\x00\x05\x00" + b"\x00" + b"\x00\x00\x07\x00")),
        ]
        for name, data in cases:
            with self.subTest(name):
                code, out, err = HOST.run("--type", "swf", "--expand", self.write("stops.swf", movie(data + tag(0))))
                self.assertEqual((code, err), (0, ""))
        code, out, err = HOST.run("--type", "swf", "--expand",
                                  self.write("stops.swf", movie(tag(9, b"\x33\x66\x99\x00") + tag(0))))
        self.assertIn("its decoder stops 1 byte before the end of its data", err)

    # ---- options from one table ----

    def test_help_and_the_readme_list_the_same_options(self):
        code, out, err = HOST.run("--help")
        self.assertEqual(code, 0, err)
        help_rows = re.findall(r"^  (-[-a-z]+)(?: ([A-Z]+))?", out.decode().replace("\r", ""), re.M)
        with open(README, encoding="utf-8") as f:
            readme_rows = re.findall(r"^\| `(-[-a-z]+)(?: ([A-Z]+))?`", f.read(), re.M)
        self.assertEqual(help_rows, readme_rows)
        self.assertIn(("--max-items", "N"), help_rows)
        self.assertTrue(all(len(line) <= 80 for line in out.decode().splitlines()))
        for name, value in help_rows:
            if not value:
                continue
            with self.subTest(name):
                code, out, err = HOST.run(name)
                self.assertEqual(code, 2)
                self.assertIn("missing value after " + name, err)

    def test_conflicting_options_are_refused(self):
        cases = [
            (["--summary", "--at", "3"], "--summary and --at do not go together"),
            (["--html", "--summary"], "--html shows the whole movie"),
            (["--html", "--at", "3"], "--html shows the whole movie"),
            (["--raw", "--save-inflated", "x.swf"], "--raw inflates nothing"),
            (["-o", "page.html"], "-o goes with --html"),
            (["--max-items", "lots"], "not a number of items: lots"),
        ]
        for options, message in cases:
            with self.subTest(options=options):
                code, out, err = HOST.run(*options)
                self.assertEqual((code, out), (2, b""))
                self.assertIn(message, err)


CORPUS = None

if __name__ == "__main__":
    HOST, rest = host_from_arguments(sys.argv[1:])
    NATIVE = HOST.path_prefix == ""
    README, CORPUS = rest[0], rest[1]
    unittest.main(argv=[sys.argv[0]] + rest[2:], verbosity=1)
