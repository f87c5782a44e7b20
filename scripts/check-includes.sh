#!/usr/bin/env bash
# Checks the direction of the #include "..." lines between the program's
# files, so that the layering of a folder cannot quietly turn into a knot.
#
#   scripts/check-includes.sh [CHECK...]
#
# Each CHECK is either
#   FOLDER        the include graph between the files of FOLDER (its
#                 sub-folders included) must have no cycle; X.h and X.cpp
#                 count as one node;
#   FROM!TO       no file under FROM may include a file under TO, as in
#                 'viewer!face'.
# An include names a file from the top of the tree; one that only exists
# next to the including file counts as that file.
# Without arguments every check this project keeps is run: no knot inside
# avatar/, face/ or manipulators/, and neither the viewer nor the
# manipulators use face/. Exits 1 and prints each cycle or forbidden include
# when a check fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then set -- avatar face manipulators 'viewer!face' 'manipulators!face'; fi

python3 - "$top" "$@" <<'EOF'
import os
import re
import sys

top = sys.argv[1]
checks = sys.argv[2:]
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def sources(folder):
    """Every .h and .cpp under folder, as paths relative to the top."""
    root = os.path.join(top, folder)
    if not os.path.isdir(root):
        sys.exit(f"check-includes: no folder {folder}")
    for directory, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(directory, name), top)


def includes(path):
    """The files path includes, as paths relative to the top."""
    with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
        for line in f:
            m = include.match(line)
            if not m:
                continue
            name = m.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            if not os.path.isfile(os.path.join(top, name)) and os.path.isfile(os.path.join(top, beside)):
                name = beside
            yield name


def node(path):
    return os.path.splitext(path)[0]


def find_cycle(graph):
    """One cycle as a list of nodes (first repeated at the end), or None."""
    state = {}  # absent: not seen, 1: on the current path, 2: done
    for start in sorted(graph):
        if start in state:
            continue
        path = [start]
        state[start] = 1
        stack = [iter(sorted(graph[start]))]
        while stack:
            nxt = next(stack[-1], None)
            if nxt is None:
                state[path.pop()] = 2
                stack.pop()
            elif state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            elif nxt not in state:
                state[nxt] = 1
                path.append(nxt)
                stack.append(iter(sorted(graph.get(nxt, ()))))
    return None


failed = False
for check in checks:
    if "!" in check:
        origin, target = check.split("!", 1)
        prefix = target.rstrip("/") + "/"
        for path in sources(origin):
            for name in includes(path):
                if name.startswith(prefix):
                    print(f"{path} includes \"{name}\" ({origin}/ must not use {target}/)")
                    failed = True
        continue
    folder = check.rstrip("/")
    graph = {}
    for path in sources(folder):
        edges = graph.setdefault(node(path), set())
        for name in includes(path):
            if name.startswith(folder + "/") and node(name) != node(path):
                edges.add(node(name))
    # Cycles are removed one at a time so that every knot gets reported.
    while True:
        cycle = find_cycle(graph)
        if not cycle:
            break
        print(f"cycle in {folder}/: " + " -> ".join(cycle))
        failed = True
        graph[cycle[0]].discard(cycle[1])
sys.exit(1 if failed else 0)
EOF
