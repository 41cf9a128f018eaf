"""Browser-exact frames of animated GIFs, as numpy arrays or PNG folders."""

import builtins
import json
import os

from ._tindrel import Animation, __version__, open
from ._tindrel import _split, _split_batch

__all__ = ["Animation", "open", "split", "__version__"]


def frame_list(frames):
    """None, a list text such as "0-9,20,30-", or frame indices: as the engine's list text."""
    if frames is None or isinstance(frames, str):
        return frames
    indices = [int(i) for i in frames]
    if any(i < 0 for i in indices):
        raise ValueError("frame indices start at 0")
    if not indices:
        raise ValueError("an empty frame list selects nothing")
    return ",".join(str(i) for i in indices)


def split(path, out_dir, frames=None, name="{i}.png"):
    """Writes the frames of the GIF at `path` to out_dir/Split-<file name>/ as PNG files (only
    `frames` when given, named by the template `name`) and returns its frames.json as a dict."""
    folder = os.fsdecode(_split(path, out_dir, frame_list(frames), name))
    with builtins.open(os.path.join(folder, "frames.json"), encoding="utf-8") as record:
        return json.load(record)
