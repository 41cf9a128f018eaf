"""A small PNG reader for the tests, independent of the writer under test: 8-bit RGBA out."""

import struct
import zlib

import numpy as np

_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def _unfilter(raw, height, row_bytes, pixel_bytes):
    rows = np.zeros((height, row_bytes), dtype=np.int32)
    previous = np.zeros(row_bytes, dtype=np.int32)
    stride = row_bytes + 1
    for y in range(height):
        kind = raw[y * stride]
        line = np.frombuffer(raw, np.uint8, row_bytes, y * stride + 1).astype(np.int32)
        if kind == 0:
            row = line
        elif kind == 2:
            row = (line + previous) & 255
        else:
            row = np.zeros(row_bytes, dtype=np.int32)
            for x in range(row_bytes):
                left = row[x - pixel_bytes] if x >= pixel_bytes else 0
                up = previous[x]
                corner = previous[x - pixel_bytes] if x >= pixel_bytes else 0
                if kind == 1:
                    guess = left
                elif kind == 3:
                    guess = (left + up) >> 1
                else:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    guess = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                row[x] = (line[x] + guess) & 255
        rows[y] = row
        previous = row
    return rows.astype(np.uint8)


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, palette, alpha = 8, b"", None, None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert interlace == 0 and (depth == 8 or colour == 3), path
        elif kind == b"PLTE":
            palette = np.frombuffer(body, np.uint8).reshape(-1, 3)
        elif kind == b"tRNS":
            alpha = np.frombuffer(body, np.uint8)
        elif kind == b"IDAT":
            idat += body
    channels = _CHANNELS[colour]
    row_bytes = (width * channels * depth + 7) // 8
    rows = _unfilter(zlib.decompress(idat), height, row_bytes, max(1, channels * depth // 8))
    if colour == 3:
        bits = np.unpackbits(rows, axis=1).reshape(height, -1, depth)[:, :width]
        indices = (bits * (1 << np.arange(depth - 1, -1, -1))).sum(axis=2)
        table = np.full((256, 4), 255, np.uint8)
        table[:len(palette), :3] = palette
        if alpha is not None:
            table[:len(alpha), 3] = alpha
        return table[indices]
    pixels = rows.reshape(height, width, channels)
    grey_or_rgb = pixels[..., :3] if colour in (2, 6) else np.repeat(pixels[..., :1], 3, axis=2)
    opaque = np.full((height, width, 1), 255, np.uint8)
    alpha_channel = pixels[..., -1:] if colour in (4, 6) else opaque
    return np.concatenate([grey_or_rgb, alpha_channel], axis=2)


def same_pixels(a, b):
    """RGBA equality where pixels fully transparent on both sides match whatever their colour."""
    if a.shape != b.shape:
        return False
    both_clear = (a[..., 3] == 0) & (b[..., 3] == 0)
    return bool(np.all((a == b).all(axis=-1) | both_clear))
