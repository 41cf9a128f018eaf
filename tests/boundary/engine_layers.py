#!/usr/bin/env python3
"""Checks that engine folders include only the folders below them, so the layers stay as
docs/design.md draws them. Exits 1 and names each include that points the wrong way."""
import pathlib
import re
import sys

# What each folder may include, besides itself. include/ is the public face: it reaches nothing
# inside the engine.
ALLOWED = {
    "include": set(),
    "base": {"include"},
    "io": {"include", "base"},
    "gif": {"include", "base", "io"},
    "png": {"include", "base", "io"},
    "anim": {"include", "base", "io"},
    "apng": {"include", "base", "io", "anim"},
    "webp": {"include", "base", "io", "anim"},
    "avif": {"include", "base", "io", "anim"},
    "input": {"include", "base", "io", "anim", "apng", "webp", "avif", "gif"},
    "compose": {"include", "base", "io", "gif", "anim", "input"},
    "split": {"include", "base", "io", "gif", "png", "anim", "input", "compose"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(engine/([a-z]+)/|tindrel/)', re.M)


def main(engine: pathlib.Path) -> int:
    wrong = []
    for path in sorted(engine.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(engine).parts[0]
        if folder not in ALLOWED:
            wrong.append(f"{path}: folder {folder} has no place in the layers")
            continue
        for match in INCLUDE.finditer(path.read_text(encoding="utf-8")):
            target = "include" if match.group(1) == "tindrel/" else match.group(2)
            if target != folder and target not in ALLOWED[folder]:
                wrong.append(f"{path}: {folder}/ includes {target}/")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
