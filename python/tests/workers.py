"""What worker processes run in the tests: importable by name, as spawned children need."""

import hashlib


def frame_digests(animation):
    """Each frame's SHA-256, with the facts the Animation carries."""
    return (animation.format, animation.size, animation.delays_ms,
            [hashlib.sha256(frame.tobytes()).hexdigest() for frame in animation])
