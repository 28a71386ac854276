#!/usr/bin/env python3
"""kvat's three forms of its diagnostics, one table of cases: for each source
the console lines, the gnu lines and the json fields, the json read back by
Python's own parser. Every form ends with the same status and leaves the same
files.

The tools that report on a file take the same forms.

usage: diagnostic_forms_test.py KVAT KVATREF UNKVAT [KVAT2PO]
"""
import json
import os
import struct
import subprocess
import sys
import tempfile


def reference(records, count=None):
    """A reference file requiring `records` [(number, chars, length, lines)]."""
    size = max([r[0] for r in records], default=-1) + 1 if count is None else count
    table = [(0, 0, 0, 0)] * size
    for r in records:
        table[r[0]] = r
    return struct.pack("<H", len(table) if count is None else count) + b"".join(
        struct.pack("<4h", *r) for r in table)


def lines(*text):
    return ("\n".join(text) + "\n").encode("latin-1")


def big_source():
    """65 texts of 1005 bytes each, their NULs included: the 78th character
    of the 4th line of text 65 is the 65001st byte."""
    body = "\n".join(["x" * 200] * 5)
    texts = [f"[{n:04d}:999:200:010]\n{body}[End]" for n in range(1, 66)]
    return ("\n".join(texts) + "\n").encode(), reference([(n, 999, 200, 10) for n in range(1, 66)])


BIG_SOURCE, BIG_REFERENCE = big_source()

