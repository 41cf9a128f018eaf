"""Prints where this Python reads modules under an install prefix, relative to the prefix."""

import os
import site
import sys
import sysconfig

prefix = os.path.normpath(sys.argv[1])
found = None
# The site folders this Python reads (Debian: /usr/lib/python3/dist-packages for /usr,
# /usr/local/lib/python3.X/dist-packages for /usr/local).
for folder in site.getsitepackages():
    relative = os.path.relpath(folder, prefix)
    if relative.startswith("lib") and not relative.startswith(".."):
        found = relative
        break
if found is None:
    # Any other prefix: where a virtual environment or PYTHONPATH user expects it.
    found = os.path.relpath(
        sysconfig.get_path("purelib", "posix_prefix", vars={"base": prefix, "platbase": prefix}),
        prefix)
print(found)
