"""One tree however a batch is run: one process, parallel shards, or a Dask cluster."""

import json
import os
import pathlib
import shutil
import signal
import subprocess
import time

import numpy as np
import pytest

import tindrel
from gifmaker import pattern_gif
from pngread import read_png

SPLIT = os.environ.get("TINDREL_SPLIT_EXE", "tindrel-split")
LONG = "zz/long.gif"  # 380 frames, sorted after the small ones so a stop comes midway


def fnv1a(text):
    value = 0xcbf29ce484222325
    for byte in text.encode():
        value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return value


@pytest.fixture(scope="module")
def tree(tmp_path_factory, corpus):
    """Nested folders where the same file names recur, a few dozen tiny GIFs and corpus GIFs."""
    root = tmp_path_factory.mktemp("batch") / "in"
    seed = 0
    for folder in ["a", "b", "a/deep", "b/deep/er", "c d", "e"]:
        for name in ["x.gif", "y.GIF", "same name.gif", "z.gif"]:
            seed += 1
            path = root / folder / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(pattern_gif(seed, frame_count=seed % 5 + 1))
    (root / "notes.txt").write_text("not a GIF, not listed")
    (root / "broken.gif").write_bytes(b"GIF89a\x05")
    for target, source in [("real/x.gif", "real/animated-red-blue.gif"),
                           ("real/y.GIF", "real/muybridge.gif"), (LONG, "real/gifplayer-muybridge.gif")]:
        (root / target).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(corpus / source, root / target)
    gifs = sorted(str(p) for p in root.rglob("*") if p.suffix.lower() == ".gif")
    return root, gifs


def run_split(*args, **popen):
    return subprocess.Popen([SPLIT, "-q", *map(str, args)], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, **popen)


def files_of(folder):
    return {str(p.relative_to(folder)): p.read_bytes()
            for p in sorted(pathlib.Path(folder).rglob("*")) if p.is_file()}


def gif_of(split_file):
    """"a/Split-x.gif/0.png" -> "a/x.gif": the GIF a file of the output tree comes from."""
    folder = pathlib.PurePosixPath(split_file).parent
    return str(folder.parent / folder.name[len("Split-"):])


def entries(lines, out):
    """Manifest entries with folders relative to their output and without timings."""
    result = []
    for entry in lines:
        entry = dict(entry)
        del entry["seconds"]
        if entry["folder"]:
            entry["folder"] = os.path.relpath(entry["folder"], out)
        result.append(entry)
    return sorted(result, key=lambda e: e["source"])


def manifest(path, out):
    return entries([json.loads(line) for line in pathlib.Path(path).read_text().splitlines()], out)


@pytest.fixture(scope="module")
def one_run(tree, tmp_path_factory):
    root, _ = tree
    work = tmp_path_factory.mktemp("one")
    process = run_split("-r", "--mirror", root, root, "-o", work / "out", "--manifest",
                        work / "manifest.jsonl")
    _, err = process.communicate(timeout=120)
    assert process.returncode == 1, err  # broken.gif fails; the rest is split
    assert b"broken.gif: not a readable image" in err
    return work / "out", manifest(work / "manifest.jsonl", work / "out")


def test_one_run_mirrors_the_tree(tree, one_run):
    root, gifs = tree
    out, listed = one_run
    assert [e["source"] for e in listed] == gifs
    assert {e["status"] for e in listed if not e["source"].endswith("broken.gif")} == {"done"}
    for gif in gifs:
        relative = pathlib.Path(gif).relative_to(root)
        folder = out / relative.parent / f"Split-{relative.name}"
        assert (folder / "frames.json").exists() != gif.endswith("broken.gif"), gif


def test_one_folder_with_r_is_its_own_mirror_base(tree, one_run, tmp_path):
    root, _ = tree
    out, _ = one_run
    run_split("-r", root, "-o", tmp_path / "out", "--frames", "0", "--name", "{i:02}.png",
              "-j1").communicate(timeout=120)
    firsts = {name.replace("/00.png", "/0.png"): data for name, data in
              files_of(tmp_path / "out").items() if not name.endswith("frames.json")}
    assert firsts == {name: data for name, data in files_of(out).items()
                      if name.endswith("/0.png")}


