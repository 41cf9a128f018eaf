"""Walking a GIF's frames forward and backward with the module, CPU seconds.

Usage: PYTHONPATH=build/python python3 bench/python_walk_order.py [ROUNDS] GIF...
Prints the median process CPU time of `for frame in gif` and of `gif[i]` from the last frame to
the first, each in a fresh interpreter (as bench/python_frames.py). A backward walk depends on
how many composed canvases the cursor keeps; run it with two builds' PYTHONPATH to compare.
"""

import statistics
import subprocess
import sys
import time


def forward(path, tindrel):
    with tindrel.open(path) as gif:
        for _ in gif:
            pass


def backward(path, tindrel):
    with tindrel.open(path) as gif:
        for i in reversed(range(len(gif))):
            gif[i]


WAYS = {"forward": forward, "backward": backward}


def measure_one(way, path, rounds):
    import tindrel
    times = []
    for _ in range(rounds):
        start = time.process_time()
        WAYS[way](path, tindrel)
        times.append(time.process_time() - start)
    print(statistics.median(times))


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--one":
        measure_one(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        return
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 and sys.argv[1].isdigit() else 5
    gifs = sys.argv[2:] if len(sys.argv) > 1 and sys.argv[1].isdigit() else sys.argv[1:]
    print(f"CPU seconds, median of {rounds}")
    print(f"{'GIF':32} {'forward':>8} {'backward':>8}")
    for path in gifs:
        seconds = [float(subprocess.run([sys.executable, __file__, "--one", way, path, str(rounds)],
                                        check=True, capture_output=True, text=True).stdout)
                   for way in WAYS]
        print(f"{path.rsplit('/', 1)[-1]:32} {seconds[0]:8.3f} {seconds[1]:8.3f}", flush=True)


if __name__ == "__main__":
    main()
