#!/usr/bin/env python3
"""Writes tests/engine/asn1/ber_vectors.txt: BER encodings made by pyasn1 (Debian
python3-pyasn1) of known structures, each with the header lines an item dump lists for
it. The expected lines come from the structure, never from the engine's reader."""

import os
import sys

from pyasn1.codec.ber import encoder
from pyasn1.type import tag, univ

CLASSES = [tag.tagClassUniversal, tag.tagClassApplication, tag.tagClassContext,
           tag.tagClassPrivate]
CLASS_TEXT = ["uni", "app_w", "c_spec", "p_use"]


def prim(cls, num, payload):
    return ("prim", cls, num, bytes(payload))


def cons(cls, num, children, indefinite=False):
    return ("cons", cls, num, children, indefinite)


def encode(node):
    kind, cls, num = node[0], node[1], node[2]
    if kind == "prim":
        value = univ.OctetString(node[3]).subtype(
            implicitTag=tag.Tag(CLASSES[cls], tag.tagFormatSimple, num))
        return encoder.encode(value)
    value = univ.SequenceOf(componentType=univ.Any()).subtype(
        implicitTag=tag.Tag(CLASSES[cls], tag.tagFormatConstructed, num))
    for i, child in enumerate(node[3]):
        value.setComponentByPosition(i, univ.Any(encode(child)))
    return encoder.encode(value, defMode=not node[4])


def header(depth, num, form, cls, length):
    return "%s|tag code=%d, %s, %s, length=%d" % (
        " " * (5 + 2 * depth), num, "constr" if form else "prim", CLASS_TEXT[cls], length)


def expected(node, depth=0):
    kind, cls, num = node[0], node[1], node[2]
    if kind == "prim":
        lines = [header(depth, num, 0, cls, len(node[3]))]
        # Contents in hex: a line is handed over once prefix + 3 per octet + 6 reaches 70.
        prefix = " " * (5 + 2 * depth) + "Component contents:"
        line, on = prefix, 0
        for b in node[3]:
            flush = len(prefix) + 3 * on + 6 >= 70
            line += "%02X " % b
            on += 1
            if flush:
                lines.append(line)
                line, on = " " * len(prefix), 0
        if on:
            lines.append(line)
        return lines
    children, indefinite = node[3], node[4]
    length = 0 if indefinite else sum(len(encode(c)) for c in children)
    lines = [header(depth, num, 1, cls, length)]
    for child in children:
        lines += expected(child, depth + 1)
    if indefinite:
        lines.append(header(depth + 1, 0, 0, 0, 0))
    return lines


VECTORS = [
    ("sequence of two primitives", cons(0, 16, [prim(0, 2, b"\x05"), prim(0, 4, b"abc")])),
    ("nested and tagged", cons(0, 16, [prim(2, 0, b"\x07"),
                                       cons(2, 1, [cons(0, 16, [prim(0, 2, b"\x01\x00")])]),
                                       prim(1, 3, b"")])),
    ("high tag 100", prim(1, 100, b"\x2a")),
    ("high tag 20000", cons(3, 20000, [prim(2, 31, b"\x01")])),
    ("length 0", prim(0, 4, b"")),
    ("length 127", prim(0, 4, bytes(range(127)))),
    ("length 128", prim(0, 4, bytes(range(128)))),
    ("length 300", cons(2, 5, [prim(0, 4, bytes(i & 0xFF for i in range(296)))])),
    ("indefinite", cons(0, 16, [prim(0, 2, b"\x01"), cons(0, 16, [prim(0, 2, b"\x02")])], True)),
    ("indefinite inside definite", cons(1, 2, [cons(2, 0, [prim(2, 1, b"\x09")], True),
                                               prim(2, 2, b"\x0a")])),
]


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "engine",
                       "asn1", "ber_vectors.txt")
    with open(out, "w") as f:
        f.write("# Made by tools/gen_ber_vectors.py with pyasn1 %s; do not edit.\n" %
                __import__("pyasn1").__version__)
        for name, node in VECTORS:
            data = encode(node)
            f.write("# %s\n" % name)
            f.write("bytes: %s\n" % " ".join("%02X" % b for b in data))
            for line in expected(node):
                f.write(line + "\n")
            f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
