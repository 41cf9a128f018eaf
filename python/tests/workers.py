"""What worker processes run in the tests: importable by name, as spawned children need."""

import hashlib


def frame_digests(animation):
    """Each frame's SHA-256, with the facts the Animation carries."""
    return (animation.format, animation.size, animation.delays_ms,
            [hashlib.sha256(frame.tobytes()).hexdigest() for frame in animation])


def split_then_die(paths, out_dir, *rest):
    """Splits a batch completely, then, the first time only, dies before reporting it, as a
    worker killed at the wrong moment does."""
    import os

    from tindrel import dask

    lines = dask._split_some(paths, out_dir, *rest)
    died = os.path.join(os.path.dirname(os.fspath(out_dir)), "died")
    if not os.path.exists(died):
        open(died, "w").close()
        os._exit(1)
    return lines
