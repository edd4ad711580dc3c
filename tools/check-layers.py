#!/usr/bin/env python3
"""Holds the includes against the README's Layout table.

The table lists the folders floor by floor, bottom first. A file belongs to the deepest
folder of the table that holds it (a test under tests/ to the folder it mirrors); an
include may name its own floor or one below, never one above. Folders (every directory,
not only the table's) must not include each other round in a circle. Every C++ file must
belong to a floor, so a new folder goes into the table.

    check-layers.py [ROOT]    exit 0 when the tree keeps its floors, 1 with what breaks them
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SKIPPED = {".git", "build", "build-deps", "node_modules", "__pycache__"}


def floors_from_readme(root):
    text = open(os.path.join(root, "README.md"), encoding="utf-8").read()
    section = re.search(r"^## Layout\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not section:
        sys.exit("README.md has no '## Layout' section")
    floors = []
    for line in section.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 2 or not line.lstrip().startswith("|"):
            continue
        folder = re.fullmatch(r"`([^`]+)/`", cells[0])
        if folder:
            floors.append(folder.group(1))
    if not floors:
        sys.exit("README.md's Layout table names no folders")
    return floors


def floor_of(path, floors):
    """Index of the deepest floor holding `path` (a folder-relative file path), or None."""
    best = None
    for i, f in enumerate(floors):
        if path.startswith(f + "/") and (best is None or len(f) > len(floors[best])):
            best = i
    return best


def sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d not in SKIPPED and not d.startswith("build"))
        for name in sorted(filenames):
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(dirpath, name), root)


def cycles(edges):
    """Strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def check(root):
    floors = floors_from_readme(root)
    faults = []
    edges = {}
    example = {}
    for path in sources(root):
        test = path.startswith("tests/")
        mirrored = path[len("tests/"):] if test else path
        if test and mirrored.startswith("support/"):
            continue  # fixtures serve every floor
        own = floor_of(mirrored, floors)
        if own is None:
            faults.append(f"{path}: in no folder of the Layout table")
            continue
        text = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
        for target in INCLUDE.findall(text):
            if "/" not in target or target.startswith("support/"):
                continue
            to = floor_of(target, floors)
            if to is None:
                if os.path.exists(os.path.join(root, target)):
                    faults.append(f"{path}: includes {target}, which is in no folder of the table")
                continue
            if to > own:
                faults.append(f"{path}: includes {target}, a floor up ({floors[own]}/ -> {floors[to]}/)")
            if not test:
                a, b = os.path.dirname(path), os.path.dirname(target)
                if a != b:
                    edges.setdefault(a, set()).add(b)
                    example.setdefault((a, b), f"{path} -> {target}")
    for group in cycles(edges):
        links = [example[(a, b)] for a in group for b in group if (a, b) in example]
        faults.append("folders include each other: " + ", ".join(group) + " (" + "; ".join(links) + ")")
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = check(root)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
