"""Browser-exact frames of animated GIF, APNG, WebP and AVIF pictures, as numpy arrays or PNG
folders.

    with tindrel.open("cat.gif") as gif:     # a path, bytes or a binary file object
        first = gif[0]                       # uint8 (height, width, 4), straight RGBA
        every = gif[:]                       # (frames, height, width, 4)
    record = tindrel.split("cat.gif", "frames/")   # PNG files + frames.json, as a dict

tindrel.FramesDataset gives clips of frames to a training loop (a PyTorch DataLoader takes it);
tindrel.dask.split_all splits many GIFs on a dask.distributed cluster.
"""

from . import _sources
from ._tindrel import Animation, __version__

__all__ = ["Animation", "FramesDataset", "open", "split", "__version__"]


def open(source):
    """Opens a GIF, APNG, WebP or AVIF, animated or still (one frame), from a path (str or
    os.PathLike; names need not be UTF-8), its bytes (bytes, bytearray, memoryview or any buffer
    of bytes such as a numpy uint8 array, in any strides) or a binary file object (anything with
    read(), e.g. BytesIO or a file opened with 'rb'; read in pieces, at most 2 GiB, as for a
    path). Returns an Animation; use it in a with block or close() it to let go of the file.
    The format is told by the bytes, never the name.
    Raises FileNotFoundError or IsADirectoryError (with .errno and .filename), OSError for a
    file that cannot be read or changed since, ValueError for bytes that are not a readable
    GIF, PNG, WebP or AVIF, TypeError for anything else."""
    from ._tindrel import _open

    path, data = _sources.read(source)
    # What it pickles as: the path (a str: bytes would be taken for the file's own) or the bytes.
    return _open(path, path) if data is None else _open(data, data)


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


def split(source, out_dir, frames=None, name=None, jobs=None, source_name=None,
          duplicates="keep", format="png", quality=None, background=None, sheet=False,
          sheet_columns=0, sheet_padding=0, sheet_max=4096, sheet_trim=False):
    """Writes the frames of `source` (a GIF, APNG, WebP or AVIF, animated or still, from any source
    tindrel.open() takes) to out_dir/Split-<file name>/ as image files (PNG unless `format` says
    otherwise) and returns its frames.json record as a dict. out_dir may be str, bytes or
    os.PathLike.

    source_name: the file name for bytes or a file object (the folder's name and the record's
        source.name); by default the file object's name, else untitled.gif (.png, .webp, .avif).
        A path names itself.
    frames: None (all), a list text such as "0-9,20,30-", or frame indices.
    name: the file name template, {i} the frame index, {i:04} padded to 4 digits, {n} and
        {n:04} the same counting from 1; it ends in the format's extension (None: "{i}.png",
        "{i}.webp" or "{i}.jpg").
    jobs: encoder threads (None: one per CPU the process may use; give 1 inside a task that
        runs beside others).
    duplicates: "keep" writes every frame; "merge" a run of consecutive frames with equal
        pictures (every RGBA byte) once; "once" every distinct picture once. The record lists
        every frame either way, each "file" naming the PNG that holds its picture.
    format: "png", "webp" (lossless, every RGBA byte kept) or "jpeg"; quality (1-100, default
        90) and background ("#rrggbb", "white" (the default) or "black": what transparency
        becomes) are for JPEG only. The record says frameFormat (and jpegQuality, background).
    sheet: True also writes a sprite sheet (sheet.png and its JSON hash atlas sheet.json, as
        tindrel-split --sheet), "only" writes it instead of the frame files; sheet_columns (0:
        near square), sheet_padding, sheet_max (the largest side, 1-16384: a larger grid goes
        onto pages sheet-0.png, ...) and sheet_trim (each frame cut to its painted box) as
        --sheet-columns, --sheet-padding, --sheet-max and --sheet-trim.
    Raises FileNotFoundError, OSError or ValueError with the reason, as tindrel.open does; a
    frame list that names no frame of the file is a ValueError (an earlier split stays), one
    that names some frames past the end writes the others and warns (UserWarning) which.
    """
    import io
    import json
    import os
    import tempfile

    from ._tindrel import _split

    if sheet not in (False, True, "only"):
        raise ValueError(f"sheet: False, True or 'only', not {sheet!r}")
    sheet_choices = dict(sheet=bool(sheet), sheet_only=sheet == "only",
                         sheet_columns=sheet_columns, sheet_padding=sheet_padding,
                         sheet_max=sheet_max, sheet_trim=sheet_trim)
    path, data = _sources.read(source)
    frames, jobs = _frame_list(frames), _jobs(jobs)
    if data is None:
        folder = _split(path, out_dir, frames, name, jobs, duplicates, format, quality, background,
                        **sheet_choices)
    else:
        # The split reads files: the bytes go to one of a private folder, under their name.
        shown = source_name or _sources.name_of(source, data)
        if os.path.basename(shown) != shown or shown in ("", ".", ".."):
            raise ValueError(f"source_name must be a plain file name, not {shown!r}")
        with tempfile.TemporaryDirectory(prefix="tindrel-") as scratch:
            staged = os.path.join(scratch, shown)
            with io.open(staged, "wb") as out:
                out.write(data)
            try:
                folder = _split(staged, out_dir, frames, name, jobs, duplicates, format, quality,
                                background, **sheet_choices)
            except (OSError, ValueError) as error:
                if staged not in str(error):
                    raise
                raise type(error)(str(error).replace(staged, shown)) from None
    with io.open(os.path.join(os.fsdecode(folder), "frames.json"), encoding="utf-8") as record:
        return json.load(record)


def _jobs(jobs):
    if jobs is None:
        return 0
    if int(jobs) < 1:
        raise ValueError("jobs must be at least 1 (or None: one per usable CPU)")
    return int(jobs)


from ._dataset import FramesDataset  # noqa: E402 (it opens clips with open() above)
