"""tindrel.open() on animated PNG, WebP and AVIF: the browser's frames, timing in milliseconds, still
pictures as one frame and a clear refusal of unknown formats."""
import json

import numpy as np
import pytest

import tindrel
from pngread import read_png


@pytest.mark.parametrize("name", [
    "generated/p03.png",
    "encoded/muybridge-ffmpeg.png",
    "generated/w02.webp",
    "encoded/muybridge-lossy.webp",
    "avif/f00-422-8b-l-ap.avif",
    "avif/f21-444-10b-f-a.avif",
])
def test_frames_and_delays_equal_the_browsers(corpus, name):
    source = corpus / "anim" / name
    expected = corpus / "anim/expected" / source.name
    browser = json.loads((expected / "frames.json").read_text())
    # By path and by bytes alike; the file name plays no part.
    for opened in (tindrel.open(source), tindrel.open(source.read_bytes())):
        with opened as animation:
            assert len(animation) == browser["frameCount"]
            assert animation.delays_ms == [d or 0 for d in browser["durations_ms"]]
            for i in reversed(range(len(animation))):
                want = read_png(expected / f"{i}.png")
                assert np.array_equal(animation[i], want), f"{name} frame {i}"


def test_still_picture_opens_as_one_frame_and_unknown_format_is_refused_clearly(corpus):
    still_png = corpus / "anim/expected/p03.png/0.png"
    with tindrel.open(still_png.read_bytes()) as still:
        assert (len(still), still.format, still.delays_ms) == (1, "png", [0])
        assert np.array_equal(still[0], read_png(still_png))
    # A 12-bit still AVIF, which the browser refuses, is one frame too.
    with tindrel.open(corpus / "anim/avif/f08-420-12b-l.avif") as still:
        assert (len(still), still.format, still.delays_ms) == (1, "avif", [0])
    with pytest.raises(ValueError, match="not a GIF file"):
        tindrel.open(b"BM" + bytes(64))
