#!/usr/bin/env python3
"""Prints a Config store file as JSON {section: {key: value}}, read apart from the
C++ reader: quoted values, the \\n \\t \\" \\\\ escapes, a leading "@@", and
%-escaped key and section names decoded; [General] is the default group ("")."""

import configparser
import json
import sys
import urllib.parse


def decode_name(name):
    return urllib.parse.unquote(name, encoding="utf-8", errors="strict")


def decode_value(raw):
    text = raw.strip()
    out = []
    quoted = False
    i = 0
    while i < len(text):
        c = text[i]
        if c == '"':
            quoted = not quoted
        elif c == "\\" and i + 1 < len(text):
            i += 1
            out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(text[i], "\\" + text[i]))
        elif c == ";" and not quoted:
            break
        else:
            out.append(c)
        i += 1
    value = "".join(out)
    if value.startswith("@@"):
        value = value[1:]
    return value


def main():
    parser = configparser.RawConfigParser(delimiters=("=",), interpolation=None, strict=True,
                                          comment_prefixes=(";",), inline_comment_prefixes=None,
                                          empty_lines_in_values=False)
    parser.optionxform = str
    with open(sys.argv[1], encoding="utf-8") as f:
        parser.read_file(f)
    result = {}
    for section in parser.sections():
        name = "" if section == "General" else decode_name(section)
        result[name] = {decode_name(k): decode_value(v) for k, v in parser.items(section, raw=True)}
    json.dump(result, sys.stdout, ensure_ascii=False, sort_keys=True)
    print()


if __name__ == "__main__":
    main()
