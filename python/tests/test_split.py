import json

import numpy as np
import pytest

import tindrel
from gifmaker import pattern_gif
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