# name, source, reference (None: no file), status,
# console lines (after "compiling:"), gnu lines, json objects (the fields
# given are checked; "notes" is checked whole when given).
CASES = [
    ("syntax error", lines("[abc]"), reference([]), 1,
     [" GAME.TXT(1): Error: Syntax error in line [abc]"],
     ['game.txt:1:1: error: "[abc]" begins with "[" but is no header [NNNN:AAA:BBB:CCC] and no [End]',
      "game.txt: 1 error; GAME.CXT not written"],
     [{"file": "game.txt", "line": 1, "column": 1, "byteColumn": 1, "severity": "error",
       "code": "syntax-error", "text": None, "notes": []}]),
    ("numbers must rise", lines("[0004:005:005:001]", "a[End]", "[0003:005:005:001]", "b[End]"),
     reference([(4, 5, 5, 1)]), 1,
     [" GAME.TXT(3): Error: illegal textnumber 3"],
     ["game.txt:3:1: error: text number 0003 after 0004: numbers must rise",
      # The number it must rise above, where it stands.
      "game.txt:1:1: note: text 0004 stands here",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 3, "column": 1, "code": "number-not-rising", "text": 3, "found": 3, "previous": 4,
       "notes": [{"file": "game.txt", "line": 1, "column": 1, "byteColumn": 1, "severity": "note",
                  "message": "text 0004 stands here"}]}]),
    ("line too long, two in one text", lines("[0012:080:040:004]", "x" * 43, "y" * 41, "z[End]"),
     reference([(12, 80, 40, 4)]), 1,
     [" GAME.TXT(2): Error: in text 0012, line too long: " + "x" * 43,
      " GAME.TXT(3): Error: in text 0012, line too long: " + "y" * 41],
     ["game.txt:2:41: error: line 1 of text 0012 has 43 characters, at most 40",
      "game.txt:1:1: note: text 0012 declares its limits here: [0012:080:040:004]",
      "game.txt:3:41: error: line 2 of text 0012 has 41 characters, at most 40",
      "game.txt:1:1: note: text 0012 declares its limits here: [0012:080:040:004]",
      "game.txt: 2 errors; GAME.CXT not written"],
     [{"line": 2, "column": 41, "code": "line-too-long", "text": 12, "found": 43, "allowed": 40,
       "notes": [{"file": "game.txt", "line": 1, "column": 1, "byteColumn": 1, "severity": "note",
                  "message": "text 0012 declares its limits here: [0012:080:040:004]"}]},
      {"line": 3, "column": 41, "code": "line-too-long", "found": 41}]),
    # 5 + 2 allowed: "abcd", its line feed and "ef" reach 7; the "g" is the
    # eighth. The whole text counts 8.
    ("text too long", lines("[0007:005:010:002]", "abcd", "efg[End]"), reference([(7, 5, 10, 2)]), 1,
     [" GAME.TXT(3): Error: in text 0007, Text too long"],
     ["game.txt:3:3: error: text 0007 has 8 characters with its line feeds, at most 7",
      "game.txt:1:1: note: text 0007 declares its limits here: [0007:005:010:002]",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 3, "column": 3, "code": "text-too-long", "text": 7, "found": 8, "allowed": 7}]),
    # The line feed after "bb" begins a third line.
    ("too many lines", lines("[0007:050:010:002]", "a", "bb", "c[End]"), reference([(7, 50, 10, 2)]), 1,
     [" GAME.TXT(3): Error: in text 0007, too many lines."],
     ["game.txt:3:3: error: text 0007 has 3 lines, at most 2",
      "game.txt:1:1: note: text 0007 declares its limits here: [0007:050:010:002]",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 3, "column": 3, "code": "too-many-lines", "text": 7, "found": 3, "allowed": 2}]),
    ("NUL byte", b"[0001:010:010:002]\nab\0c[End]\n", reference([(1, 10, 10, 2)]), 1,
     [" GAME.TXT(2): Error: NUL byte in line"],
     ["game.txt:2:3: error: a NUL byte, which no text can hold",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 2, "column": 3, "code": "nul-byte", "text": 1}]),
    ("no end mark", lines("[0001:010:010:002]", "a[End]", "[0002:010:010:002]", "b"),
     reference([(1, 10, 10, 2), (2, 10, 10, 2)]), 1,
     [" GAME.TXT(3): Error: in text 0002, no [End] before the end of the source"],
     ["game.txt:3:1: error: text 0002 has no [End] before the end of the source",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 3, "column": 1, "code": "no-end-mark", "text": 2}]),
    ("header in a text, laid", lines("[0001:020:020:002]", "[0002:001:001:001]", "[End]"),
     reference([(1, 20, 20, 2)]), 0,
     [" GAME.TXT(2): Warning: in text 0001, a header line inside the text: is its [End] missing?"],
     ["game.txt:2:1: warning: a header line inside text 0001: is its [End] missing?",
      "game.txt: 1 warning; GAME.CXT written"],
     [{"line": 2, "column": 1, "severity": "warning", "code": "header-in-text", "text": 1}]),
    ("image full", BIG_SOURCE, BIG_REFERENCE, 1,
     [" GAME.TXT(389): Error: Textfile too long (65000 byte)"],
     ["game.txt:389:78: error: the texts need more than the 65000 bytes a compiled file holds",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 389, "column": 78, "code": "image-full", "text": 65}]),
    ("number out of range", lines("[2000:001:001:001]", "x[End]"), reference([]), 1,
     [" GAME.TXT(1): FATAL Error: text number 2000 out of range (0 to 1999)"],
     ["game.txt:1:2: error: text number 2000 out of range (0 to 1999)",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 1, "column": 2, "code": "number-out-of-range", "text": 2000}]),
    ("header differs: characters", lines("[0012:080:040:004]", "x[End]"), reference([(12, 60, 40, 4)]), 1,
     [" GAME.TXT(1): FATAL Error: wrong text-header (should be: [0012:060:040:004])"],
     ["game.txt:1:7: error: text 0012 declares 80 characters, game.ref requires 60",
      "game.ref: note: record 12 requires [0012:060:040:004]",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 1, "column": 7, "code": "header-differs", "text": 12, "found": 80, "allowed": 60,
       "notes": [{"file": "game.ref", "line": None, "column": None, "byteColumn": None, "record": 12,
                  "severity": "note", "message": "record 12 requires [0012:060:040:004]"}]}]),
    ("header differs: line length", lines("[0012:060:041:004]", "x[End]"), reference([(12, 60, 40, 4)]), 1,
     [" GAME.TXT(1): FATAL Error: wrong text-header (should be: [0012:060:040:004])"],
     ["game.txt:1:11: error: text 0012 declares lines of 41 characters, game.ref requires 40",
      "game.ref: note: record 12 requires [0012:060:040:004]",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 1, "column": 11, "found": 41, "allowed": 40}]),
    ("header differs: lines", lines("[0012:060:040:005]", "x[End]"), reference([(12, 60, 40, 4)]), 1,
     [" GAME.TXT(1): FATAL Error: wrong text-header (should be: [0012:060:040:004])"],
     ["game.txt:1:15: error: text 0012 declares 5 lines, game.ref requires 4",
      "game.ref: note: record 12 requires [0012:060:040:004]",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 1, "column": 15, "found": 5, "allowed": 4}]),
    ("a text the reference file does not require", lines("[0001:010:005:002]", "x[End]", "[0005:010:005:002]",
                                                          "y[End]"), reference([(1, 10, 5, 2)]), 1,
     [" GAME.TXT(3): FATAL Error: wrong text-header (should be: [0000:000:000:000])"],
     ["game.txt:3:2: error: game.ref requires no text 0005",
      "game.ref: note: record 5 requires [0000:000:000:000]",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"line": 3, "column": 2, "code": "header-differs", "text": 5}]),
    ("missing text", lines("[0001:010:005:002]", "x[End]"), reference([(1, 10, 5, 2), (3, 3, 3, 2)]), 1,
     [" FATAL Error: missing text 3  ([0003:003:003:002])"],
     ["game.txt: error: text 0003 is missing: game.ref requires it",
      "game.ref: note: record 3 requires [0003:003:003:002]",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"file": "game.txt", "line": None, "column": None, "code": "missing-text", "text": 3,
       "notes": [{"file": "game.ref", "line": None, "column": None, "byteColumn": None, "record": 3,
                  "severity": "note", "message": "record 3 requires [0003:003:003:002]"}]}]),
    ("no reference file", lines("[0001:010:005:002]", "x[End]"), None, 1,
     [" FATAL Error: unable to open GAME.REF"],
     ["kvat: error: cannot open GAME.REF: No such file or directory",
      "kvat: note: kvatref game.txt makes one from the source",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"file": "GAME.REF", "line": None, "code": "cannot-open",
       "message": "cannot open GAME.REF: No such file or directory",
       "notes": [{"file": "GAME.REF", "line": None, "column": None, "byteColumn": None, "severity": "note",
                  "message": "kvatref game.txt makes one from the source"}]}]),
    ("a short reference file", lines("[0001:010:005:002]", "x[End]"), b"\x02\x00\x00", 1,
     [" FATAL Error: can't read file GAME.REF"],
     ["game.ref: error: cannot read the file, or it ends short",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"file": "game.ref", "line": None, "code": "cannot-read"}]),
    ("too many records", lines("x"), struct.pack("<H", 3000), 1,
     [" FATAL Error: too many records in GAME.REF (3000, at most 2000)"],
     ["game.ref: error: the file promises 3000 records, at most 2000",
      "game.txt: 1 error; GAME.CXT not written"],
     [{"file": "game.ref", "code": "too-many-records", "found": 3000, "allowed": 2000}]),
    ("a clean source", lines("[0001:010:005:002]", "x[End]"), reference([(1, 10, 5, 2)]), 0,
     [],
     ["game.txt: no errors; GAME.CXT written"],
     []),
]


