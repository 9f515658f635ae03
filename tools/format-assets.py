#!/usr/bin/env python3
"""Lays out the JSON data files (assets/**/*.json) one way, so that they read well and diff small.

    tools/format-assets.py            rewrites the files under assets/ that are laid out otherwise
    tools/format-assets.py --check    lists them and fails instead (scripts/check-format runs this)
    tools/format-assets.py FILE|DIR   the same for other files

Only the layout changes: keys keep their order and every number keeps the text it was written with,
so the game reads the same values from the file before and after. Running it again changes nothing.

- Two spaces of indent.
- A list of numbers (a vector, a colour) or of such lists (a point list) stays on one line when that
  fits in 120 columns, else its entries fill lines of up to 120 columns.
- An object or a list with no object inside (a component's plain settings) is on one line when that
  fits in 120 columns; otherwise, and for everything else, an entry a line.
- A level description (an object with "ItemDataList") keeps the layout of the level editor
  (src/levels/LevelWriter.cpp): the level's fields one a line, each item on one line.
"""

import json
import os
import sys

WIDTH = 120
INDENT = 2


class Number(str):
    """A number as the file wrote it (1.0 stays 1.0, 1e-3 stays 1e-3)."""


class Object(list):
    """An object's (key, value) pairs in file order."""


def parse(text):
    return json.loads(text, object_pairs_hook=Object, parse_int=Number, parse_float=Number,
                      parse_constant=Number)


def is_numbers(v):
    return isinstance(v, list) and not isinstance(v, Object) and all(isinstance(e, Number) for e in v)


def is_packed(v):
    """A list laid out by filling lines: numbers, or lists of numbers."""
    return is_numbers(v) or (isinstance(v, list) and not isinstance(v, Object) and all(is_numbers(e) for e in v))


def inline(v):
    if isinstance(v, Number):
        return str(v)
    if isinstance(v, Object):
        return "{" + ", ".join(json.dumps(k, ensure_ascii=False) + ": " + inline(e) for k, e in v) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(inline(e) for e in v) + "]"
    return json.dumps(v, ensure_ascii=False)


def block(entries, open_, close, indent):
    """entries: the lines of a container's entries, each already laid out at indent + INDENT."""
    if not entries:
        return open_ + close
    pad = " " * (indent + INDENT)
    return open_ + "\n" + ",\n".join(pad + e for e in entries) + "\n" + " " * indent + close


def packed(v, indent, lead):
    """A list of numbers or points: one line when it fits after lead columns, else lines filled."""
    one = inline(v)
    if not v or indent + lead + len(one) <= WIDTH:
        return one
    rows, row = [], ""
    for e in (inline(e) for e in v):
        if row and indent + INDENT + len(row) + 2 + len(e) + 1 > WIDTH:
            rows.append(row)
            row = ""
        row = row + ", " + e if row else e
    rows.append(row)
    return block(rows, "[", "]", indent)


def is_flat(v):
    """No object inside, and no list other than numbers or points."""
    if isinstance(v, Object):
        return all(not isinstance(e, list) or is_packed(e) for _, e in v)
    if isinstance(v, list):
        return is_packed(v) or all(not isinstance(e, list) for e in v)
    return True


def layout(v, indent, lead=0):
    """v laid out at indent; lead: the columns taken before it on its first line (a key)."""
    if isinstance(v, list) and not is_packed(v) and is_flat(v):
        one = inline(v)
        if indent + lead + len(one) <= WIDTH:
            return one
    if isinstance(v, Object):
        entries = []
        for k, e in v:
            key = json.dumps(k, ensure_ascii=False) + ": "
            entries.append(key + layout(e, indent + INDENT, len(key)))
        return block(entries, "{", "}", indent)
    if isinstance(v, list):
        if is_packed(v):
            return packed(v, indent, lead)
        return block([layout(e, indent + INDENT) for e in v], "[", "]", indent)
    return inline(v)


def level_layout(v, depth=0):
    """The level editor's layout: containers at depth 0 and 1 one entry a line, deeper ones inline."""
    if depth > 1 or not isinstance(v, list):
        return inline(v)
    indent = depth * INDENT
    if isinstance(v, Object):
        entries = [json.dumps(k, ensure_ascii=False) + ": " + level_layout(e, depth + 1) for k, e in v]
        return block(entries, "{", "}", indent)
    return block([level_layout(e, depth + 1) for e in v], "[", "]", indent)


def format_text(text):
    data = parse(text)
    if isinstance(data, Object) and any(k == "ItemDataList" for k, _ in data):
        return level_layout(data) + "\n"
    return layout(data, 0) + "\n"


def files(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, dirs, names in os.walk(p):
                dirs.sort()
                for n in sorted(names):
                    if n.endswith(".json"):
                        yield os.path.join(root, n)
        else:
            yield p


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"]
    if any(p.startswith("-") for p in paths):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if not paths:
        paths = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")]
    bad, total = [], 0
    for f in files(paths):
        total += 1
        with open(f, encoding="utf-8") as fh:
            text = fh.read()
        try:
            want = format_text(text)
        except ValueError as e:
            print(f"{f}: not JSON ({e})", file=sys.stderr)
            return 1
        if want == text:
            continue
        bad.append(f)
        if not check:
            with open(f, "w", encoding="utf-8") as fh:
                fh.write(want)
    if check and bad:
        print(f"format-assets: {len(bad)} data file(s) laid out otherwise (tools/format-assets.py mends them):",
              file=sys.stderr)
        for f in bad:
            print("  " + os.path.relpath(f), file=sys.stderr)
        return 1
    if check:
        print(f"format-assets: {total} data files laid out")
    else:
        print(f"format-assets: {total} data files, {len(bad)} laid out anew")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
