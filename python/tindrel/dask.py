"""Splitting many GIFs on a dask.distributed cluster."""

import json
import os

from . import _split_batch, frame_list


def _split_some(paths, out_dir, mirror, skip_done, frames, name):
    return [json.loads(line) for line in
            _split_batch(paths, out_dir, mirror=mirror, skip_done=skip_done, frames=frames,
                         name=name)]


def split_all(paths, out_dir, mirror=None, client=None, batch=64, skip_done=True, frames=None,
              name="{i}.png"):
    """Splits every GIF of `paths` on the cluster of `client` (the current default client when
    None) as `tindrel-split --manifest` would: `batch` GIFs per task, since one task per GIF costs
    more than its split. With `mirror`, GIF mirror/<dirs>/<name> goes to
    out_dir/<dirs>/Split-<name>, so the tree does not depend on which worker split what. The
    workers must see `paths` and `out_dir` under the same names. Returns the manifest entries
    (dicts: source, folder, frames, status, reason, seconds), in the order of `paths`' batches."""
    from distributed import default_client

    if batch < 1:
        raise ValueError("batch must be at least 1")
    client = client or default_client()
    paths = [os.fspath(p) for p in paths]
    out_dir = os.fspath(out_dir)
    mirror = None if mirror is None else os.fspath(mirror)
    frames = frame_list(frames)
    futures = [client.submit(_split_some, paths[at:at + batch], out_dir, mirror, skip_done, frames,
                             name, pure=False)
               for at in range(0, len(paths), batch)]
    entries = []
    for part in client.gather(futures):
        entries.extend(part)
    return entries
