#!/usr/bin/env python3
"""Writes the benchmark workloads of kvat into one folder.

FULL.TXT    2000 texts (numbers 0..1999) that fill most of the 65000-byte image
HUGE.TXT    the same texts among about 2 million comment lines (about 140 MB);
            it compiles to the same image as FULL.TXT
ERRORS.TXT  2000 texts each with errors: several thousand messages
FULL.PO     the texts of FULL.TXT as a message catalog, for msgfmt
FULL_DE.TXT the texts of FULL.TXT translated: the same lines with umlauts
            (code page 437) in place of a, o and u; the translation that
            kvat2po --translation makes a catalog of, for po2kvat and msgfmt;
            its bytes are those of code page 850 too
FULL_DE_UTF8.TXT  FULL_DE.TXT written in UTF-8, for kvat --source-charset UTF-8
HUGE_DE_UTF8.TXT  HUGE.TXT with the same translation, in UTF-8; it compiles to
            the same image as FULL_DE.TXT

Each source has its reference file beside it (NAME.REF: a 16-bit
little-endian record count, then 8-byte records of four little-endian 16-bit
integers). Sources use CR LF line ends. The output is the same on every run.

usage: generate_workloads.py FOLDER
"""

import os
import random
import struct
import sys

TEXT_COUNT = 2000
IMAGE_SIZE = 65000
HUGE_COMMENT_LINES = 2_000_000
CRLF = b"\r\n"

WORDS = (
    "the quick brown fox jumps over lazy dog and then runs back home "
    "while river stone light paper window garden silver morning number "
    "open close save load print exit help menu file disk error ready"
).split()


def reference_file(records):
    """The bytes of a reference file whose record k is records[k]."""
    out = bytearray(struct.pack("<H", len(records)))
    for record in records:
        out += struct.pack("<4h", *record)
    return bytes(out)


def header_line(number, max_chars, max_line_length, max_lines):
    return b"[%04d:%03d:%03d:%03d]" % (number, max_chars, max_line_length, max_lines)


def phrase(rng, length):
    """Printable words cut to exactly `length` characters, no blank at the end."""
    words = []
    size = 0
    while size < length:
        word = rng.choice(WORDS)
        words.append(word)
        size += len(word) + 1
    text = " ".join(words)[:length]
    return (text[:-1] + "x" if text.endswith(" ") else text).encode("ascii")


