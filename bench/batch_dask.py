#!/usr/bin/python3
"""Frames per second of one batch split two ways on this machine: one `tindrel-split -r` process,
and tindrel.dask.split_all on a LocalCluster. Usage (from the checkout, after a build):

    PYTHONPATH=build/python bench/batch_dask.py [--copies N] [--workers W] [--batch B] [--runs R]
        [--corpus tests/corpus]

The batch is N copies of the corpus' real/ GIFs in nested folders (same names in each folder).
The two ways take turns, R times each, into a fresh folder; the best run of each is printed."""

import argparse
import json
import pathlib
import shutil
import subprocess
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]


def make_batch(folder, corpus, copies):
    gifs = sorted((corpus / "real").glob("*.gif"))
    assert gifs, f"no GIFs in {corpus}/real"
    for copy in range(copies):
        for gif in gifs:
            target = folder / f"set{copy // 10}" / f"copy{copy}" / gif.name
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(gif, target)
    return sorted(str(p) for p in folder.rglob("*.gif"))


def timed(work, split):
    out = work / "out"
    started = time.perf_counter()
    frames = split(out)
    seconds = time.perf_counter() - started
    shutil.rmtree(out)
    return frames, seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--copies", type=int, default=20)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--batch", type=int, default=64)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--exe", default=str(ROOT / "build/tindrel-split"))
    parser.add_argument("--corpus", type=pathlib.Path, default=ROOT / "tests/corpus")
    args = parser.parse_args()

    from distributed import Client, LocalCluster
    from tindrel.dask import split_all

    with tempfile.TemporaryDirectory() as temp:
        work = pathlib.Path(temp)
        source = work / "in"
        gifs = make_batch(source, args.corpus, args.copies)

        def one_process(out):
            manifest = work / "manifest.jsonl"
            subprocess.run([args.exe, "-q", "-r", str(source), "-o", str(out), "--manifest",
                            str(manifest)], stdout=subprocess.DEVNULL, check=True)
            lines = manifest.read_text().splitlines()
            manifest.unlink()
            return sum(json.loads(line)["frames"] for line in lines)

        with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                          host="127.0.0.1", dashboard_address=None) as cluster, \
                Client(cluster) as client:
            def on_cluster(out):
                entries = split_all(gifs, out, mirror=source, client=client, batch=args.batch,
                                    skip_done=False)
                return sum(e["frames"] for e in entries)

            # Taken in turns, so that a change in the machine's load hits both alike.
            single = spread = float("inf")
            for _ in range(args.runs):
                frames, seconds = timed(work, one_process)
                single = min(single, seconds)
                cluster_frames, seconds = timed(work, on_cluster)
                spread = min(spread, seconds)
        assert frames == cluster_frames, (frames, cluster_frames)
        print(f"{len(gifs)} GIFs, {frames} frames")
        print(f"one tindrel-split process: {single:.2f} s, {frames / single:.0f} frames/s")
        print(f"split_all, {args.workers} workers, batch {args.batch}: {spread:.2f} s, "
              f"{frames / spread:.0f} frames/s")


if __name__ == "__main__":
    main()
