#!/usr/bin/env python3
"""The host vizmora as people use it: its output forms, options, exit codes and
messages.

usage: host_test.py [--wine RUNNER] HOST"""
import json
import lzma
import os
import re
import struct
import sys
import tempfile
import unittest
import zlib

from vizmora import host_from_arguments, parse_lines

HOST = None


def movie(tags):
    """An uncompressed movie with a 550 x 400 frame and the given tag bytes."""
    rect = bytes([0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00])
    body = rect + struct.pack("<HH", 12 << 8, 1) + tags
    return b"FWS\x06" + struct.pack("<I", 8 + len(body)) + body


def tag(code, body):
    return struct.pack("<H", code << 6 | len(body)) + body


def long_tag(code, body, declared=None):
    """A tag with the 6-byte header; `declared` may claim another length."""
    return struct.pack("<HI", code << 6 | 0x3F, len(body) if declared is None else declared) + body


def cws(fws):
    return b"CWS" + fws[3:8] + zlib.compress(fws[8:])


def zws(fws):
    alone = lzma.compress(fws[8:], format=lzma.FORMAT_ALONE)  # 5 property bytes, a u64 size, raw data
    raw = alone[13:]
    return b"ZWS" + fws[3:8] + struct.pack("<I", len(raw)) + alone[:5] + raw


# A sprite (character 1) holding a PlaceObject2 and a ShowFrame, then a long DoAction
# that fills offsets 64 to 100 and beyond, a ShowFrame and End.
SPRITE = tag(39, b"\x01\x00\x01\x00" + tag(26, b"\x06\x01\x00\x01\x00\x00") + tag(1, b"") + tag(0, b""))
NESTED = movie(SPRITE + long_tag(12, b"\x07" * 60 + b"\x00") + tag(1, b"") + tag(0, b""))


def closing_objects(out):
    lines = [json.loads(line) for line in out.decode("ascii").splitlines()]
    return [line for line in lines if list(line) in (["note"], ["warning"])]


def warning_lines(err):
    return [line for line in err.splitlines() if line.startswith("vizmora: warning: ")]


class HostTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.directory.cleanup()

    def write(self, name, data):
        path = os.path.join(self.directory.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return HOST.path(path)

    def test_without_a_file_it_shows_the_sample_movie(self):
        code, out, err = HOST.run()
        self.assertEqual(code, 0, err)
        lines = out.decode().splitlines()
        self.assertEqual(lines[0], "[00000000..0000005B] Whole File")
        self.assertIn("  [00000000..00000014] Header", lines)
        self.assertIn("      [00000017..00000019] TagData  (deferred)", lines)

    def test_json_lines_have_fixed_keys_and_unsigned_numbers(self):
        path = self.write("empty.swf", b"")
        code, out, err = HOST.run("--json", "--type", "swf", path)  # a named type takes any file
        self.assertEqual(code, 0, err)
        first = out.decode().splitlines()[0]
        self.assertEqual(first, '{"depth":0,"start":0,"end":4294967295,"name":"Whole File","deferred":0,"tagCode":0}')
        items = parse_lines(out, [])
        self.assertEqual([i["depth"] for i in items[:3]], [0, 1, 2])

    def test_expand_opens_each_deferred_item_once(self):
        sprite = tag(39, b"\x01\x00\x01\x00" + tag(1, b"") + tag(0, b""))
        path = self.write("sprite.swf", movie(sprite + tag(1, b"") + tag(0, b"")))
        closed = HOST.items(path)
        opened = HOST.items("--expand", path)
        data = [i for i in opened if i["deferred"] == 1]
        self.assertEqual(len(data), 1)
        index = opened.index(data[0])
        below = [i["name"] for i in opened[index + 1:index + 4]]
        self.assertEqual(below, ["Character ID of sprite", "Number of frames in sprite", "Tags in sprite"])
        self.assertEqual(len([i for i in opened if i["name"] == "Tags in sprite"]), 1)
        self.assertEqual(len(opened), len(closed) + 3 + 6)

    def test_at_prints_the_innermost_item_covering_an_offset(self):
        code, out, err = HOST.run("--at", "11")
        self.assertEqual(code, 0, err)
        self.assertEqual(out.decode().splitlines()[-1].strip(), "[0000000A..0000000C] Xmax (11000=550.00 * 20 twips)")
        code, out, err = HOST.run("--json", "--at", "0x17")
        # The deferred data that covers the offset is opened on the way.
        self.assertEqual([i["name"] for i in parse_lines(out)][-2:], ["TagData", "Red"])

    def test_errors_have_messages_and_exit_codes(self):
        cases = [
            (["--type", "xyz"], 1, '"xyz"'),
            ([HOST.path(os.path.join(self.directory.name, "missing.swf"))], 2, "cannot read"),
            (["--bogus"], 2, "unknown option"),
            (["--at"], 2, "missing value"),
            (["--at", "12x"], 2, "not an offset"),
            (["--at", "4294967296"], 2, "not an offset"),
            (["--at", "0100", "--summary"], 2, "do not go together"),
            (["--depth", "x"], 2, "not a depth"),
            (["--max-size", "4G"], 2, "not a size"),
            (["--save-inflated", "out.swf", "a.swf", "b.swf"], 2, "exactly one input"),
            ([HOST.path(self.directory.name)], 2, "is a directory"),
            (["http://example.com/movie.swf"], 2, "fetches nothing"),
            (["HTTPS://example.com/movie.swf"], 2, "fetches nothing"),
            (["--at", "100000"], 4, "outside the movie"),
        ]
        for args, expected_code, message in cases:
            with self.subTest(args=args):
                code, out, err = HOST.run(*args)
                self.assertEqual(code, expected_code, err)
                self.assertIn(message, err)


    def test_an_unreadable_file_says_why(self):
        code, out, err = HOST.run(HOST.path(os.path.join(self.directory.name, "missing.swf")))
        self.assertEqual(code, 2)
        self.assertRegex(err, r"cannot read .*missing\.swf: No such file or directory")

    def test_help_lists_every_option_and_exit_code(self):
        code, out, err = HOST.run("--help")
        self.assertEqual(code, 0, err)
        text = out.decode()
        for option in ("--json", "--expand", "--depth", "--decimal", "--bytes", "--at", "--summary", "--raw",
                       "--save-inflated", "--max-size", "--type", "--help", "--version"):
            self.assertIn(option, text)
        for exit_code in range(7):
            self.assertRegex(text, r"\n  %d  " % exit_code)
        code, out, err = HOST.run("--version")
        self.assertEqual((code, out.decode().split()[0]), (0, "vizmora"))

    def test_compressed_movies_give_the_tree_of_their_uncompressed_equivalent(self):
        expected = HOST.items("--expand", self.write("nested.swf", NESTED))
        for name, packed in (("zlib", cws(NESTED)), ("lzma", zws(NESTED))):
            with self.subTest(name):
                path = self.write(name + ".swf", packed)
                closing = []
                self.assertEqual(HOST.items("--expand", path, closing=closing), expected)
                self.assertEqual(len(closing), 1)
                self.assertIn("inflated", closing[0]["note"])
                code, out, err = HOST.run(path)
                self.assertEqual((code, err), (0, ""))
                self.assertRegex(out.decode().splitlines()[0], r"^note: .*inflated.*offsets refer to the inflated movie")

    def test_raw_shows_the_compressed_file_and_save_inflated_writes_the_movie(self):
        path = self.write("zlib.swf", cws(NESTED))
        items = HOST.items("--raw", path)
        self.assertEqual(items[0]["end"], len(cws(NESTED)) - 1)
        self.assertIn("Compressed Tags", [i["name"] for i in items])
        saved = os.path.join(self.directory.name, "saved.swf")
        code, out, err = HOST.run("--save-inflated", HOST.path(saved), path)
        self.assertEqual(code, 0, err)
        with open(saved, "rb") as f:
            self.assertEqual(f.read(), NESTED)

    def test_cut_and_corrupt_streams_inflate_as_far_as_they_go(self):
        whole = cws(NESTED)
        corrupt = bytearray(whole)
        corrupt[20:24] = b"\xFF\xFF\xFF\xFF"
        cases = [
            ("cut zlib", whole[:len(whole) // 2]),
            ("corrupt zlib", bytes(corrupt)),
            ("cut lzma", zws(NESTED)[:40]),
            ("no stream at all", whole[:8]),
        ]
        for name, data in cases:
            with self.subTest(name):
                path = self.write("stream.swf", data)
                code, out, err = HOST.run("--json", "--expand", path)
                self.assertEqual(code, 0, err)
                warnings = [o["warning"] for o in closing_objects(out) if "warning" in o]
                self.assertTrue(warnings, out)
                self.assertEqual(len(warning_lines(err)), len(warnings), err)
                self.assertTrue(all(re.match(r"at [0-9A-F]{8}h", w) for w in warnings), warnings)
                items = parse_lines(out, [])
                self.assertLess(items[0]["end"], len(NESTED) - 1)

    def test_oversized_movies_stop_with_an_error(self):
        bomb = movie(long_tag(77, bytes(8 << 20)))  # 8 MiB of zeros squeeze into a few KiB
        cases = [
            ("zlib bomb", cws(bomb), ["--max-size", "1M"], "inflates to more than"),
            ("lzma bomb", zws(bomb), ["--max-size", "0x100000"], "inflates to more than"),
            ("plain file", bomb, ["--max-size", "64K"], "larger than the limit"),
        ]
        for name, data, options, message in cases:
            with self.subTest(name):
                self.assertLess(len(cws(bomb)), 64 << 10)
                code, out, err = HOST.run(*options, self.write("bomb.swf", data))
                self.assertEqual((code, out), (2, b""), err)
                self.assertIn(message, err)
                self.assertIn("--max-size", err)
        code, out, err = HOST.run("--depth", "1", self.write("bomb.swf", cws(bomb)))
        self.assertEqual(code, 0, err)

    def test_at_prints_the_chain_of_items_down_to_the_leaf(self):
        path = self.write("nested.swf", NESTED)
        placed = 21 + 6 + 2  # first byte of the PlaceObject2 data inside the sprite
        cases = [
            # offset forms, the chain of labels expected from the root down
            ([str(placed), hex(placed), "%08Xh" % placed],
             ["Whole File", "Tags", "tagDefineSprite", "TagData", "Tags in sprite", "tagPlaceObject2", "TagData"]),
            (["0100", "100", "0x64", "00000064h"], ["Whole File", "Tags", "tagDoAction", "TagData"]),
            (["11"], ["Whole File", "Header", "FrameSize", "Rectangle", "Xmax (11000=550.00 * 20 twips)"]),
        ]
        for forms, chain in cases:
            for form in forms:
                with self.subTest(form):
                    items = HOST.items("--at", form, path)
                    names = [i["name"] for i in items]
                    self.assertEqual(names[:len(chain)], chain)
                    self.assertEqual([i["depth"] for i in items], list(range(len(items))))
                    offset = int(form[:-1], 16) if form.endswith("h") else int(form, 0 if form.startswith("0x") else 10)
                    self.assertLessEqual(items[-1]["start"], offset)
                    self.assertLessEqual(offset, items[-1]["end"])
        # Nothing else of the tree is printed; two offsets give two chains.
        code, out, err = HOST.run("--at", "11", "--at", "0x14", path)
        self.assertEqual(code, 0, err)
        lines = out.decode().splitlines()
        self.assertEqual(lines[0], "at 0000000Bh (11):")
        self.assertIn("at 00000014h (20):", lines)
        self.assertEqual(len(lines), 2 + 5 + 3)

    def test_at_opens_bit_fields_of_a_shape(self):
        code, out, err = HOST.run("--at", "0x38")  # the sample's straight edge record
        self.assertEqual(code, 0, err)
        lines = out.decode().splitlines()
        self.assertEqual(lines[1:4], ["[00000000..0000005B] Whole File", "  [00000015..0000005B] Tags",
                                      "    [0000001A..00000043] tagDefineShape"])
        self.assertRegex(lines[-1], r"^ {10}\[00000038\.\.000000(38|39|3A)\] ")
        self.assertIn("        [00000038..0000003A] StraightEdgeRecord", lines)

    def test_an_offset_outside_the_movie_is_an_error(self):
        path = self.write("nested.swf", NESTED)
        for form in (str(len(NESTED)), "0xFFFFFFFF", "FFFFFFFFh"):
            with self.subTest(form):
                code, out, err = HOST.run("--at", form, path)
                self.assertEqual((code, out), (4, b""))
                self.assertIn("outside the movie, which has %d bytes" % len(NESTED), err)

    def test_warnings_name_the_offset_and_never_change_the_exit_code(self):
        good = movie(tag(9, b"\x33\x66\x99") + tag(1, b"") + tag(0, b""))
        wrong_length = bytearray(good)
        wrong_length[4] = 200
        action_past_tag = tag(12, b"\x96\x10\x00\x07\x00\x00\x00\x00")  # Push says 16 bytes, holds 5
        cases = [
            ("text", b"not a movie, just some text\n", "at 00000000h: the signature \"not\" is not FWS, CWS or ZWS"),
            ("empty", b"", "at 00000000h: the file holds 0 bytes, fewer than a SWF header's 8"),
            ("length", bytes(wrong_length), "at 00000004h: the header's length field says 200 bytes, the file has %d" % len(good)),
            ("past the end", movie(tag(1, b"") + long_tag(12, b"\x00", declared=50)),
             "at 00000017h: tagDoAction runs 49 bytes past the end of the file"),
            ("after End", good + b"\0\0\0", "at %08Xh: 3 bytes follow the End tag" % len(good)),
            ("no End", movie(tag(1, b"")), "at 00000017h: no End tag"),
            ("decoder overrun", movie(action_past_tag + tag(0, b"")),
             "at 00000015h: tagDoAction: its decoded fields run 11 bytes past its data"),
            ("decoder stops early", movie(tag(9, b"\x33\x66\x99\x00\x00") + tag(0, b"")),
             "at 00000015h: tagSetBackgroundColor: its decoder stops 2 bytes before the end of its data"),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                path = self.write(name + ".swf", data)
                code, out, err = HOST.run("--type", "swf", "--expand", path)
                self.assertEqual(code, 0, err)
                self.assertIn(expected, err)
                code, out, err = HOST.run("--type", "swf", "--json", "--expand", path)
                self.assertEqual(code, 0, err)
                warnings = [o["warning"] for o in closing_objects(out)]
                self.assertTrue(any(w.startswith(expected) for w in warnings), warnings)
                self.assertEqual(len(warning_lines(err)), len(warnings))

    def test_well_formed_movies_give_no_warnings(self):
        expected_stops = movie(tag(15, b"\x01\x00\x00") + tag(26, b"\x06\x01\x00\x01\x00\x00") + tag(0, b""))
        for path in (None, self.write("nested.swf", NESTED), self.write("zlib.swf", cws(NESTED)),
                     self.write("lzma.swf", zws(NESTED)), self.write("stops.swf", expected_stops)):
            with self.subTest(path):
                code, out, err = HOST.run("--json", "--expand", *([path] if path else []))
                self.assertEqual((code, err), (0, ""))
                self.assertFalse([o for o in closing_objects(out) if "warning" in o])

    def test_standard_input_and_several_files_in_one_process(self):
        path = self.write("nested.swf", NESTED)
        expected = HOST.items("--expand", path)
        code, out, err = HOST.run("--json", "--expand", "-", input=cws(NESTED))
        self.assertEqual(code, 0, err)
        self.assertEqual(parse_lines(out, []), expected)
        missing = HOST.path(os.path.join(self.directory.name, "missing.swf"))
        code, out, err = HOST.run("--json", "--expand", path, missing, path)
        self.assertEqual(code, 2)
        self.assertIn("cannot read", err)
        files = []
        items = parse_lines(out, files)
        self.assertEqual(items, expected + expected)
        self.assertEqual(files, [{"file": path}, {"file": path}])
        self.assertEqual(json.loads(out.decode().splitlines()[0]), {"file": path})
        code, out, err = HOST.run(path, path)
        self.assertEqual(code, 0, err)
        self.assertEqual(out.decode().count("file: "), 2)

    def test_a_file_url_names_a_local_file(self):
        path = self.write("with space.swf", NESTED)
        url = "file://" + ("/" if not path.startswith("/") else "") + path.replace("\\", "/").replace(" ", "%20")
        self.assertEqual(HOST.items(url), HOST.items(path))

    def test_depth_decimal_and_bytes(self):
        items = HOST.items("--depth", "1")
        self.assertEqual([i["name"] for i in items], ["Whole File", "Header", "Tags"])
        code, out, err = HOST.run("--decimal", "--depth", "0")
        self.assertEqual(out.decode().splitlines(), ["[0..91] Whole File"])
        # tagloom gives no field a type: the bytes alone, no value guessed from them
        code, out, err = HOST.run("--type", "swf", "--bytes", "--depth", "2")
        lines = out.decode().splitlines()
        self.assertIn("    [00000003..00000003] Version  : 06", lines)
        self.assertIn("    [00000004..00000007] FileLength  : 5C 00 00 00", lines)
        self.assertIn("  [00000015..0000005B] Tags", lines)  # not a leaf: no bytes
        items = HOST.items("--bytes", "--expand")
        for index, item in enumerate(items):
            has_children = index + 1 < len(items) and items[index + 1]["depth"] > item["depth"]
            self.assertEqual("bytes" in item, not has_children, item)
        red = next(i for i in items if i["name"] == "Red")
        self.assertEqual(list(red.keys())[-1], "bytes")
        self.assertEqual(red["bytes"], "33")

    def test_summary_of_a_folder(self):
        folder = os.path.join(self.directory.name, "movies")
        os.makedirs(os.path.join(folder, "deeper"))
        files = {"a.swf": NESTED, os.path.join("deeper", "B.SWF"): cws(NESTED), "c.swf": b"hello",
                 "notes.txt": b"not a movie"}
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        code, out, err = HOST.run("--summary", "--json", HOST.path(folder))
        self.assertEqual(code, 6, err)  # c.swf is no movie: named, and the others summed up
        self.assertRegex(err, r"c\.swf: not a SWF movie")
        lines = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([re.split(r"[\\/]", l["file"])[-1] for l in lines], ["a.swf", "B.SWF"])
        keys = ["file", "signature", "version", "size", "declaredSize", "inflatedSize", "frameCount", "tags",
                "spriteTags", "trailingBytes", "warnings"]
        for line in lines:
            self.assertEqual(list(line.keys()), keys)
        plain, packed = lines
        self.assertEqual((plain["signature"], plain["version"], plain["size"], plain["declaredSize"]),
                         ("FWS", 6, len(NESTED), len(NESTED)))
        self.assertEqual((plain["inflatedSize"], plain["frameCount"]), (None, 1))
        self.assertEqual(plain["tags"], {
            "tagDefineSprite": {"count": 1, "bytes": len(SPRITE)},
            "tagDoAction": {"count": 1, "bytes": 6 + 61},
            "tagShowFrame": {"count": 1, "bytes": 2},
            "tagEnd": {"count": 1, "bytes": 2},
        })
        self.assertEqual(plain["spriteTags"], {
            "tagPlaceObject2": {"count": 1, "bytes": 8},
            "tagShowFrame": {"count": 1, "bytes": 2},
            "tagEnd": {"count": 1, "bytes": 2},
        })
        self.assertEqual(plain["warnings"], [])
        self.assertEqual((packed["signature"], packed["size"], packed["inflatedSize"]),
                         ("CWS", len(cws(NESTED)), len(NESTED)))
        self.assertEqual((packed["tags"], packed["spriteTags"]), (plain["tags"], plain["spriteTags"]))
        self.assertEqual(plain["trailingBytes"], 0)
        code, out, err = HOST.run("--summary", HOST.path(folder))
        self.assertEqual(code, 6, err)
        text = out.decode()
        self.assertRegex(text, r"total: 2 files, %d bytes" % (len(NESTED) + len(cws(NESTED))))
        self.assertRegex(text, r"tagShowFrame +2 +4 bytes")


if __name__ == "__main__":
    HOST, rest = host_from_arguments(sys.argv[1:])
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)
