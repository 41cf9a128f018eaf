"""What every call takes as its source: a path, the file's bytes or a binary file object."""

import os

from . import _tindrel

# A file object is read this much at a time, and no more in all than a path may hold.
PIECE_BYTES = 1 << 20
MAX_BYTES = _tindrel._MAX_SOURCE_BYTES
# Enough of the start to tell the format (an AVIF's brands may come late in its first box).
SNIFF_BYTES = 64
_EXTENSIONS = {"gif": ".gif", "png": ".png", "webp": ".webp", "avif": ".avif"}


def read(source):
    """(path as str, None) for a path (str or os.PathLike), else (None, the bytes): bytes,
    bytearray, memoryview or any buffer of bytes such as a numpy uint8 array, in any strides, or
    what a binary file object's read() gives, in pieces, refused past MAX_BYTES."""
    if isinstance(source, (str, os.PathLike)):
        # As str: an os.PathLike may give bytes (os.scandir(b"...")), which would be taken for
        # the file's own bytes further on.
        return os.fsdecode(source), None
    if hasattr(source, "read") and not isinstance(source, memoryview):
        return None, _read_stream(source)
    try:
        view = memoryview(source)
    except TypeError:
        raise TypeError("a source is a path (str or os.PathLike), bytes-like or a binary file "
                        f"object, not {type(source).__name__}") from None
    if view.itemsize != 1:
        raise TypeError(f"an array of bytes (uint8) is needed, not items of {view.itemsize} "
                        "bytes")
    if view.nbytes > MAX_BYTES:
        raise ValueError(f"file too large: {view.nbytes} bytes, the limit is {MAX_BYTES}")
    return None, source if isinstance(source, bytes) else view.tobytes()


def _read_stream(stream):
    pieces = []
    total = 0
    while True:
        piece = stream.read(min(PIECE_BYTES, MAX_BYTES - total + 1))
        if not piece:
            break
        if not isinstance(piece, (bytes, bytearray, memoryview)):
            raise TypeError("the file object's read() must give bytes: open it in binary mode")
        pieces.append(piece)
        total += len(piece)
        if total > MAX_BYTES:
            raise ValueError(f"file too large: over {MAX_BYTES} bytes")
        # An endless stream that is no image at all (/dev/zero) is refused at its first piece.
        if len(pieces) == 1 and len(piece) >= SNIFF_BYTES and not format_of(piece):
            break
    return b"".join(pieces)


def format_of(data):
    """"gif", "png", "webp" or "avif" as the first bytes say; "" for none of them."""
    return _tindrel._format_of_first_bytes(bytes(memoryview(data)[:SNIFF_BYTES]))


def name_of(source, data):
    """The file name a source of bytes goes by: its file object's, else untitled.<format>."""
    name = getattr(source, "name", None)
    if isinstance(name, (str, bytes, os.PathLike)):
        return os.path.basename(os.fsdecode(name))
    return "untitled" + _EXTENSIONS.get(format_of(data), "")
