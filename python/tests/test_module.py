import json
import threading

import numpy as np
import pytest

import tindrel
from conftest import corpus_gif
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
