"""All frames of a GIF, APNG or WebP as numpy arrays: tindrel against Pillow, CPU seconds side by side; or, with
--far, one far frame read first after opening: tindrel against Pillow, imageio and PyAV.

Usage: PYTHONPATH=build/python python3 bench/python_frames.py [--far] [ROUNDS] [GIF...]
(default: every GIF of build-bench/gifs, made by bench/make-gifs.sh; 5 rounds, median).
--far opens each GIF and reads frame 95 % of the way in (1,900 of 2,000) before any other.
CPU time is the process's (every thread), so decode-ahead threads are counted. Each way of each
GIF runs in a fresh interpreter of its own: what one library leaves in the C allocator (a raised
mmap threshold, say) changes how many page faults the next one takes, which moved Pillow's CPU
by up to 2.7 times when the ways shared a process.
Pillow is Debian's python3-pil (TINDREL_BENCH_DEPS=1 scripts/install-deps.sh), the yardstick;
imageio (python3-imageio 2.4: its GIF reader is Pillow's, v3 where the version has it) and PyAV
(python3-av 10, FFmpeg's GIF decoder) come from the same script.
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


def tindrel_far(path, index):
    with tindrel.open(path) as gif:
        return gif[index]


def pillow_far(path, index):
    with Image.open(path) as image:
        image.seek(index)
        return np.asarray(image.convert("RGBA"))


def imageio_far(path, index):
    import imageio

    try:
        import imageio.v3 as iio
    except ImportError:
        # 2.4 picks its reader by the name: an APNG's is Pillow's PNG reader, asked for RGBA.
        png = pathlib.Path(path).suffix in (".apng", ".png")
        options = {"format": "PNG-PIL", "pilmode": "RGBA"} if png else {}
        with imageio.get_reader(path, **options) as reader:
            return reader.get_data(index)
    return iio.imread(path, index=index)


def pyav_far(path, index):
    import av

    with av.open(str(path)) as container:
        for at, frame in enumerate(container.decode(video=0)):
            if at == index:
                return frame.to_ndarray(format="rgba")
    raise IndexError(index)


WAYS = {"pillow": pillow_walk, "walk": tindrel_walk, "pillow stack": pillow_stack,
        "stack": tindrel_stack}
FAR_WAYS = {"tindrel": tindrel_far, "pillow": pillow_far, "imageio": imageio_far,
            "pyav": pyav_far}


def cpu_seconds(way, path, rounds, far=None):
    """Median CPU seconds of `rounds` runs of `way`, measured in a fresh interpreter."""
    command = [sys.executable, __file__, "--one", way, str(path), str(rounds)]
    done = subprocess.run(command + ([] if far is None else [str(far)]), check=True,
                          capture_output=True, text=True)
    return float(done.stdout)


def measure_one(way, path, rounds, far=None):
    if far is not None:
        import imageio  # noqa: F401  (imported before timing, as Pillow and tindrel are)
        import av  # noqa: F401
    times = []
    for _ in range(rounds):
        start = time.process_time()
        if far is None:
            WAYS[way](path)
        else:
            FAR_WAYS[way](path, far)
        times.append(time.process_time() - start)
    print(statistics.median(times))


def far_frames(rounds, gifs):
    print(f"CPU seconds, median of {rounds}; each: open, then frame 95 % in first; "
          "ratio = peer / tindrel")
    print(f"{'GIF':28} {'frame':>6} {'tindrel':>7} " +
          " ".join(f"{peer:>7} {'ratio':>6}" for peer in ("Pillow", "imageio", "PyAV")))
    for path in gifs:
        with tindrel.open(path) as gif:
            far = len(gif) * 19 // 20
            expected = gif[far]
        readers = []  # the peers that read the file at all (FFmpeg 5.1 has no WebP animation)
        for way in FAR_WAYS:  # the same pixels from every library, or the race means nothing
            try:
                pixels = FAR_WAYS[way](path, far)
            except Exception as error:  # noqa: BLE001 (any library's own complaint)
                print(f"  {way} cannot read it: {str(error).splitlines()[0][:70]}")
                continue
            readers.append(way)
            if not np.array_equal(pixels, expected):
                print(f"  {way}'s frame {far} differs from the browser's")
        ours = cpu_seconds("tindrel", path, rounds, far)
        peers = [cpu_seconds(way, path, rounds, far) if way in readers else None
                 for way in ("pillow", "imageio", "pyav")]
        print(f"{path.name:28} {far:6} {ours:7.3f} " +
              " ".join("    n/a    n/a" if peer is None else f"{peer:7.3f} {peer / ours:5.1f}x"
                       for peer in peers), flush=True)


def main():
    if len(sys.argv) in (5, 6) and sys.argv[1] == "--one":
        far = int(sys.argv[5]) if len(sys.argv) == 6 else None
        measure_one(sys.argv[2], sys.argv[3], int(sys.argv[4]), far)
        return
    args = sys.argv[1:]
    far = bool(args) and args[0] == "--far"
    args = args[1:] if far else args
    rounds = int(args[0]) if args else 5
    gifs = [pathlib.Path(p) for p in args[1:]] or sorted(
        (pathlib.Path(__file__).parents[1] / "build-bench/gifs").glob("*.gif"))
    if far:
        far_frames(rounds, gifs)
        return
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
