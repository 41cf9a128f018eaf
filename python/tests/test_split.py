import json

import numpy as np
import pytest

import tindrel
from gifmaker import gif as make_gif, pattern_gif
from pngread import read_png


def test_split_writes_the_frames_and_returns_the_record(tmp_path):
    gif = tmp_path / "x.gif"
    gif.write_bytes(pattern_gif(seed=1, frame_count=5))
    record = tindrel.split(gif, tmp_path / "out")
    folder = tmp_path / "out/Split-x.gif"
    assert record == json.loads((folder / "frames.json").read_text())
    assert record["frameCount"] == 5 and record["source"]["name"] == "x.gif"
    animation = tindrel.open(gif)
    assert [f["delayMs"] for f in record["frames"]] == animation.delays_ms == [30] * 5
    assert animation.loop_count == 0
    for i, frame in enumerate(animation):
        assert np.array_equal(read_png(folder / f"{i}.png"), frame)


@pytest.mark.parametrize("duplicates, files", [
    ("keep", ["0.png", "1.png", "2.png", "3.png", "4.png"]),
    ("merge", ["0.png", "0.png", "2.png", "2.png", "4.png"]),
    ("once", ["0.png", "0.png", "2.png", "2.png", "0.png"]),
])
def test_split_writes_equal_pictures_as_asked_and_lists_every_frame(tmp_path, duplicates, files):
    a, b = [1, 2, 2, 1], [3, 3, 3, 3]
    gif = tmp_path / "d.gif"
    gif.write_bytes(make_gif(2, 2, [a, a, b, b, a]))
    record = tindrel.split(gif, tmp_path, duplicates=duplicates)
    folder = tmp_path / "Split-d.gif"
    assert [f["file"] for f in record["frames"]] == files
    assert sorted(p.name for p in folder.glob("*.png")) == sorted(set(files))
    with tindrel.open(gif) as animation:
        for frame, pixels in zip(record["frames"], animation):
            assert np.array_equal(read_png(folder / frame["file"]), pixels)
    with pytest.raises(ValueError, match="keep, merge or once"):
        tindrel.split(gif, tmp_path, duplicates="all")


def test_split_writes_webp_exactly_and_jpeg_over_the_background(tmp_path):
    gif = tmp_path / "f.gif"
    gif.write_bytes(pattern_gif(seed=3, frame_count=3))
    record = tindrel.split(gif, tmp_path / "w", format="webp")
    assert record["frameFormat"] == "webp" and "background" not in record
    with tindrel.open(gif) as animation:
        for frame, pixels in zip(record["frames"], animation):
            assert frame["file"].endswith(".webp")
            with tindrel.open(tmp_path / "w/Split-f.gif" / frame["file"]) as still:
                assert np.array_equal(still[0], pixels)
    record = tindrel.split(gif, tmp_path / "j", format="jpeg", quality=70, background="black")
    assert (record["frameFormat"], record["jpegQuality"], record["background"]) == (
        "jpeg", 70, "#000000")
    assert (tmp_path / "j/Split-f.gif/2.jpg").read_bytes()[:2] == b"\xff\xd8"
    for wrong, match in [(dict(format="gif"), "png, webp or jpeg"),
                         (dict(format="webp", quality=80), "for format='jpeg'"),
                         (dict(format="jpeg", quality=0), "quality from 1 to 100"),
                         (dict(format="webp", name="{i}.png"), "must end in .webp")]:
        with pytest.raises(ValueError, match=match):
            tindrel.split(gif, tmp_path / "bad", **wrong)



