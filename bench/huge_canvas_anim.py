#!/usr/bin/env python3
"""Small APNG/WebP files that put many tiny frames on a 10000 x 10000 canvas, split by
tindrel-split under /usr/bin/time -v: each prints seconds (user+sys), peak RSS and the command's
first line. Usage: bench/huge_canvas_anim.py TINDREL_SPLIT [FRAMES]

  webp-8x8    FRAMES 8 x 8 lossless WebP frames (ANMF), about 48 bytes each
  apng-2byte  FRAMES fcTL + fdAT whose data is 2 bytes (no zlib stream), after a full first frame
  apng-1x1    FRAMES 1 x 1 frames with a whole zlib stream each, after a full first frame
"""
import ctypes
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZE = 10000


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def apng(frames, tiny):
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    out += chunk(b"acTL", struct.pack(">II", frames + 1, 0))
    sequence = 0

    def fctl(x, y, w, h):
        nonlocal sequence
        sequence += 1
        return chunk(b"fcTL", struct.pack(">IIIIIHHBB", sequence - 1, w, h, x, y, 1, 10, 0, 0))

    out += fctl(0, 0, SIZE, SIZE)
    row = b"\x00" + bytes(SIZE * 4)
    compressor = zlib.compressobj(9)
    data = b"".join(compressor.compress(row) for _ in range(SIZE)) + compressor.flush()
    out += chunk(b"IDAT", data)
    for i in range(frames):
        out += fctl((i * 37) % SIZE, (i * 91) % SIZE, 1, 1)
        body = b"\x01\x02" if tiny else zlib.compress(b"\x00\xff\x00\x00\xff")
        out += chunk(b"fdAT", struct.pack(">I", sequence) + body)
        sequence += 1
    return out + chunk(b"IEND", b"")


def webp(frames):
    lib = ctypes.CDLL("libwebp.so.7")
    lib.WebPEncodeLosslessRGBA.restype = ctypes.c_size_t
    pixels = bytes([200, 30, 60, 255] * 64)
    encoded = ctypes.POINTER(ctypes.c_uint8)()
    size = lib.WebPEncodeLosslessRGBA(pixels, 8, 8, 32, ctypes.byref(encoded))
    still = ctypes.string_at(encoded, size)
    lib.WebPFree(encoded)
    vp8l = still[12:]  # the VP8L chunk, whole
    body = b""
    for i in range(frames):
        x, y = (i * 38) % (SIZE - 8), (i * 90) % (SIZE - 8)
        header = struct.pack("<I", x // 2)[:3] + struct.pack("<I", y // 2)[:3]
        header += struct.pack("<I", 7)[:3] + struct.pack("<I", 7)[:3] + struct.pack("<I", 100)[:3]
        frame = header + b"\x00" + vp8l
        body += b"ANMF" + struct.pack("<I", len(frame)) + frame + b"\x00" * (len(frame) & 1)
    vp8x = b"VP8X" + struct.pack("<I", 10) + bytes([0x02, 0, 0, 0])
    vp8x += struct.pack("<I", SIZE - 1)[:3] + struct.pack("<I", SIZE - 1)[:3]
    anim = b"ANIM" + struct.pack("<I", 6) + bytes(4) + struct.pack("<H", 0)
    riff = b"WEBP" + vp8x + anim + body
    return b"RIFF" + struct.pack("<I", len(riff)) + riff


def measure(program, name, data):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        run = subprocess.run(["/usr/bin/time", "-v", program, "-o", folder, "--", path],
                             capture_output=True, text=True)
        facts = dict(line.strip().split(": ", 1) for line in run.stderr.splitlines()
                     if ": " in line and line.startswith("\t"))
        seconds = float(facts["User time (seconds)"]) + float(facts["System time (seconds)"])
        peak = int(facts["Maximum resident set size (kbytes)"]) / 1024
        said = (run.stdout + run.stderr).splitlines()[0]
        print(f"{name}: {len(data)} bytes, {seconds:.2f} s, {peak:.0f} MiB, status "
              f"{run.returncode}: {said}")


def main():
    program = sys.argv[1]
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    measure(program, "webp-8x8.webp", webp(frames))
    measure(program, "apng-2byte.png", apng(frames, tiny=True))
    measure(program, "apng-1x1.png", apng(frames, tiny=False))


if __name__ == "__main__":
    main()
