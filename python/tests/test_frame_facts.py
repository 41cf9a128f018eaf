"""What frames.json says about each frame, from an opened Animation: the same names and values,
played timing in seconds, and the source's format, canvas and length."""

import pytest

import tindrel
from gifmaker import gif


@pytest.mark.parametrize("name, format", [
    ("real/muybridge.gif", "gif"),
    ("edge/pillow-dispose_prev.gif", "gif"),
    ("real/hippopotamus.interlaced.truncated.gif", "gif"),
    ("anim/generated/p03.png", "apng"),
    ("anim/encoded/muybridge-lossy.webp", "webp"),
])
def test_frame_records_are_those_of_frames_json(corpus, tmp_path, name, format):
    source = corpus / name
    record = tindrel.split(source, tmp_path)
    expected = [{k: v for k, v in f.items() if k != "file"} for f in record["frames"]]
    with tindrel.open(source) as animation:
        # One frame asked alone, last to first, gives the same as the walk.
        for i in reversed(range(len(animation))):
            assert animation.info(i) == expected[i]
        assert animation.frame_info == expected
        # Kept after the walk; what a caller does to a record changes nothing.
        animation.frame_info[0]["delayMs"] = -1
        animation.info(-1)["index"] = -1
        assert animation.frame_info == expected and animation.info(-1) == expected[-1]
        assert animation.format == record["source"]["format"] == format
        assert animation.size == (record["width"], record["height"])
        assert animation.frame_count == len(animation) == record["frameCount"]
        ends = record.get("sourceEndsAt")
        assert animation.ends_early == (ends and {"byte": ends["byte"], "frame": ends["frame"],
                                                  "frame_cut": ends["frameCut"]})
        with pytest.raises(IndexError):
            animation.info(len(expected))
    for closed in (lambda: animation.info(0), lambda: animation.frame_info):
        with pytest.raises(ValueError, match="closed"):
            closed()


def test_timestamps_follow_the_played_delays():
    # Hundredths 0 and 1 play as 100 ms in browsers (and in PyAV's frame.time); 2 plays as 20.
    frames = [[f % 4] * 4 for f in range(4)]
    data = bytearray(gif(2, 2, frames, delay=0))
    graphic_controls = [i for i in range(len(data)) if data[i:i + 3] == b"\x21\xf9\x04"]
    for at, hundredths in zip(graphic_controls, (0, 1, 2, 7)):
        data[at + 4] = hundredths
    animation = tindrel.open(bytes(data))
    assert animation.delays_ms == [0, 10, 20, 70]
    assert animation.played_delays_ms == [100, 100, 20, 70]
    assert [f["playedDelayMs"] for f in animation.frame_info] == animation.played_delays_ms
    assert animation.timestamps == pytest.approx([0.0, 0.1, 0.2, 0.22])
