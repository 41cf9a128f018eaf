#!/usr/bin/env python3
"""Small GIF, APNG and WebP files that put many tiny frames on a 10000 x 10000 canvas, split by
tindrel-split under /usr/bin/time -v: each prints seconds (user+sys), peak RSS and the command's
first line. Usage: bench/huge_canvas.py TINDREL_SPLIT [FRAMES]

  gif-1x1     FRAMES 1 x 1 frames, 23 bytes each

  webp-8x8    FRAMES 8 x 8 lossless WebP frames (ANMF), about 48 bytes each
  apng-2byte  FRAMES fcTL + fdAT whose data is 2 bytes (no zlib stream), after a full first frame
  apng-1x1    FRAMES 1 x 1 frames with a whole zlib stream each, after a full first frame
  avif-4096   300 frames of 4096 x 4096 (the largest Debian's dav1d decodes here) where an 8 x 8
              square moves, encoded by avifenc when it is installed (about 26 KB)
"""
import shutil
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


def gif(frames):
    out = b"GIF89a" + struct.pack("<HHBBB", SIZE, SIZE, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for i in range(frames):
        out += b"\x21\xf9\x04\x00\x0a\x00\x00\x00"  # 1/10 s
        descriptor = struct.pack("<HHHHB", (i * 37) % SIZE, (i * 91) % SIZE, 1, 1, 0)
        out += b"\x2c" + descriptor + b"\x02\x02\x44\x01\x00"  # clear, 0, end
    return out + b"\x3b"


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


def avif(frames, side=4096):
    """avifenc's AV1 sequence of a grey canvas with a moving 8 x 8 square, or None."""
    if not shutil.which("avifenc"):
        return None
    luma = bytearray([128]) * (side * side)
    chroma = bytes([128]) * (side * side // 2)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "out.avif")
        encoder = subprocess.Popen(["avifenc", "-s", "10", "-j", "4", "--stdin", path],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        encoder.stdin.write(b"YUV4MPEG2 W%d H%d F10:1 Ip A1:1 C420jpeg\n" % (side, side))
        for i in range(frames):
            for row in range(8):
                at = ((i * 91) % (side - 8) + row) * side + (i * 37) % (side - 8)
                luma[at:at + 8] = bytes([200]) * 8
            encoder.stdin.write(b"FRAME\n" + luma + chroma)
        encoder.stdin.close()
        encoder.wait()
        with open(path, "rb") as f:
            return f.read()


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
    measure(program, "gif-1x1.gif", gif(frames))
    measure(program, "webp-8x8.webp", webp(frames))
    measure(program, "apng-2byte.png", apng(frames, tiny=True))
    measure(program, "apng-1x1.png", apng(frames, tiny=False))
    sequence = avif(300)
    if sequence:
        measure(program, "avif-4096.avif", sequence)


if __name__ == "__main__":
    main()
