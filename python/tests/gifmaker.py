"""Tiny GIFs written byte by byte for the tests: 4 colours, one palette, frames over the canvas."""

import struct

PALETTE = bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])


def _lzw_literals(indices):
    # 2-bit literals in 3-bit codes, a clear code before every pair so the codes never widen.
    clear, end = 4, 5
    codes = []
    for at in range(0, len(indices), 2):
        codes.append(clear)
        codes.extend(indices[at:at + 2])
    codes.append(end)
    bits = 0
    count = 0
    out = bytearray()
    for code in codes:
        bits |= code << count
        count += 3
        while count >= 8:
            out.append(bits & 255)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 255)
    return bytes(out)


def _sub_blocks(data):
    out = bytearray()
    for at in range(0, len(data), 255):
        piece = data[at:at + 255]
        out += bytes([len(piece)]) + piece
    return bytes(out + b"\0")


def gif(width, height, frames, delay=5, loops=0):
    """frames: lists of palette indices (0..3) covering the canvas, one per frame."""
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0) + PALETTE)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", loops) + b"\0"
    for indices in frames:
        assert len(indices) == width * height
        out += b"\x21\xf9\x04\x04" + struct.pack("<H", delay) + b"\0\0"
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x02"
        out += _sub_blocks(_lzw_literals(list(indices)))
    return bytes(out + b"\x3b")


def pattern_gif(seed, frame_count, width=7, height=5):
    """A GIF whose frames differ from each other and from other seeds'."""
    frames = [[(x * 3 + y * 5 + seed * 7 + f) % 4 for y in range(height) for x in range(width)]
              for f in range(frame_count)]
    return gif(width, height, frames, delay=seed % 7 + 2)