def test_four_shards_in_parallel_give_the_same_tree(tree, one_run, tmp_path):
    root, _ = tree
    out, listed = one_run
    shards = [run_split("-r", "--mirror", root, root, "-o", tmp_path / "out", "--shard",
                        f"{k}/4", "--manifest", tmp_path / "manifest.jsonl", "-j1")
              for k in range(4)]
    for shard in shards:
        shard.communicate(timeout=120)
    assert files_of(tmp_path / "out") == files_of(out)
    assert manifest(tmp_path / "manifest.jsonl", tmp_path / "out") == listed


def test_dask_cluster_gives_the_same_tree(tree, one_run, tmp_path):
    from distributed import Client, LocalCluster
    from tindrel.dask import split_all

    root, gifs = tree
    out, listed = one_run
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        result = split_all(gifs, tmp_path / "out", mirror=root, client=client, batch=8)
    assert files_of(tmp_path / "out") == files_of(out)
    assert entries(result, tmp_path / "out") == listed


def test_stopped_shard_redoes_only_the_unfinished_gifs(tree, one_run, tmp_path):
    root, gifs = tree
    out, _ = one_run
    relative = [str(pathlib.Path(g).relative_to(root)) for g in gifs]
    shard = fnv1a(LONG) % 4
    mine = [g for g, r in zip(gifs, relative) if fnv1a(r) % 4 == shard]
    before_long = mine.index(str(root / LONG))
    assert before_long > 0, "the long GIF must not be the shard's first"

    args = ["-r", "--mirror", root, root, "-o", tmp_path / "out", "--shard", f"{shard}/4", "-j1"]
    first = tmp_path / "first.jsonl"
    process = run_split(*args, "--manifest", first)
    # Stopped inside the long GIF: once its first frame is on disk (380 are to come).
    long_folder = tmp_path / "out" / pathlib.Path(LONG).parent / f"Split-{pathlib.Path(LONG).name}"
    deadline = time.monotonic() + 60
    while not (long_folder.is_dir() and any(p.suffix == ".png" for p in long_folder.iterdir())):
        assert time.monotonic() < deadline and process.poll() is None
        time.sleep(0.001)
    process.send_signal(signal.SIGTERM)
    process.communicate(timeout=60)
    assert process.returncode == 130
    stopped = {e["source"]: e["status"] for e in manifest(first, tmp_path / "out")}
    assert stopped[str(root / LONG)] == "stopped"  # its line is there, saying so
    finished = {s for s, status in stopped.items() if status == "done"}
    assert finished == {g for g in mine[:before_long] if not g.endswith("broken.gif")}

    second = tmp_path / "second.jsonl"
    rerun = run_split(*args, "--skip-done", "--manifest", second)
    rerun.communicate(timeout=120)
    redone = {e["source"]: e["status"] for e in manifest(second, tmp_path / "out")}
    assert {s for s, status in redone.items() if status == "skipped"} == finished
    assert {s for s, status in redone.items() if status == "done"} == {
        g for g in mine if g not in finished and not g.endswith("broken.gif")}
    reference = {name: data for name, data in files_of(out).items()
                 if fnv1a(gif_of(name)) % 4 == shard}
    assert files_of(tmp_path / "out") == reference


def test_module_frames_equal_the_written_pngs(tree, one_run):
    root, gifs = tree
    out, _ = one_run
    for gif in gifs:
        if gif.endswith(("broken.gif", LONG)):
            continue
        relative = pathlib.Path(gif).relative_to(root)
        folder = out / relative.parent / f"Split-{relative.name}"
        animation = tindrel.open(gif)
        for i, frame in enumerate(animation):
            assert np.array_equal(read_png(folder / f"{i}.png"), frame), f"{gif} frame {i}"
    animation = tindrel.open(root / LONG)
    for i, frame in zip([0, 190, 379], animation.frames([0, 190, 379])):
        assert np.array_equal(read_png(out / f"zz/Split-long.gif/{i}.png"), frame)


