"""All frames of a GIF as numpy arrays: tindrel against Pillow, CPU seconds side by side.

Usage: PYTHONPATH=build/python python3 bench/python_frames.py [ROUNDS] [GIF...]
(default: every GIF of build-bench/gifs, made by bench/make-gifs.sh; 5 rounds, median).
CPU time is the process's (every thread), so decode-ahead threads are counted. Each way of each
GIF runs in a fresh interpreter of its own: what one library leaves in the C allocator (a raised
mmap threshold, say) changes how many page faults the next one takes, which moved Pillow's CPU
by up to 2.7 times when the ways shared a process.
Pillow is Debian's python3-pil (TINDREL_BENCH_DEPS=1 scripts/install-deps.sh), the yardstick.
"""

import pathlib
import statistics
import subprocess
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


def pillow_stack(path):
    with Image.open(path) as image:
        return np.stack([np.asarray(frame.convert("RGBA"))
                         for frame in ImageSequence.Iterator(image)])


WAYS = {"pillow": pillow_walk, "walk": tindrel_walk, "pillow stack": pillow_stack,
        "stack": tindrel_stack}


def cpu_seconds(way, path, rounds):
    """Median CPU seconds of `rounds` runs of `way`, measured in a fresh interpreter."""
    done = subprocess.run([sys.executable, __file__, "--one", way, str(path), str(rounds)],
                          check=True, capture_output=True, text=True)
    return float(done.stdout)


def measure_one(way, path, rounds):
    times = []
    for _ in range(rounds):
        start = time.process_time()
        WAYS[way](path)
        times.append(time.process_time() - start)
    print(statistics.median(times))


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--one":
        measure_one(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        return
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    gifs = [pathlib.Path(p) for p in sys.argv[2:]] or sorted(
        (pathlib.Path(__file__).parents[1] / "build-bench/gifs").glob("*.gif"))
    print(f"CPU seconds, median of {rounds}; ratio = Pillow / tindrel")
    print(f"{'GIF':28} {'frames':>6} {'Pillow':>7} {'walk':>7} {'ratio':>6} "
          f"{'stacked':>7} {'gif[:]':>7} {'ratio':>6}")
    for path in gifs:
        with tindrel.open(path) as gif:
            count = len(gif)
        pillow = cpu_seconds("pillow", path, rounds)
        walk = cpu_seconds("walk", path, rounds)
        stacked = cpu_seconds("pillow stack", path, rounds)
        stack = cpu_seconds("stack", path, rounds)
        print(f"{path.name:28} {count:6} {pillow:7.3f} {walk:7.3f} {pillow / walk:5.1f}x "
              f"{stacked:7.3f} {stack:7.3f} {stacked / stack:5.1f}x", flush=True)


if __name__ == "__main__":
    main()
