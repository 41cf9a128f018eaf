import json
import builtins
import os
import pathlib
import threading

import numpy as np
import pytest

import tindrel
from conftest import corpus_gif
from gifmaker import pattern_gif
from pngread import read_png, same_pixels

# Small files that together show disposal, transparency, interlacing and frames off the canvas.
EXPECTED = [
    "animated-red-blue",
    "muybridge",
    "animated_transparent_frame_restoreprev_loop",
    "animated_transparent_loop_frames_out_of_bounds",
    "animated_loop_interlaced",
    "pillow-dispose_prev_first_frame",
    "wuffs-frame-out-of-bounds",
    "wuffs-zero-width-frame",
]


@pytest.mark.parametrize("name", EXPECTED)
def test_frames_equal_the_browsers(corpus, name):
    expected = corpus / "expected" / name
    info = json.loads((expected / "frames.json").read_text())
    animation = tindrel.open(corpus_gif(corpus, name))
    assert (animation.width, animation.height, len(animation)) == (
        info["width"], info["height"], info["frameCount"])
    for i, frame in enumerate(animation):
        assert frame.dtype == np.uint8 and frame.shape == (info["height"], info["width"], 4)
        assert same_pixels(frame, read_png(expected / f"{i}.png")), f"frame {i}"


def test_random_access_equals_the_walk(corpus):
    animation = tindrel.open(corpus / "real/gifplayer-muybridge.gif")
    walked = {i: frame for i, frame in enumerate(animation) if i in (0, 5, 120, 379)}
    wanted = [379, 5, 120, 5, 0, -1]
    sampled = tindrel.open(corpus / "real/gifplayer-muybridge.gif").frames(wanted)
    assert sampled.shape == (len(wanted), animation.height, animation.width, 4)
    for got, index in zip(sampled, wanted):
        assert np.array_equal(got, walked[index % len(animation)])
    assert np.array_equal(animation.frame(-1), walked[379])
    assert np.array_equal(animation[120], walked[120])


def test_opens_bytes_and_path_like_alike(corpus):
    path = corpus / "real/animated-red-blue.gif"
    from_bytes = tindrel.open(path.read_bytes())
    from_path = tindrel.open(path)
    from_text = tindrel.open(str(path))
    assert np.array_equal(from_bytes.frames(range(4)), from_path.frames(range(4)))
    assert np.array_equal(from_text.frame(2), from_path.frame(2))
    assert tindrel.open(bytearray(path.read_bytes())).width == from_path.width


def test_threads_share_one_animation(corpus):
    animation = tindrel.open(corpus / "real/muybridge.gif")
    reference = [frame.copy() for frame in animation]
    failures = []

    def read_backwards():
        for i in reversed(range(len(animation))):
            if not np.array_equal(animation.frame(i), reference[i]):
                failures.append(i)

    threads = [threading.Thread(target=read_backwards) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


@pytest.mark.parametrize("source, error, reason", [
    (b"", ValueError, "empty file"),
    (b"GIF89a", ValueError, "cut short"),
    (b"BM" + bytes(64), ValueError, "not a GIF file"),
    (b"\x89PNG\r\n\x1a\n" + bytes(64), ValueError, "PNG"),
    ("/no/such/file.gif", FileNotFoundError, "not found"),
    ("/", OSError, ""),
])
def test_bad_input_raises_with_the_reason(source, error, reason):
    with pytest.raises(error, match=reason):
        tindrel.open(source)


def test_frame_index_out_of_range(corpus):
    animation = tindrel.open(corpus / "real/animated-red-blue.gif")
    for index in (4, -5):
        with pytest.raises(IndexError):
            animation.frame(index)
    with pytest.raises(IndexError):
        animation.frames([0, 4])
    with pytest.raises(TypeError):
        tindrel.open(12)


def _cut(path):
    os.truncate(path, os.path.getsize(path) // 2)


def _emptied(path):
    os.truncate(path, 0)


def _rewritten_time_put_back(path):
    # Other bytes of the same size, and the modification time as it was.
    data = path.read_bytes()
    before = os.stat(path)
    path.write_bytes(bytes(b ^ 0x01 if i > 40 else b for i, b in enumerate(data)))
    os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns))