# A compiled file whose text 2 is longer than its record allows.
BROKEN_LIMITS = {"game.cxt": struct.pack("<H", 13) + b"\x00ab\x00cdefghij\x00",
                 "game.ref": reference([(1, 5, 5, 2), (2, 5, 5, 2)])}

# program, arguments, files, status, the gnu lines or (for --diagnostics=json)
# the json objects.
TOOL_CASES = [
    ("kvatref", ["--diagnostics=gnu", "game.txt"], {"game.txt": lines("[0001:005:005:002]", "toolong", "[End]")}, 1,
     ["game.txt:2:6: error: line 1 of text 0001 has 7 characters, at most 5",
      "game.txt:1:1: note: text 0001 declares its limits here: [0001:005:005:002]",
      # The last line is the summary, as kvat's.
      "game.txt: 1 error; GAME.REF not written"]),
    ("kvatref", ["--diagnostics=json", "--display-name=/src/game.txt", "game.txt"],
     {"game.txt": lines("[0001:020:020:002]", "[0002:001:001:001]", "[End]")}, 0,
     [{"file": "/src/game.txt", "line": 2, "column": 1, "severity": "warning", "code": "header-in-text", "text": 1},
      # What the tool says of its work is an object of its own.
      {"file": None, "severity": "note", "code": "message", "program": "kvatref",
       "message": "GAME.REF written: 2 records for the texts of GAME.TXT"}]),
    ("kvatref", ["--diagnostics=json", "--list", "game.ref"], {}, 1,
     [{"file": "game.ref", "line": None, "code": "cannot-open", "notes": []}]),
    ("unkvat", ["--diagnostics=gnu", "game.cxt"], {"game.cxt": b"\x02\x00x\x00", "game.ref": b"\x05\x00"}, 1,
     ["game.ref: error: cannot read the file, or it ends short",
      "game.cxt: 1 error; its source not written"]),
    # A compiled file has no lines: the byte says where, a record of the
    # reference file what it requires.
    ("unkvat", ["--diagnostics=gnu", "game.cxt"],
     BROKEN_LIMITS, 1,
     ["game.cxt: error: text 0002 breaks the limits game.ref requires of it at byte 6",
      "game.ref: note: record 2 requires [0002:005:005:002]",
      "game.cxt: 1 error; its source not written"]),
    ("unkvat", ["--diagnostics=json", "game.cxt"],
     BROKEN_LIMITS, 1,
     [{"file": "game.cxt", "line": None, "column": None, "byteColumn": None, "code": "compiled-file", "text": 2,
       "offset": 6, "message": "text 0002 breaks the limits game.ref requires of it at byte 6",
       "notes": [{"file": "game.ref", "line": None, "column": None, "byteColumn": None, "record": 2,
                  "severity": "note", "message": "record 2 requires [0002:005:005:002]"}]}]),
    ("unkvat", ["--diagnostics=json", "game.cxt"], {"game.cxt": b"\x02\x00x\x01"}, 1,
     [{"file": "game.cxt", "line": None, "code": "compiled-file", "text": None, "offset": 3,
       "message": "the last text has no final NUL at byte 3", "notes": []}]),
    ("unkvat", ["--diagnostics=json", "game.cxt"], {"game.cxt": b"\x05\x00x\x00"}, 1,
     [{"file": "game.cxt", "code": "compiled-file", "offset": 0,
       "message": "the length word 5 disagrees with the 2 bytes after it at byte 0"}]),
    ("kvat2po", ["--diagnostics=gnu", "-o", "game.po", "game.txt"],
     {"game.txt": lines("[0001:020:020:002]", "[0002:001:001:001]", "[End]"), "game.ref": reference([(1, 20, 20, 2)])},
     0,
     ["game.txt:2:1: warning: a header line inside text 0001: is its [End] missing?",
      "game.txt: 1 warning; game.po written"]),
    # po2kvat's messages about the PO file name their kind, as editors read
    # them.
    ("po2kvat", ["--diagnostics=gnu", "--template", "game.txt", "de.po"],
     {"game.txt": lines("[0001:040:020:002]", "Hello", "[End]"), "game.ref": reference([(1, 40, 20, 2)]),
      "de.po": lines('msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"', "",
                     'msgctxt "0001"', 'msgid "Hello\\n"', 'msgstr "Hallo, this line is far too long\\n"', "",
                     'msgctxt "0007"', 'msgid "Gone"', 'msgstr "Weg"')},
     1,
     ['de.po:11: warning: msgctxt "0007" names no text of game.txt; the entry is left out',
      "de.po:7: error: line 1 of text 0001 has 32 characters, at most 20"]),
    # The sources named as typed, the kind first.
    ("kvat2po", ["--diagnostics=gnu", "--translation", "de.txt", "-o", "de.po", "game.txt"],
     {"game.txt": lines("[0001:040:020:002]", "Hello", "[End]"), "game.ref": reference([(1, 40, 20, 2)]),
      "de.txt": lines("[0001:040:020:002]", "Hallo", "[End]", "[0005:040:020:002]", "X", "[End]")},
     0,
     ["de.txt: warning: text 0005: game.txt has no text of this number to translate; it is left out",
      "game.txt: 1 warning; de.po written"]),
    ("kvat2po", ["--diagnostics=json", "game.txt"],
     {"game.txt": lines("[0001:005:005:002]", "toolong", "[End]"), "game.ref": reference([(1, 5, 5, 2)])}, 1,
     [{"file": "game.txt", "line": 2, "column": 6, "code": "line-too-long", "found": 7, "allowed": 5}]),
]


