#!/usr/bin/env python3
"""Groups the call stacks that HOPLINE_ALLOC_TRACE=1 writes (tests/support/AllocationCounter) by the
innermost frames in the game's own sources, most frequent first.

    HOPLINE_ALLOC_TRACE=1 build/tests/test_alloc --gtest_filter=PlayAllocation* 2> trace.txt
    tools/alloc-sites.py trace.txt [frames per site, default 3]
"""
import collections
import re
import subprocess
import sys

FRAME = re.compile(r"^(?P<module>[^(\[]+)\((?P<sym>[^)]*)\)\s*\[(?P<addr>0x[0-9a-f]+)\]")


def main():
    path = sys.argv[1]
    depth = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    stacks, current = [], None
    for line in open(path, errors="replace"):
        line = line.rstrip("\n")
        if line == "-- allocation":
            current = []
            stacks.append(current)
        elif current is not None:
            m = FRAME.match(line)
            if m:
                current.append((m["module"], m["sym"]))
    # Resolve module offsets ("+0x1234") once per module.
    wanted = collections.defaultdict(set)
    for st in stacks:
        for module, sym in st:
            if sym.startswith("+0x"):
                wanted[module].add(sym[1:])
    # With inlining, one address stands for several calls (-i, innermost first): each becomes a frame.
    names = {}
    for module, offsets in wanted.items():
        offsets = sorted(offsets)
        out = subprocess.run(["addr2line", "-a", "-i", "-f", "-C", "-e", module] + offsets, capture_output=True,
                             text=True).stdout
        current, pending = None, []
        for line in out.splitlines():
            if line.startswith("0x") and all(c in "0123456789abcdefx" for c in line):
                current = "+0x" + line[2:].lstrip("0")
                names[(module, current)] = []
                pending = []
            elif current is not None:
                pending.append(line)
                if len(pending) == 2:
                    names[(module, current)].append((pending[0], pending[1]))
                    pending = []
    sites = collections.Counter()
    for st in stacks:
        ours = []
        for module, sym in st:
            for fn, loc in names.get((module, sym), [(sym, "")]):
                if "/src/" in loc and len(ours) < depth:
                    ours.append(f"{fn.split('(')[0]} [{loc.split('/src/')[-1]}]")
        sites[" <- ".join(ours) or "(outside the game's sources)"] += 1
    for site, n in sites.most_common():
        print(f"{n:6d}  {site}")


if __name__ == "__main__":
    main()
