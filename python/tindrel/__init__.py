"""Browser-exact frames of animated GIFs, as numpy arrays or PNG folders.

    with tindrel.open("cat.gif") as gif:     # a path, bytes or a binary file object
        first = gif[0]                       # uint8 (height, width, 4), straight RGBA
        every = gif[:]                       # (frames, height, width, 4)
    record = tindrel.split("cat.gif", "frames/")   # PNG files + frames.json, as a dict

tindrel.dask.split_all splits many GIFs on a dask.distributed cluster.
"""

from ._tindrel import Animation, __version__, open

__all__ = ["Animation", "open", "split", "__version__"]


def _frame_list(frames):
    """None, a list text such as "0-9,20,30-", or frame indices: as the engine's list text."""
    if frames is None or isinstance(frames, str):
        return frames
    indices = [int(i) for i in frames]
    if any(i < 0 for i in indices):
        raise ValueError("frame indices start at 0")
    if not indices:
        raise ValueError("an empty frame list selects nothing")
    return ",".join(str(i) for i in indices)


def split(path, out_dir, frames=None, name="{i}.png", jobs=None):
    """Writes the frames of the GIF at `path` to out_dir/Split-<file name>/ as PNG files and
    returns its frames.json record as a dict. Paths may be str, bytes or os.PathLike.

    frames: None (all), a list text such as "0-9,20,30-", or frame indices.
    name: the file name template, {i} the frame index, {i:04} padded to 4 digits, {n} and
        {n:04} the same counting from 1.
    jobs: encoder threads (None: one per CPU the process may use; give 1 inside a task that runs beside others).
    Raises FileNotFoundError, OSError or ValueError with the reason, as tindrel.open does.
    """
    import io
    import json
    import os

    from ._tindrel import _split

    folder = os.fsdecode(_split(path, out_dir, _frame_list(frames), name, _jobs(jobs)))
    with io.open(os.path.join(folder, "frames.json"), encoding="utf-8") as record:
        return json.load(record)


def _jobs(jobs):
    if jobs is None:
        return 0
    if int(jobs) < 1:
        raise ValueError("jobs must be at least 1 (or None: one per usable CPU)")
    return int(jobs)
