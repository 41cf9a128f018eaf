"""Splitting many GIFs on a dask.distributed cluster."""

from . import _frame_list, _jobs

__all__ = ["split_all"]


def _split_some(paths, out_dir, mirror, skip_done, frames, name, since, files, jobs):
    from ._tindrel import _split_batch

    lines = _split_batch(paths, out_dir, mirror=mirror, skip_done=skip_done, frames=frames,
                         name=name, jobs=jobs, **files)
    return [_made_since(line, since) for line in lines]


def _made_since(line, since):
    """A GIF skipped as already split whose record was written after the run began (time.time()
    `since`) was split by this run: by a worker lost before it could report it. It is done."""
    import json
    import os

    entry = json.loads(line)
    if entry["status"] != "skipped":
        return line
    record_path = os.path.join(os.fsencode(entry["folder"]), b"frames.json")
    try:
        if os.stat(record_path).st_mtime < since:
            return line
        with open(record_path, encoding="utf-8") as record:
            ends = json.load(record).get("sourceEndsAt")
    except (OSError, ValueError):
        return line
    if ends:
        from ._tindrel import _early_end_text

        entry["status"] = "cut"
        entry["reason"] = _early_end_text(ends["byte"], ends["frame"], ends["frameCut"])
    else:
        entry["status"], entry["reason"] = "done", ""
    return json.dumps(entry) + "\n"


def split_all(paths, out_dir, mirror=None, client=None, batch=64, skip_done=True, frames=None,
              name=None, jobs=1, manifest=None, duplicates="keep", format="png", quality=None,
              background=None):
    """Splits every GIF of `paths` on the cluster of `client` (the current default client when
    None) as `tindrel-split --manifest` would: `batch` GIFs per task, since one task per GIF costs
    more than its split. With `mirror`, GIF mirror/<dirs>/<name> goes to
    out_dir/<dirs>/Split-<name>, so the tree does not depend on which worker split what. The
    workers must see `paths` and `out_dir` under the same names.

    frames, name, duplicates, format, quality, background: as tindrel.split() takes them (name
    None: "{i}.png", "{i}.webp" or "{i}.jpg" by the format).
    jobs: encoder threads per task (default 1: a worker already runs one task per thread).
    manifest: a file the driver appends each entry to, as a JSON line, as soon as its task
    finishes, so the entries of finished tasks are kept even if the driver stops later.
    skip_done: skip GIFs whose folder holds frames.json for the same bytes, frames, names and
    files (format, duplicates), so a rerun after a
    failure or a killed worker splits only what is missing. A GIF that a worker of this run
    split before it was lost (so its task ran again elsewhere) is reported done, not skipped.

    Returns the manifest entries (dicts: source, folder, frames, status, reason, seconds), in the
    order of `paths`' batches."""
    import json
    import os
    import time

    from distributed import as_completed, default_client

    since = time.time()
    if batch < 1:
        raise ValueError("batch must be at least 1")
    client = client or default_client()
    paths = [os.fspath(p) for p in paths]
    out_dir = os.fspath(out_dir)
    mirror = None if mirror is None else os.fspath(mirror)
    frames = _frame_list(frames)
    jobs = _jobs(jobs)
    files = dict(duplicates=duplicates, format=format, quality=quality, background=background)
    futures = [client.submit(_split_some, paths[at:at + batch], out_dir, mirror, skip_done, frames,
                             name, since, files, jobs, pure=False)
               for at in range(0, len(paths), batch)]
    place = {future.key: i for i, future in enumerate(futures)}
    parts = [None] * len(futures)
    record = None if manifest is None else open(manifest, "a", encoding="utf-8")
    try:
        for future, lines in as_completed(futures, with_results=True):
            parts[place[future.key]] = lines
            if record is not None:
                record.write("".join(line.rstrip("\n") + "\n" for line in lines))
                record.flush()
    finally:
        if record is not None:
            record.close()
    return [json.loads(line) for part in parts for line in part]