def test_compression_writes_the_commands_files_and_only_changes_the_bytes(tmp_path, corpus):
    """split(compression=) and split_all(compression=) write what tindrel-split --compression
    writes; smallest no more bytes than default, fast no fewer but by chance (level 2 can beat
    the default's deeper level by a byte on a small frame), the same pixels throughout."""
    import os
    import subprocess

    from distributed import Client
    from tindrel.dask import split_all

    gif = corpus / "real/muybridge.gif"
    split_exe = os.environ.get("TINDREL_SPLIT_EXE", "tindrel-split")
    sizes, records = {}, {}
    for compression in ("fast", "default", "smallest"):
        records[compression] = tindrel.split(gif, tmp_path / compression, compression=compression)
        subprocess.run([split_exe, "-q", "--compression", compression, "-o",
                        tmp_path / ("command-" + compression), gif], check=True)
        folder = tmp_path / compression / "Split-muybridge.gif"
        written = {p.name: p.read_bytes() for p in folder.iterdir()}
        by_command = tmp_path / ("command-" + compression) / "Split-muybridge.gif"
        assert written == {p.name: p.read_bytes() for p in by_command.iterdir()}, compression
        sizes[compression] = sum(len(b) for n, b in written.items() if n.endswith(".png"))
    assert sizes["smallest"] <= sizes["default"] <= sizes["fast"] * 1.001, sizes
    assert sizes["smallest"] < sizes["fast"], sizes
    assert records["fast"] == records["default"] == records["smallest"]
    with Client(processes=False, dashboard_address=None) as client:
        entries = split_all([gif], tmp_path / "dask", client=client, compression="smallest")
    assert [e["status"] for e in entries] == ["done"]
    dask_folder = tmp_path / "dask/Split-muybridge.gif"
    assert {p.name: p.read_bytes() for p in dask_folder.iterdir()} == {
        p.name: p.read_bytes() for p in (tmp_path / "smallest/Split-muybridge.gif").iterdir()}
    # A wrong choice names the right ones, before a file is written or a task is sent.
    with pytest.raises(ValueError, match="compression: fast, default or smallest, not \"best\""):
        tindrel.split(gif, tmp_path / "bad", compression="best")
    with pytest.raises(ValueError, match="fast, default or smallest"):
        split_all([gif], tmp_path / "bad", client=object(), compression="best")
    assert not (tmp_path / "bad").exists()

def test_split_of_chosen_frames_under_templated_names(tmp_path):
    gif = tmp_path / "x.gif"
    gif.write_bytes(pattern_gif(seed=2, frame_count=6))
    record = tindrel.split(gif, tmp_path, frames=[4, 1], name="frame-{i:03}.png")
    assert [(f["index"], f["file"]) for f in record["frames"]] == [
        (1, "frame-001.png"), (4, "frame-004.png")]
    assert sorted(p.name for p in (tmp_path / "Split-x.gif").iterdir()) == [
        "frame-001.png", "frame-004.png", "frames.json"]
    record = tindrel.split(gif, tmp_path / "other", frames="0-1,5-")
    assert [f["index"] for f in record["frames"]] == [0, 1, 5]


def test_ctrl_c_ends_a_wait_for_another_split_of_the_same_gif(tmp_path):
    import fcntl
    import hashlib
    import os
    import signal
    import threading

    gif = tmp_path / "x.gif"
    gif.write_bytes(pattern_gif(seed=4, frame_count=3))
    folder = tmp_path / "out/Split-x.gif"
    folder.mkdir(parents=True)
    data = gif.read_bytes()
    # The marker another process's split of the same GIF holds while it runs.
    with open(folder / ".tindrel-split", "w") as marker:
        marker.write(f"{len(data)} {hashlib.sha256(data).hexdigest()}\n")
        marker.flush()
        fcntl.flock(marker, fcntl.LOCK_EX)
        timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
        timer.start()
        try:
            with pytest.raises(KeyboardInterrupt):
                tindrel.split(gif, tmp_path / "out")
        finally:
            timer.cancel()
    assert sorted(p.name for p in folder.iterdir()) == [".tindrel-split"]


def test_split_of_frames_past_the_end(tmp_path):
    gif = tmp_path / "x.gif"
    gif.write_bytes(pattern_gif(seed=2, frame_count=6))
    tindrel.split(gif, tmp_path)
    folder = tmp_path / "Split-x.gif"
    before = {p.name: p.read_bytes() for p in folder.iterdir()}
    for frames in ([40], "6-", "7,9-12"):
        with pytest.raises(ValueError, match=r"names no frame of the file \(it has 6 frames\)"):
            tindrel.split(gif, tmp_path, frames=frames)
        assert {p.name: p.read_bytes() for p in folder.iterdir()} == before
    with pytest.warns(UserWarning, match=r"frames 6-9,40 are past the end"):
        record = tindrel.split(gif, tmp_path, frames="1,4-9,40")
    assert [f["index"] for f in record["frames"]] == [1, 4, 5]


