"""How fast a stop signal ends tindrel-split while it plans a --skip-done batch.

Usage: python3 bench/stop_latency.py [--split build/tindrel-split] [--gifs 3000] [--rounds 20]
                                     [--signal INT|TERM] [--work DIR] [--stalled-reader]

Makes a tree of GIFs (copies of a corpus GIF in folders of 100), splits it once, then runs
`tindrel-split -r --skip-done` over it again and again, each time sending the signal after a
different delay spread over the run, and measures from the kill() call to the process's exit
(time.monotonic around waitpid). The first line on standard output ("skipped, already split")
marks the end of planning: signals sent before it count as "planning", after it as "after
planning" (standard output is a pipe, so the lines come out as the run ends: such a signal may
find the run over, exit status 0).

With --stalled-reader nobody reads standard output: each run fills the pipe and blocks in
write(), and the signal goes once it is blocked there (stage "stdout full").
"""

import argparse
import os
import pathlib
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]


def make_tree(work, count, source):
    tree = work / "tree"
    if tree.exists():
        return tree
    data = source.read_bytes()
    for i in range(count):
        folder = tree / f"d{i // 100:03}"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"g{i:05}.gif").write_bytes(data)
    return tree


def wait_until_writing(pid):
    """Until the process is blocked in write() (Linux: /proc/PID/syscall starts with 1)."""
    while True:
        with open(f"/proc/{pid}/syscall") as status:
            if status.read().split(" ")[0] == "1":
                return
        time.sleep(0.001)


def run_stalled(split, tree, out, sig):
    """A --skip-done run whose standard output nobody reads; the signal once it is blocked."""
    args = [split, "-q", "-r", "--skip-done", "-o", str(out), str(tree)]
    child = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    wait_until_writing(child.pid)
    sent = time.monotonic()
    child.send_signal(sig)
    child.wait()
    ended = time.monotonic()
    child.stdout.close()
    return ended - sent, child.returncode, "stdout full"


def run(split, tree, out, delay, sig):
    """One --skip-done run; the signal after `delay` seconds (None: none). Returns
    (seconds from kill to exit or the whole run, exit status, seconds to the first line)."""
    args = [split, "-q", "-r", "--skip-done", "-o", str(out), str(tree)]
    start = time.monotonic()
    child = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    first_line = []

    def drain():
        for _ in iter(lambda: child.stdout.readline(), b""):
            if not first_line:
                first_line.append(time.monotonic() - start)

    reader = threading.Thread(target=drain)
    reader.start()
    if delay is None:
        child.wait()
        reader.join()
        return time.monotonic() - start, child.returncode, first_line[0] if first_line else None
    time.sleep(delay)
    sent = time.monotonic()
    child.send_signal(sig)
    child.wait()
    ended = time.monotonic()
    reader.join()
    planned = first_line[0] if first_line else None
    stage = "planning" if planned is None or planned > sent - start else "after planning"
    return ended - sent, child.returncode, stage


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--split", default=str(ROOT / "build/tindrel-split"))
    parser.add_argument("--gifs", type=int, default=3000)
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--signal", default="INT", choices=["INT", "TERM"])
    parser.add_argument("--source", default=str(pathlib.Path(__file__).resolve().parents[1] / "tests/corpus/real/muybridge.gif"))
    parser.add_argument("--work", default=None)
    parser.add_argument("--stalled-reader", action="store_true")
    options = parser.parse_args()
    sig = signal.SIGINT if options.signal == "INT" else signal.SIGTERM
    work = pathlib.Path(options.work or tempfile.mkdtemp(prefix="tindrel-stop-"))
    work.mkdir(parents=True, exist_ok=True)
    tree = make_tree(work, options.gifs, pathlib.Path(options.source))
    out = work / "out"
    if not out.exists():
        subprocess.run([options.split, "-q", "-r", "-o", str(out), str(tree)], check=True,
                       stdout=subprocess.DEVNULL)
    whole, status, planned = run(options.split, tree, out, None, sig)
    print(f"{options.gifs} GIFs already split; a whole --skip-done run: {whole:.2f} s "
          f"(exit {status}), planning ends after {planned:.2f} s; load {os.getloadavg()[0]:.1f}")
    stages = ["stdout full"] if options.stalled_reader else ["planning", "after planning"]
    by_stage = {stage: [] for stage in stages}
    statuses = {stage: set() for stage in stages}
    for i in range(options.rounds):
        delay = whole * (i + 0.5) / options.rounds
        if options.stalled_reader:
            latency, status, stage = run_stalled(options.split, tree, out, sig)
        else:
            latency, status, stage = run(options.split, tree, out, delay, sig)
        by_stage[stage].append(latency * 1000)
        statuses[stage].add(status)
    print(f"SIG{options.signal} to exit, ms:")
    for stage, times in by_stage.items():
        if times:
            print(f"  {stage:14}: {len(times):3} signals, median {statistics.median(times):6.1f}, "
                  f"max {max(times):6.1f}, exit statuses {sorted(statuses[stage])}")
    if not options.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