def test_list_from_stdin_and_skip_done_without_mirror(tree, tmp_path):
    root, gifs = tree
    listed = [gifs[0], gifs[5], str(root / "gone.gif")]
    args = ["--files-from", "-", "-o", tmp_path, "--skip-done", "--manifest"]
    for run, want in [(1, {"done", "missing"}), (2, {"skipped", "missing"})]:
        process = run_split(*args, tmp_path / f"{run}.jsonl", stdin=subprocess.PIPE)
        process.communicate("\n".join(listed).encode() + b"\n", timeout=60)
        assert process.returncode == 1  # gone.gif
        statuses = manifest(tmp_path / f"{run}.jsonl", tmp_path)
        assert [e["source"] for e in statuses] == sorted(listed)
        assert {e["status"] for e in statuses} == want
    names = {pathlib.Path(g).name for g in listed[:2]}
    assert {p.name for p in tmp_path.iterdir() if p.is_dir()} == {f"Split-{n}" for n in names}


def test_skip_done_skips_apng_and_webp_too(tmp_path, corpus):
    from distributed import Client
    from tindrel import dask

    paths = [corpus / "anim/encoded/muybridge-ffmpeg.png",
             corpus / "anim/encoded/muybridge-lossless.webp"]
    with Client(processes=False, dashboard_address=None) as client:
        first = dask.split_all(paths, tmp_path, client=client)
        again = dask.split_all(paths, tmp_path, client=client)
    assert [e["status"] for e in first] == ["done"] * 2
    assert [e["status"] for e in again] == ["skipped"] * 2
    assert [e["frames"] for e in again] == [e["frames"] for e in first]


def test_split_all_takes_the_files_choices_and_skips_only_what_they_wrote(tmp_path):
    from distributed import Client
    from tindrel import dask

    paths = [tmp_path / "in/a.gif"]
    paths[0].parent.mkdir()
    paths[0].write_bytes(pattern_gif(5, frame_count=3))
    with Client(processes=False, dashboard_address=None) as client:
        png = dask.split_all(paths, tmp_path / "out", client=client)
        jpeg = dask.split_all(paths, tmp_path / "out", client=client, format="jpeg", quality=60,
                              background="black", duplicates="merge")
        again = dask.split_all(paths, tmp_path / "out", client=client, format="jpeg",
                               quality=60, background="black", duplicates="merge")
    assert [e["status"] for e in png + jpeg + again] == ["done", "done", "skipped"]
    record = json.loads((tmp_path / "out/Split-a.gif/frames.json").read_text())
    assert (record["frameFormat"], record["jpegQuality"], record["background"]) == (
        "jpeg", 60, "#000000")
    assert record["duplicates"] == "merge"
    assert record["frames"][0]["file"] == "0.jpg"


def test_gifs_a_lost_worker_split_are_done_not_skipped(tmp_path, monkeypatch):
    from distributed import Client, LocalCluster
    from tindrel import dask

    tests = os.path.dirname(os.path.abspath(__file__))
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join([tests, os.environ.get("PYTHONPATH", "")]))
    import workers

    monkeypatch.setattr(dask, "_split_some", workers.split_then_die)
    paths = []
    for seed in range(4):
        paths.append(tmp_path / f"in/{seed}.gif")
        paths[-1].parent.mkdir(exist_ok=True)
        paths[-1].write_bytes(pattern_gif(seed, frame_count=2))
    cut = pattern_gif(9, frame_count=3)
    paths.append(tmp_path / "in/cut.gif")
    paths[-1].write_bytes(cut[:len(cut) - 6])
    with LocalCluster(n_workers=1, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        entries = dask.split_all(paths, tmp_path / "out", client=client, batch=5)
    assert (tmp_path / "died").exists()
    assert [e["status"] for e in entries] == ["done"] * 4 + ["cut"]
    assert entries[-1]["reason"].startswith("the file ends early, at byte")
    # A later run finds them split before it began: skipped.
    monkeypatch.undo()
    with Client(processes=False, dashboard_address=None) as client:
        again = dask.split_all(paths, tmp_path / "out", client=client)
    assert [e["status"] for e in again] == ["skipped"] * 5