@pytest.mark.parametrize("kwargs, error, reason", [
    ({"frames": "3-1"}, ValueError, "bad frame list"),
    ({"frames": [-1]}, ValueError, "start at 0"),
    ({"name": "same.png"}, ValueError, "bad name template"),
])
def test_split_refuses_bad_options(tmp_path, kwargs, error, reason):
    gif = tmp_path / "x.gif"
    gif.write_bytes(pattern_gif(seed=3, frame_count=2))
    with pytest.raises(error, match=reason):
        tindrel.split(gif, tmp_path / "out", **kwargs)


def test_split_raises_the_reason_of_a_failed_gif(tmp_path):
    (tmp_path / "bad.gif").write_bytes(b"GIF89a\x01")
    with pytest.raises(ValueError, match="bad.gif: not a readable image"):
        tindrel.split(tmp_path / "bad.gif", tmp_path / "out")
    with pytest.raises(FileNotFoundError, match="gone.gif"):
        tindrel.split(tmp_path / "gone.gif", tmp_path / "out")
    (tmp_path / "file").write_text("")
    with pytest.raises(OSError, match="folder not writable"):
        tindrel.split(tmp_path / "bad.gif", tmp_path / "file/out")


@pytest.mark.parametrize("columns, padding, trim", [(0, 0, False), (2, 3, False), (5, 1, True)])
def test_sheet_holds_every_frame_at_its_atlas_rectangle(columns, padding, trim):
    data = pattern_gif(seed=4, frame_count=5)
    with tindrel.open(data) as animation:
        pixels, atlas = animation.sheet(columns=columns, padding=padding, trim=trim)
        assert atlas["meta"]["size"] == {"w": pixels.shape[1], "h": pixels.shape[0]}
        assert atlas["animations"]["animation"] == [f"{i}.png" for i in range(5)]
        for i, frame in enumerate(animation):
            entry = atlas["frames"][f"{i}.png"]
            assert entry["duration"] == animation.played_delays_ms[i]
            r, s = entry["frame"], entry["spriteSourceSize"]
            drawn = np.zeros_like(frame)
            drawn[s["y"]:s["y"] + s["h"], s["x"]:s["x"] + s["w"]] = \
                pixels[r["y"]:r["y"] + r["h"], r["x"]:r["x"] + r["w"]]
            assert np.array_equal(drawn, frame)
        if columns:
            first, second = atlas["frames"]["0.png"]["frame"], atlas["frames"]["1.png"]["frame"]
            assert second["x"] == first["w"] + padding


@pytest.mark.parametrize("sheet, frame_files", [(True, 3), ("only", 0)])
def test_split_writes_the_sheet_as_tindrel_split_sheet(tmp_path, sheet, frame_files):
    gif = tmp_path / "s.gif"
    gif.write_bytes(pattern_gif(seed=4, frame_count=3))
    record = tindrel.split(gif, tmp_path, sheet=sheet, sheet_columns=1, sheet_padding=2,
                           sheet_trim=True)
    folder = tmp_path / "Split-s.gif"
    assert len([p for p in folder.glob("[0-9]*.png")]) == frame_files
    atlas = json.loads((folder / "sheet.json").read_text())
    assert list(atlas["animations"]["s.gif"]) == ["0.png", "1.png", "2.png"]
    assert record["sheet"] == {"only": sheet == "only", "columns": 1, "padding": 2, "max": 4096,
                               "trim": True, "frameNames": "{i}.png"}
    assert all(len(f["rgbaXxh128"]) == 32 for f in record["frames"])
    if sheet == "only":
        assert {f["file"] for f in record["frames"]} == {"sheet.png"}
    for wrong, match in [(dict(sheet="beside"), "False, True or 'only'"),
                         (dict(sheet=True, sheet_max=0), "sheet_max: 1 to 16384")]:
        with pytest.raises(ValueError, match=match):
            tindrel.split(gif, tmp_path / "bad", **wrong)
