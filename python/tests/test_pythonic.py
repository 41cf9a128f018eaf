"""The module as Pillow and imageio users expect it: sources, closing, slicing, names, stubs."""

import ast
import re
import importlib
import json
import io
import pathlib
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import tindrel

PACKAGE = pathlib.Path(tindrel.__file__).parent


@pytest.fixture(scope="module")
def gif_path(corpus):
    return corpus / "real/animated-red-blue.gif"  # 4 frames


def test_every_kind_of_source_gives_the_same_frames(gif_path):
    data = gif_path.read_bytes()
    with gif_path.open("rb") as opened:
        sources = [str(gif_path), gif_path, data, bytearray(data), memoryview(data),
                   io.BytesIO(data), opened]
        arrays = [tindrel.open(source)[:] for source in sources]
    for array in arrays[1:]:
        assert np.array_equal(array, arrays[0])
    with pytest.raises(TypeError, match="binary mode"):
        tindrel.open(io.StringIO("GIF89a"))


def test_missing_file_error_names_the_file(tmp_path):
    missing = tmp_path / "nowhere" / "cat.gif"
    with pytest.raises(FileNotFoundError) as raised:
        tindrel.open(missing)
    assert raised.value.filename == str(missing)
    assert str(missing) in str(raised.value)
    with pytest.raises(ValueError, match="text.gif"):
        (tmp_path / "text.gif").write_text("not a GIF at all")
        tindrel.open(tmp_path / "text.gif")


def test_closed_gif_refuses_frames_but_keeps_its_sizes(gif_path):
    with tindrel.open(gif_path) as gif:
        assert not gif.closed
        walk = iter(gif)
        next(walk)
    assert gif.closed and "closed" in repr(gif)
    for use in (lambda: gif[0], lambda: gif[1:], lambda: gif.frame(0), lambda: gif.frames([0]),
                lambda: iter(gif), lambda: next(walk)):
        with pytest.raises(ValueError, match="closed"):
            use()
    assert (gif.width, gif.height, len(gif)) == (64, 48, 4)
    gif.close()  # twice is harmless


def test_closed_gifs_hold_no_descriptor(gif_path):
    # 300 GIFs opened and closed one after another under a limit of 64 descriptors, in a child
    # so the limit does not reach this process.
    script = textwrap.dedent(f"""
        import resource, sys
        import tindrel
        resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64))
        gifs = []
        for i in range(150):
            gif = tindrel.open({str(gif_path)!r})
            gif.close()
            gifs.append(gif)
        for i in range(150):
            with tindrel.open({str(gif_path)!r}) as gif:
                gif[0]
            gifs.append(gif)
        print(len(gifs))
    """)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "300"


@pytest.mark.parametrize("key", [
    slice(2, 10, 2), slice(None), slice(None, None, -1), slice(-3, None), slice(1, -1),
    slice(10, 20), slice(3, 0, -2)])
def test_slices_select_as_lists_do(gif_path, key):
    gif = tindrel.open(gif_path)
    every = [gif[i] for i in range(len(gif))]
    picked = every[key]
    got = gif[key]
    assert got.shape == (len(picked), gif.height, gif.width, 4)
    for frame, expected in zip(got, picked):
        assert np.array_equal(frame, expected)
    assert np.array_equal(gif[-1], every[-1]) and np.array_equal(gif[-4], every[0])


def test_repr_says_what_the_gif_is(gif_path):
    assert repr(tindrel.open(gif_path)) == "<tindrel.Animation 64x48, 4 frames, loops 2 times>"


def test_namespace_holds_only_the_api():
    public = {name for name in dir(tindrel) if not name.startswith("_")}
    assert public <= {"Animation", "FramesDataset", "open", "split", "dask"}
    dask = importlib.import_module("tindrel.dask")
    assert {n for n in dir(dask) if not n.startswith("_")} == {"split_all"}


