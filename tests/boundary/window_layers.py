#!/usr/bin/env python3
"""Checks that the window's folders include only the folders below them and that no header
includes itself back through others, so the layers stay as docs/design.md draws them. Exits 1
and names each include that points the wrong way and each circle."""
import pathlib
import re
import sys

# What each folder may include, besides itself and the engine's public headers (tindrel/).
# common/ is the bottom: the dialogs behind one interface and the helpers every folder uses.
ALLOWED = {
    "common": set(),
    "about": {"common"},
    "frames": {"common"},
    "work": {"common"},
    "output": {"common", "frames"},
    "app": {"common", "about", "frames", "work", "output"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([A-Za-z0-9_]+\.h)"', re.M)


def main(window: pathlib.Path) -> int:
    wrong = []
    graph = {}
    for path in sorted(window.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(window)
        folder = relative.parts[0]
        if folder not in ALLOWED:
            wrong.append(f"{path}: folder {folder} has no place in the layers")
            continue
        targets = []
        for match in INCLUDE.finditer(path.read_text(encoding="utf-8")):
            target = match.group(1)
            if target == "tindrel":
                continue
            if target != folder and target not in ALLOWED[folder]:
                wrong.append(f"{path}: {folder}/ includes {target}/")
            targets.append(f"{target}/{match.group(2)}")
        graph[relative.as_posix()] = targets

    # Headers only: a .cpp file is never included.
    state = {}

    def visit(header, trail):
        if state.get(header) == "done" or header not in graph:
            return
        if state.get(header) == "open":
            circle = trail[trail.index(header):] + [header]
            wrong.append("include circle: " + " -> ".join(circle))
            return
        state[header] = "open"
        for target in graph[header]:
            visit(target, trail + [header])
        state[header] = "done"

    for header in sorted(h for h in graph if h.endswith(".h")):
        visit(header, [])
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