@pytest.mark.parametrize("change", [_cut, _emptied, _rewritten_time_put_back])
def test_a_file_changed_after_open_raises_instead_of_wrong_pixels(tmp_path, change):
    path = tmp_path / "a.gif"
    path.write_bytes(pattern_gif(3, 40, width=64, height=48))
    animation = tindrel.open(path)
    animation[0]
    change(path)
    with pytest.raises(OSError, match="changed while it was being read"):
        animation[39]
    with pytest.raises(OSError):
        animation.frames([0, 1])


def test_metadata_alone_leaves_an_open_animation_readable(tmp_path):
    path = tmp_path / "a.gif"
    path.write_bytes(pattern_gif(3, 40, width=64, height=48))
    animation = tindrel.open(path)
    first = animation[0]
    os.chmod(path, 0o600)
    os.utime(path, ns=(12345, os.stat(path).st_mtime_ns))
    os.link(path, tmp_path / "b.gif")
    os.rename(path, tmp_path / "c.gif")
    os.unlink(tmp_path / "c.gif")
    assert np.array_equal(animation[0], first)
    assert np.array_equal(animation[39], tindrel.open(tmp_path / "b.gif")[39])


def test_a_cut_file_says_where_it_ends(tmp_path):
    whole = pattern_gif(3, 4)
    path = tmp_path / "cut.gif"
    path.write_bytes(whole[:len(whole) - 6])
    animation = tindrel.open(path)
    assert len(animation) == 4
    assert animation.ends_early == {"byte": len(whole) - 6, "frame": 3, "frame_cut": True}
    assert tindrel.open(whole).ends_early is None
    record = tindrel.split(path, tmp_path / "out")
    assert record["sourceEnds"] == "early"
    assert record["sourceEndsAt"] == {"byte": len(whole) - 6, "frame": 3, "frameCut": True}


@pytest.mark.parametrize("view", [
    lambda data: memoryview(data)[::-1],
    lambda data: memoryview(data)[::2],
    lambda data: memoryview(bytearray(data) * 2)[::2],
])
def test_memoryviews_with_strides_are_read_in_their_order(view):
    data = pattern_gif(5, 3)
    # A reversed or stepped view is read as the bytes it shows, never past the buffer.
    shown = bytes(view(data))
    if shown == data:
        assert len(tindrel.open(view(data))) == 3
    else:
        with pytest.raises(ValueError):
            tindrel.open(view(data))
    doubled = memoryview(bytes(b for byte in data for b in (byte, 0)))[::2]
    assert len(tindrel.open(doubled)) == 3
    assert np.array_equal(tindrel.open(doubled)[2], tindrel.open(data)[2])


def test_file_names_that_are_not_utf8_are_kept(tmp_path):
    raw = os.fsencode(tmp_path) + b"/caf\xe9 \xff.gif"
    with builtins.open(raw, "wb") as out:
        out.write(pattern_gif(2, 3))
    as_str = os.fsdecode(raw)
    # open() takes bytes as the GIF's own bytes, so its paths are str or os.PathLike.
    for path in (as_str, pathlib.Path(as_str)):
        assert len(tindrel.open(path)) == 3
    record = tindrel.split(as_str, tmp_path / "out")
    assert os.fsencode(record["source"]["name"]) == b"caf\xe9 \xff.gif"
    assert os.path.exists(os.path.join(tmp_path, "out", "Split-" + os.fsdecode(b"caf\xe9 \xff.gif"), "0.png"))
    lines = tindrel._tindrel._split_batch([as_str, raw], os.fsencode(tmp_path / "batch"),
                                          skip_done=False)
    for line in lines:
        entry = json.loads(line)
        assert entry["status"] == "done", entry
        assert os.fsencode(entry["source"]) == raw
        assert os.path.isdir(os.fsencode(entry["folder"]))


def test_frames_are_decoded_on_the_calling_thread():
    # A process of a data loader counts CPU: a decode-ahead thread's hand-offs cost more of it
    # than the wait they save (bench/README.md), so no thread of the module's own is started.
    threads = len(os.listdir("/proc/self/task"))
    with tindrel.open(pattern_gif(4, 40, width=64, height=64)) as animation:
        for _ in animation:
            pass
        animation[10]
        assert len(os.listdir("/proc/self/task")) == threads