def test_stubs_list_what_the_module_has():
    assert (PACKAGE / "py.typed").exists()
    stubs = ast.parse((PACKAGE / "__init__.pyi").read_text())
    classes = {node.name: node for node in stubs.body if isinstance(node, ast.ClassDef)}
    functions = {node.name for node in stubs.body if isinstance(node, ast.FunctionDef)}
    assert functions == {"open", "split"}
    stubbed = {node.name for node in classes["Animation"].body if isinstance(node, ast.FunctionDef)}
    real = {name for name in dir(tindrel.Animation)
            if not name.startswith("_") or name in ("__len__", "__getitem__", "__iter__",
                                                    "__enter__", "__exit__")}
    assert stubbed == real
    stubbed = {node.name for node in classes["FramesDataset"].body
               if isinstance(node, ast.FunctionDef) and not node.name.startswith("_")}
    assert stubbed == {name for name in dir(tindrel.FramesDataset) if not name.startswith("_")}
    dask_stubs = ast.parse((PACKAGE / "dask.pyi").read_text())
    assert {node.name for node in dask_stubs.body if isinstance(node, ast.FunctionDef)} == {
        "split_all"}


def test_help_shows_docstrings():
    for thing in (tindrel, tindrel.open, tindrel.split, tindrel.Animation, tindrel.Animation.close,
                  tindrel.Animation.info, tindrel.Animation.frame_info, tindrel.Animation.timestamps,
                  tindrel.Animation.format, tindrel.FramesDataset,
                  tindrel.FramesDataset.set_epoch, tindrel.FramesDataset.indices):
        assert thing.__doc__ and len(thing.__doc__) > 20, thing


def test_split_takes_a_number_of_encoder_threads(gif_path, tmp_path):
    record = tindrel.split(gif_path, tmp_path, jobs=1)
    assert record["frameCount"] == 4
    with pytest.raises(ValueError, match="jobs"):
        tindrel.split(gif_path, tmp_path, jobs=0)


def test_split_all_tasks_use_one_encoder_thread_and_the_driver_keeps_the_manifest(
        gif_path, tmp_path, monkeypatch):
    from distributed import Client, LocalCluster

    dask = importlib.import_module("tindrel.dask")
    # Tasks may travel pickled, so the spy notes each task's thread count in a file.
    asked = tmp_path / "jobs.txt"
    real = dask._split_some

    def spying(*args):
        with asked.open("a") as note:
            note.write(f"{args[-1]}\n")
        return real(*args)

    monkeypatch.setattr(dask, "_split_some", spying)
    paths = []
    for i in range(5):
        paths.append(tmp_path / f"in/{i}.gif")
        paths[-1].parent.mkdir(exist_ok=True)
        paths[-1].write_bytes(gif_path.read_bytes())
    manifest = tmp_path / "manifest.jsonl"
    with LocalCluster(n_workers=1, threads_per_worker=2, processes=False,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        entries = dask.split_all(paths, tmp_path / "out", mirror=tmp_path / "in",
                                         client=client, batch=2, manifest=manifest)
    assert asked.read_text().split() == ["1", "1", "1"]
    assert [e["status"] for e in entries] == ["done"] * 5
    written = [json.loads(line) for line in manifest.read_text().splitlines()]
    assert sorted(written, key=lambda e: e["source"]) == sorted(entries, key=lambda e: e["source"])


def test_a_list_of_indices_picks_frames_and_other_keys_are_refused_clearly(gif_path):
    gif = tindrel.open(gif_path)
    for key in ([3, 0, 3], (1, -1), np.array([2, 1])):
        assert np.array_equal(gif[key], gif.frames(list(key)))
    assert np.array_equal(gif[np.int64(2)], gif[2])
    for key in (1.5, "0", None, [1.5], {0: 1}):
        with pytest.raises(TypeError, match="an int, a slice or a list of ints, not " +
                           re.escape(repr(key)[:20])):
            gif[key]
    with pytest.raises(IndexError):
        gif[[0, 4]]
