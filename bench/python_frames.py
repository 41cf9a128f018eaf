"""All frames of a GIF as numpy arrays: tindrel against Pillow, CPU seconds side by side.

Usage: PYTHONPATH=build/python python3 bench/python_frames.py [ROUNDS] [GIF...]
(default: every GIF of build-bench/gifs, made by bench/make-gifs.sh; 5 rounds, median).
CPU time is the process's (every thread), so decode-ahead threads are counted.
Pillow is Debian's python3-pil (TINDREL_BENCH_DEPS=1 scripts/install-deps.sh), the yardstick.
"""

import pathlib
import statistics
import sys
import time

import numpy as np
from PIL import Image, ImageSequence

import tindrel


def tindrel_stack(path):
    with tindrel.open(path) as gif:
        return gif[:]


def tindrel_walk(path):
    n = 0
    with tindrel.open(path) as gif:
        for frame in gif:
            n += frame.shape[0]
    return n


def pillow_walk(path):
    n = 0
    with Image.open(path) as image:
        for frame in ImageSequence.Iterator(image):
            n += np.asarray(frame.convert("RGBA")).shape[0]
    return n


def cpu_seconds(work, path, rounds):
    times = []
    for _ in range(rounds):
        start = time.process_time()
        work(path)
        times.append(time.process_time() - start)
    return statistics.median(times)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    gifs = [pathlib.Path(p) for p in sys.argv[2:]] or sorted(
        (pathlib.Path(__file__).parents[1] / "build-bench/gifs").glob("*.gif"))
    print(f"CPU seconds, median of {rounds}; ratio = Pillow / tindrel")
    print(f"{'GIF':32} {'frames':>6} {'Pillow':>8} {'walk':>8} {'ratio':>6} {'gif[:]':>8} {'ratio':>6}")
    for path in gifs:
        with tindrel.open(path) as gif:
            count = len(gif)
        pillow = cpu_seconds(pillow_walk, path, rounds)
        walk = cpu_seconds(tindrel_walk, path, rounds)
        stack = cpu_seconds(tindrel_stack, path, rounds)
        print(f"{path.name:32} {count:6} {pillow:8.3f} {walk:8.3f} {pillow / walk:5.1f}x "
              f"{stack:8.3f} {pillow / stack:5.1f}x", flush=True)


if __name__ == "__main__":
    main()
