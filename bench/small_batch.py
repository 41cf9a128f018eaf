#!/usr/bin/env python3
"""A batch of many small GIFs, split by one or more tindrel-split builds, alternating.

    bench/small_batch.py GIFS SCRATCH ROUNDS rm|keep SPLIT...

GIFS is a folder of GIFs (bench/peers.sh makes build-bench/peers/small: 1,000 copies of a
10-frame 64x48 GIF); it is copied into SCRATCH first, so that SCRATCH picks the file system the
batch is read from and written to (/tmp, /dev/shm, ...). Each round runs every SPLIT at -j 1 and
at its default -j, `SPLIT -q -r [-j 1] -o SCRATCH/out-<random> SCRATCH/small/`, every run into a
new folder. `rm` removes each run's folder right after it, `keep` only once all rounds are done
(on an ext4 without a journal, files removed a minute before slow every file made after them).
Prints the median wall time and CPU (user + system) of each, and -j 1 / default.
"""
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import time


def timed(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
    return wall, cpu


def main():
    if len(sys.argv) < 6 or sys.argv[4] not in ("rm", "keep"):
        sys.exit(__doc__)
    gifs, scratch, rounds, mode, splits = (sys.argv[1], sys.argv[2], int(sys.argv[3]),
                                           sys.argv[4], sys.argv[5:])
    small = os.path.join(scratch, "small")
    if not os.path.isdir(small):
        shutil.copytree(gifs, small)
    times = {}
    kept = []
    for _ in range(rounds):
        for split in splits:
            for jobs in ("1", None):
                out = os.path.join(scratch, "out-%016x" % random.getrandbits(64))
                command = [split, "-q", "-r"] + (["-j", jobs] if jobs else []) + \
                    ["-o", out, small + "/"]
                times.setdefault((split, jobs), []).append(timed(command))
                if mode == "rm":
                    shutil.rmtree(out)
                else:
                    kept.append(out)
    for out in kept:
        shutil.rmtree(out)
    for split in splits:
        median = {}
        for jobs in ("1", None):
            runs = times[(split, jobs)]
            median[jobs] = statistics.median(wall for wall, _ in runs)
            print("%s %s: wall %.3f s (%.3f-%.3f), CPU %.2f s, %d runs" % (
                split, "-j 1" if jobs else "default", median[jobs],
                min(wall for wall, _ in runs), max(wall for wall, _ in runs),
                statistics.median(cpu for _, cpu in runs), len(runs)))
        print("%s: -j 1 / default = %.2f" % (split, median["1"] / median[None]))


if __name__ == "__main__":
    main()
