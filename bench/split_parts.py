#!/usr/bin/env python3
"""Where a split's CPU goes: `perf record` (cpu-clock, DWARF call stacks) of RUNS runs of
`tindrel-split -q [SPLIT_ARGS] -o NEW FILE`, each sample put in the first part below whose
functions its stack holds, in ms of CPU per run. Beside bench/floor.sh: what the split does
that its floor does not. Needs perf (linux-perf) allowed to record this user's processes.

    bench/split_parts.py [--runs 3] BUILD_DIR FILE [SPLIT_ARGS...]   e.g. ... -j 1
"""
import argparse
import collections
import os
import shutil
import subprocess
import sys
import tempfile

HZ = 2000
# First match wins: a trial's deflate counts as the trial, not as the written PNG's.
PARTS = [
    ("trial compression", ["choosePaletteEncoding"]),
    ("deflate of the written PNG", ["PngChunks::addImageData"]),
    ("PNG layout, palette plan, filters", ["encodeInto", "encodePalette", "encodeTruecolour",
                                           "filterScanlines", "planPngPalette", "indexColours"]),
    ("pixel hash", ["pixelHashOfJob", "FrameHashMemo", "pixelHashOf"]),
    ("changed-pixel counts", ["FrameNeighbour::next", "changedPixelCount"]),
    ("source SHA-256", ["describeSource", "Sha256", "SHA256"]),
    ("record (frames.json, facts)", ["SplitFolder::complete", "FrameFacts", "RecordWriting",
                                     "FramesRecord", "frameAsWritten"]),
    ("folder claim", ["SplitFolder::claim"]),
    ("file create/write/link", ["writeFileAtomicallyIn", "writeFileAtomically", "linkat",
                                "__libc_openat64"]),
    ("job copies", ["JobImageSpares", "copyOf"]),
    ("decode ahead (second thread)", ["DecodeAhead::run", "AnimDecodeAhead"]),
    ("walk: decode and compose on the walker",
     ["::decode\n", "LzwDecoder", "readFrameRows", "WebP", "VP8", "decodePngPixels", "inflate",
      "FrameCursor", "AnimCursor", "Composition", "FrameImage::", "FrameWriter::approach",
      "FrameWriter::composeOnly"]),
    ("open and parse the file", ["openImageFile", "GifFile::", "openAnimation",
                                 "GifSplit::GifSplit"]),
    ("hand-offs (futex, queue)", ["futex", "pthread_cond", "EncoderPool::submit",
                                  "CompletionQueue", "EncoderPool::work"]),
    ("memory (malloc, free, page faults)", ["malloc", "_int_free", "free", "page_fault",
                                            "munmap", "mmap"]),
    ("process start and exit", ["_dl_", "dl_main", "exit"]),
]


def stacks(data):
    """Each sample's stack of function names, leaf first."""
    script = subprocess.Popen(["perf", "script", "-i", data, "--comm", "tindrel-split", "-F",
                               "comm,ip,sym"], stdout=subprocess.PIPE, text=True,
                              stderr=subprocess.DEVNULL)
    stack = None
    for line in script.stdout:
        if not line.strip():
            continue
        if not line[0].isspace():  # a sample's first line: the command
            if stack:
                yield stack
            stack = []
            continue
        fields = line.split(None, 1)
        stack.append(fields[1].strip() if len(fields) > 1 else fields[0])
    if stack:
        yield stack


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("build")
    parser.add_argument("file")
    parser.add_argument("split_args", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    split = os.path.join(args.build, "tindrel-split")
    work = tempfile.mkdtemp(prefix="tindrel-parts-")
    try:
        data = os.path.join(work, "perf.data")
        out = os.path.join(work, "out")
        command = " ".join(["rm -rf '%s';" % out, "'%s' -q" % split] + args.split_args +
                           ["-o '%s' '%s' >/dev/null;" % (out, args.file)])
        subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-F", str(HZ), "--call-graph",
                        "dwarf,16384", "-o", data, "--", "bash", "-c",
                        " ".join([command] * args.runs)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        counts = collections.Counter()
        total = 0
        for stack in stacks(data):
            total += 1
            joined = "\n".join(stack) + "\n"
            part = next((name for name, functions in PARTS
                         if any(f in joined for f in functions)), None)
            counts[part or "other: " + stack[0][:50]] += 1
    finally:
        shutil.rmtree(work)
    if not total:
        sys.exit("no samples (is perf allowed to record?)")
    per_run = 1000.0 / HZ / args.runs
    print("%s %s: %d samples, %.0f ms of CPU per run" % (
        os.path.basename(args.file), " ".join(args.split_args), total, total * per_run))
    rest = 0
    for name, n in counts.most_common():
        if name.startswith("other") and n < total / 100:
            rest += n
            continue
        print("%5.1f%% %7.1f ms  %s" % (100.0 * n / total, n * per_run, name))
    print("%5.1f%% %7.1f ms  other (each under 1%%)" % (100.0 * rest / total, rest * per_run))


if __name__ == "__main__":
    main()