def run(kvat, folder, arguments):
    done = subprocess.run([kvat] + arguments, cwd=folder, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def files(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in sorted(os.listdir(folder))}


def console_errors(stdout):
    """The lines of the console form between "compiling:" and the end or the
    success report."""
    text = stdout.decode("latin-1").replace("\r\n", "\n")
    lines_ = text.split("\n")
    start = next(i for i, l in enumerate(lines_) if l.startswith("compiling: ")) + 1
    return [l for l in lines_[start:] if l.startswith(" ") and not l.startswith("    ")]


def main():
    kvat = os.path.abspath(sys.argv[1])
    failures = []

    def check(what, got, wanted):
        if got != wanted:
            failures.append(f"{what}:\n  got    {got!r}\n  wanted {wanted!r}")

    for name, source, ref, status, console_lines, gnu_lines, json_objects in CASES:
        outcomes = {}
        for form in ("console", "gnu", "json"):
            with tempfile.TemporaryDirectory() as folder:
                open(os.path.join(folder, "game.txt"), "wb").write(source)
                if ref is not None:
                    open(os.path.join(folder, "game.ref"), "wb").write(ref)
                arguments = ["game.txt"] if form == "console" else [f"--diagnostics={form}", "game.txt"]
                code, out, err = run(kvat, folder, arguments)
                outcomes[form] = (code, files(folder))
                check(f"{name}, {form}: status", code, status)
                if form == "console":
                    check(f"{name}: console lines", console_errors(out), console_lines)
                    check(f"{name}: console standard error", err, b"")
                    continue
                check(f"{name}, {form}: nothing on the standard output", out, b"")
                check(f"{name}, {form}: lines end in LF", b"\r" in err, False)
                if form == "gnu":
                    check(f"{name}: gnu lines", err.decode("utf-8").split("\n"), gnu_lines + [""])
                    continue
                objects = [json.loads(line) for line in err.decode("utf-8").splitlines()]
                check(f"{name}: json objects", len(objects), len(json_objects))
                for got, wanted in zip(objects, json_objects):
                    for field in ("file", "line", "column", "byteColumn", "severity", "code", "message", "text",
                                  "notes"):
                        check(f"{name}: json has {field}", field in got, True)
                    for field, value in wanted.items():
                        check(f"{name}: json {field}", got.get(field), value)
                    check(f"{name}: json message as gnu says it",
                          any(line.endswith(got["message"]) for line in gnu_lines), True)
        check(f"{name}: the same status and files in every form", outcomes["gnu"], outcomes["console"])
        check(f"{name}: the same status and files in json", outcomes["json"], outcomes["console"])

    # The name as typed, or as --display-name says; never upper-cased.
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "en"))
        open(os.path.join(folder, "en", "game.txt"), "wb").write(lines("[abc]"))
        open(os.path.join(folder, "en", "game.ref"), "wb").write(reference([]))
        _, _, err = run(kvat, folder, ["--diagnostics=gnu", "en/game.txt"])
        check("typed name", err.decode().split("\n")[0].split(":")[0], "en/game.txt")
        _, _, err = run(kvat, folder, ["--diagnostics", "gnu", "--display-name=/work/texts/game.txt", "--",
                                       "en/game.txt"])
        check("display name", err.decode().split("\n")[0].split(":1:1:")[0], "/work/texts/game.txt")
        check("display name in the summary", err.decode().split("\n")[1].split(": ")[0], "/work/texts/game.txt")
        # Bytes of a name that are not UTF-8 are U+FFFD in json.
        _, _, err = run(kvat, folder, ["--diagnostics=json", "--display-name=caf\xe9.txt".encode("latin-1"),
                                       "en/game.txt"])
        check("a name that is not UTF-8", json.loads(err.decode("utf-8"))["file"], "caf\ufffd.txt")

    # Any other command line gets the usage, as it always did.
    for arguments in (["--diagnostics=xml", "game.txt"], ["--display-name", "game.txt"], ["--colour=yes", "game.txt"],
                      ["--diagnostics=gnu", "a.txt", "b.txt"]):
        with tempfile.TemporaryDirectory() as folder:
            code, out, _ = run(kvat, folder, arguments)
            check(f"usage for {arguments}", (code, b"usage: kvat FILENAME.TXT" in out), (1, True))

    programs = dict(zip(["kvatref", "unkvat", "kvat2po", "po2kvat"], [os.path.abspath(p) for p in sys.argv[2:]]))
    for program, arguments, given, status, told in TOOL_CASES:
        if program not in programs:
            continue
        what = f"{program} {' '.join(arguments)}"
        with tempfile.TemporaryDirectory() as folder:
            for name, content in given.items():
                open(os.path.join(folder, name), "wb").write(content)
            code, out, err = run(programs[program], folder, arguments)
            check(f"{what}: status", code, status)
            check(f"{what}: lines end in LF", b"\r" in err, False)
            if "--diagnostics=gnu" in arguments:
                check(f"{what}: gnu lines", err.decode("utf-8").split("\n"), told + [""])
                continue
            objects = [json.loads(line) for line in err.decode("utf-8").splitlines()]
            check(f"{what}: json objects", len(objects), len(told))
            for got, wanted in zip(objects, told):
                for field, value in wanted.items():
                    check(f"{what}: json {field}", got.get(field), value)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