def make_texts(rng):
    """2000 texts as (body lines, limits, image bytes). The image bytes of all
    texts together come to about 62000 of the 65000 bytes."""
    texts = []
    for number in range(TEXT_COUNT):
        line_count = 1 + number % 3
        image_bytes = rng.randint(26, 36)  # 31 on average
        end_on_own_line = number % 4 == 0
        separators = line_count if end_on_own_line else line_count - 1
        chars = image_bytes - 1 - separators
        lengths = [chars // line_count] * line_count
        lengths[0] += chars - sum(lengths)
        lines = [phrase(rng, n) for n in lengths]
        if end_on_own_line:
            body = lines + [b"[End]"]
        else:
            body = lines[:-1] + [lines[-1] + b"[End]"]
        # Limits with some room, as a writer's reference file would have.
        max_chars = chars + rng.randint(0, 10)
        max_line_length = max(lengths) + rng.randint(0, 8)
        max_lines = len(body) + rng.randint(0, 2)
        texts.append((body, (max_chars, max_line_length, max_lines), lines))
    return texts


def records_for(texts):
    # Record 0 holds number 0, so text 0 may stand in the source but is not
    # required; every other text is.
    return [(number,) + limits for number, (_, limits, _) in enumerate(texts)]


def text_block(number, text):
    body, limits, _ = text
    return CRLF.join([header_line(number, *limits)] + body) + CRLF


def write_full(folder, texts):
    parts = [b"; Benchmark source: 2000 texts", b""]
    out = CRLF.join(parts) + CRLF
    out += b"".join(text_block(n, t) + CRLF for n, t in enumerate(texts))
    write(folder, "FULL.TXT", out)
    write(folder, "FULL.REF", reference_file(records_for(texts)))


def comment_lines(rng, count):
    """`count` comment lines of about 70 bytes: none begins with '['."""
    leads = [b"; ", b"* ", b"  ", b"\t", b"rem ", b"-- "]
    pool = []
    for k in range(509):
        lead = leads[k % len(leads)]
        pool.append(lead + phrase(rng, rng.randint(50, 82)) + CRLF)
    pool[100] = CRLF  # blank lines too
    pool[300] = b"   [0001:010:005:002] a header that begins with a blank" + CRLF
    return [pool[(k * 7) % len(pool)] for k in range(count)]


def write_huge(folder, texts, rng):
    per_gap = HUGE_COMMENT_LINES // TEXT_COUNT
    lines = comment_lines(rng, per_gap * 4)
    path = os.path.join(folder, "HUGE.TXT")
    with open(path, "wb") as out:
        for number, text in enumerate(texts):
            start = (number * per_gap) % (len(lines) - per_gap)
            out.write(b"".join(lines[start:start + per_gap]))
            out.write(text_block(number, text))
    write(folder, "HUGE.REF", reference_file(records_for(texts)))


def write_errors(folder, texts, rng):
    """Each text breaks one of its limits; the lines after the error are read
    outside a text, and the closing [End] standing alone then reports an
    illegal text number. Every fourth text is led by a syntax error."""
    out = []
    records = []
    for number, (body, limits, lines) in enumerate(texts):
        max_chars, max_line_length, max_lines = limits
        kind = number % 3
        if kind == 0:  # a line longer than the text's lines may be
            lines = [phrase(rng, max_line_length + 5)] + lines
        elif kind == 1:  # more characters than the budget
            max_chars = 4
            max_lines = len(lines) + 1
            max_line_length = max(len(line) for line in lines)
        else:  # more lines than the text may have
            lines = lines + [b"one line", b"too many"]
            max_lines = 2
            max_chars = sum(len(line) for line in lines) + 5
            max_line_length = max(len(line) for line in lines)
        if number % 4 == 3:
            out.append(b"[syntax error line %04d]" % number)
        out.append(header_line(number, max_chars, max_line_length, max_lines))
        out.extend(lines)
        out.append(b"[End]")
        out.append(b"")
        records.append((number, max_chars, max_line_length, max_lines))
    write(folder, "ERRORS.TXT", CRLF.join(out) + CRLF)
    write(folder, "ERRORS.REF", reference_file(records))


def po_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


# The translation's letters in code page 437: a, o and u become ä, ö and ü,
# so that a line keeps its length and the catalog holds characters beyond
# ASCII to convert. Code page 850 has them at the same bytes.
UMLAUTS = bytes.maketrans(b"aou", b"\x84\x94\x81")


def in_utf8(line):
    """A translated line of code page 850 in UTF-8."""
    return line.decode("cp850").encode("utf-8")


def write_translation(folder):
    """FULL.TXT with every text line translated, beside a copy of its
    reference file; headers and comments stay as they are."""
    with open(os.path.join(folder, "FULL.TXT"), "rb") as source:
        lines = source.read().split(CRLF)
    translated = [line if line.startswith((b"[", b";")) else line.translate(UMLAUTS) for line in lines]
    write(folder, "FULL_DE.TXT", CRLF.join(translated))
    write(folder, "FULL_DE_UTF8.TXT", CRLF.join(in_utf8(line) for line in translated))
    with open(os.path.join(folder, "FULL.REF"), "rb") as reference:
        records = reference.read()
    write(folder, "FULL_DE.REF", records)
    write(folder, "FULL_DE_UTF8.REF", records)


def write_huge_translation(folder):
    """HUGE.TXT with the text lines of FULL_DE.TXT, in UTF-8: every line that
    is no header and no end mark alone is translated (comments too, which
    kvat reads as bytes)."""
    with open(os.path.join(folder, "HUGE.TXT"), "rb") as source, \
            open(os.path.join(folder, "HUGE_DE_UTF8.TXT"), "wb") as out:
        for line in source:
            out.write(line if line.startswith(b"[") else in_utf8(line.translate(UMLAUTS)))
    with open(os.path.join(folder, "HUGE.REF"), "rb") as reference:
        write(folder, "HUGE_DE_UTF8.REF", reference.read())


def write_catalog(folder, texts):
    """The texts of FULL.TXT as a catalog: one message for each text, its
    lines joined by line feeds."""
    out = ['msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=ASCII\\n"', ""]
    for number, (_, _, lines) in enumerate(texts):
        out.append("msgid " + po_string("T%04d" % number))
        out.append("msgstr " + po_string("\n".join(l.decode("ascii") for l in lines)))
        out.append("")
    write(folder, "FULL.PO", "\n".join(out).encode("ascii"))


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(1103)
    texts = make_texts(rng)
    image = sum(len(b"\n".join(lines)) + 1 + (1 if len(body) > len(lines) else 0)
                for body, _, lines in texts)
    assert image <= IMAGE_SIZE, image
    write_full(folder, texts)
    write_huge(folder, texts, rng)
    write_errors(folder, texts, rng)
    write_catalog(folder, texts)
    write_translation(folder)
    write_huge_translation(folder)


if __name__ == "__main__":
    main()
