#!/usr/bin/env python3
"""Checks that engine folders include only the folders below them, so the layers stay as
docs/design.md draws them. Exits 1 and names each include that points the wrong way."""
import pathlib
import re
import sys

# What each folder may include, besides itself. include/ is the public face: it reaches nothing
# inside the engine. hash/ and json/ sit under everything that reads, records or writes; plan/
# (the batch's parsed choices) needs only the public types; a split is one animation's record,
# frames and folder; a batch is many splits.
ALLOWED = {
    "include": set(),
    "base": {"include"},
    "hash": {"include", "base"},
    "json": {"include", "base"},
    "plan": {"include", "base"},
    "io": {"include", "base", "hash"},
    "gif": {"include", "base", "io"},
    "png": {"include", "base", "io"},
    "anim": {"include", "base", "io"},
    "apng": {"include", "base", "io", "anim"},
    "webp": {"include", "base", "io", "anim"},
    "avif": {"include", "base", "io", "anim"},
    "input": {"include", "base", "io", "anim", "apng", "webp", "avif", "gif"},
    "compose": {"include", "base", "io", "gif", "anim", "input"},
    "write": {"include", "base", "hash", "io", "gif", "png", "anim", "compose"},
    "record": {"include", "base", "hash", "json", "plan", "io", "gif", "anim", "input", "compose"},
    "split": {"include", "base", "hash", "json", "plan", "io", "gif", "png", "anim", "input",
              "compose", "write", "record"},
    "batch": {"include", "base", "hash", "json", "plan", "io", "gif", "png", "anim", "input",
              "compose", "write", "record", "split"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(engine/([a-z]+)/|tindrel/)', re.M)


def circle() -> list:
    """A path of folders that leads back to its start, or [] when the layers have none."""
    done = set()

    def walk(folder, path):
        if folder in path:
            return path[path.index(folder):] + [folder]
        if folder in done:
            return []
        for below in sorted(ALLOWED.get(folder, ())):
            found = walk(below, path + [folder])
            if found:
                return found
        done.add(folder)
        return []

    for folder in sorted(ALLOWED):
        found = walk(folder, [])
        if found:
            return found
    return []


def main(engine: pathlib.Path) -> int:
    wrong = []
    found = circle()
    if found:
        wrong.append("the layers go round: " + " -> ".join(found))
    for folder in sorted(set().union(*ALLOWED.values()) - set(ALLOWED)):
        wrong.append(f"{folder}/ is allowed but has no place in the layers")
    for folder in sorted(ALLOWED):
        if not (engine / folder).is_dir():
            wrong.append(f"{engine / folder}: folder in the layers is missing")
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
