#!/usr/bin/python3
# Prepares the user stores for a first run of the monitor; ./run.sh calls it.
#   prepare_stores.py recent ZRMON SAMPLE    the sample as the newest recent file
#   prepare_stores.py colours ZRMON MAPFILE  MAPFILE's "RGB_MAP" group, when ZRMON has none
#   prepare_stores.py lastdir ZR DIR         "MonLastDir", when it is empty
# Each says in one line what it changed; a store it has nothing to add to stays as it is.
import os
import re
import sys

RGB_GROUP = "RGB_MAP"


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().split("\n")
    except FileNotFoundError:
        return []


def write(path, lines):
    tmp = path + ".tmp"
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write("\n".join(lines).strip("\n") + "\n")
    os.replace(tmp, path)


def section_of(line):
    s = line.strip()
    return s[1:-1] if s.startswith("[") and s.endswith("]") else None


def in_group(section, group):
    return section == group or (group == "General" and section is None)


def find(lines, group, key):
    section = None
    for i, line in enumerate(lines):
        name = section_of(line)
        if name is not None:
            section = name
        elif in_group(section, group) and re.match(r"^%s\s*=" % re.escape(key), line.strip()):
            return i
    return -1


def value(lines, group, key):
    i = find(lines, group, key)
    if i < 0:
        return ""
    v = lines[i].split("=", 1)[1].strip()
    return v[1:-1] if len(v) >= 2 and v[0] == v[-1] == '"' else v


def set_value(lines, group, key, v):
    entry = "%s=%s" % (key, v)
    i = find(lines, group, key)
    if i >= 0:
        lines[i] = entry
        return lines
    for j, line in enumerate(lines):
        if line.strip() == "[%s]" % group:
            lines.insert(j + 1, entry)
            return lines
    return lines + ["", "[%s]" % group, entry]


def group_lines(lines, group):
    """The lines of a group from its header to the next one; empty when it is absent."""
    out = []
    inside = False
    for line in lines:
        name = section_of(line)
        if name is not None:
            if inside:
                break
            inside = name == group
        if inside:
            out.append(line)
    return out


def recent(zrmon, sample):
    # The recent list is oldest first; the sample goes last, as the newest entry.
    lines = read(zrmon)
    names = [e for e in value(lines, "main", "recent_files").split("|") if e]
    if sample in names:
        return
    names = (names + [sample])[-5:]
    write(zrmon, set_value(lines, "main", "recent_files", "|".join(names)))
    print("run.sh: added %s to the recent files in %s" % (sample, zrmon))


def colours(zrmon, mapfile):
    lines = read(zrmon)
    if group_lines(lines, RGB_GROUP):
        return
    group = group_lines(read(mapfile), RGB_GROUP)
    if not group:
        print("run.sh: no [%s] group in %s; the row colours were not added" % (RGB_GROUP, mapfile),
              file=sys.stderr)
        return
    while lines and not lines[-1].strip():
        lines.pop()
    write(zrmon, lines + [""] + group if lines else group)
    print("run.sh: added the row colours of %s to %s" % (mapfile, zrmon))


def lastdir(zr, directory):
    lines = read(zr)
    if value(lines, "General", "MonLastDir"):
        return
    write(zr, set_value(lines, "General", "MonLastDir", directory))
    print("run.sh: set MonLastDir to %s in %s" % (directory, zr))


COMMANDS = {"recent": recent, "colours": colours, "lastdir": lastdir}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in COMMANDS:
        print("usage: prepare_stores.py {recent|colours|lastdir} STORE ARGUMENT", file=sys.stderr)
        sys.exit(2)
    COMMANDS[sys.argv[1]](sys.argv[2], sys.argv[3])
