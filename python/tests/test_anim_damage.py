"""Cut and damaged APNG and WebP through the module: tindrel.split's record and split_all's
entries say so as they do for a cut GIF, and ends_early agrees; a frame whose data does not
decode ends the file there, whatever a caller reads first."""
import zlib

import numpy as np
import pytest

import tindrel

# (file, bytes kept, whole frames before the cut)
CUTS = [
    ("generated/p05.png", 480, 1),
    ("generated/p05.png", 5200, 2),
    ("generated/p05.png", 7100, 5),
    ("generated/v01.webp", 600, 3),
    ("generated/v01.webp", 1500, 5),
]


@pytest.mark.parametrize("name,keep,frames", CUTS)
def test_a_cut_file_is_recorded_as_cut(corpus, tmp_path, name, keep, frames):
    data = (corpus / "anim" / name).read_bytes()[:keep]
    with tindrel.open(data) as animation:
        assert len(animation) == frames
        assert animation.ends_early == {"byte": keep, "frame": frames, "frame_cut": False}
    record = tindrel.split(data, tmp_path, source_name="x")
    assert record["sourceEnds"] == "early"
    assert record["sourceEndsAt"] == {"byte": keep, "frame": frames, "frameCut": False}
    assert sorted(p.name for p in (tmp_path / "Split-x").glob("*.png")) == sorted(
        f"{i}.png" for i in range(frames))


def test_split_all_reports_cut_files_as_cut(corpus, tmp_path):
    from distributed import Client
    from tindrel.dask import split_all

    paths = []
    for i, (name, keep, _) in enumerate(CUTS):
        paths.append(tmp_path / f"in/{i}-{name.split('/')[-1]}")
        paths[-1].parent.mkdir(exist_ok=True)
        paths[-1].write_bytes((corpus / "anim" / name).read_bytes()[:keep])
    whole = tmp_path / "in/whole.webp"
    whole.write_bytes((corpus / "anim/generated/v01.webp").read_bytes())
    with Client(processes=False, dashboard_address=None) as client:
        entries = split_all(paths + [whole], tmp_path / "out", client=client, batch=2)
    assert [e["status"] for e in entries] == ["cut"] * len(CUTS) + ["done"]
    assert [e["frames"] for e in entries] == [frames for _, _, frames in CUTS] + [7]
    assert all(e["reason"].startswith("the file ends early, at byte") for e in entries[:-1])


def png_chunk_halved(data, kind, nth):
    """The PNG with its nth chunk of `kind` holding the first half of its data (an fdAT keeps its
    sequence number), its length and CRC true: a zlib stream cut short under a good CRC."""
    at = 8
    while at + 12 <= len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        if data[at + 4:at + 8] == kind:
            if nth == 0:
                keep = 4 + (length - 4) // 2 if kind == b"fdAT" else length // 2
                body = data[at + 4:at + 8 + keep]
                return (data[:at] + keep.to_bytes(4, "big") + body +
                        zlib.crc32(body).to_bytes(4, "big") + data[at + 12 + length:])
            nth -= 1
        at += 12 + length
    raise ValueError(kind)


def webp_chunk_halved(data, kind, nth):
    """The WebP with the nth `kind` chunk of its frames cut to half, every size around it true."""
    def size(at):
        return int.from_bytes(data[at + 4:at + 8], "little")

    def padded(n):
        return n + (n & 1)

    at = 12
    while at + 8 <= len(data):
        if data[at:at + 4] == b"ANMF":
            inner = at + 8 + 16
            while inner < at + 8 + size(at):
                if data[inner:inner + 4] == kind and nth == 0:
                    keep = (size(inner) // 2) & ~1
                    less = padded(size(inner)) - keep
                    out = bytearray(data[:inner + 8 + keep] + data[inner + 8 + padded(size(inner)):])
                    for where, value in ((inner, keep), (at, size(at) - less), (0, size(0) - less)):
                        out[where + 4:where + 8] = value.to_bytes(4, "little")
                    return bytes(out)
                nth -= data[inner:inner + 4] == kind
                inner += 8 + padded(size(inner))
        at += 8 + padded(size(at))
    raise ValueError(kind)


# (file, its damaged bytes, the frames before the one that does not decode)
UNDECODABLE = [
    ("generated/p05.png", lambda data: png_chunk_halved(data, b"fdAT", 2), 3),
    ("generated/p05.png", lambda data: png_chunk_halved(data, b"fdAT", 0), 1),
    ("generated/v01.webp", lambda data: webp_chunk_halved(data, b"VP8 ", 1), 2),
    # Frames after the damage that need no frame before them (frame 14; 9, 14, ...): composing
    # them paints no damaged frame, so the frames passed over must be checked.
    ("encoded/muybridge-ffmpeg.png", lambda data: png_chunk_halved(data, b"fdAT", 3), 4),
    ("encoded/muybridge-lossy.webp", lambda data: webp_chunk_halved(data, b"VP8 ", 6), 6),
]

# What a caller may do first with a freshly opened file: each must meet the damage where the
# check at open would have (the module checks frames as it composes them, and the rest when asked).
FIRST_USES = {
    "len": len,
    "walk": list,
    "all frames": lambda animation: animation[:],
    "a slice": lambda animation: animation[1::2],
    "the last frame": lambda animation: animation[-1],
    "frame 1": lambda animation: animation[1] if len(animation) > 1 else None,
    "delays": lambda animation: animation.delays_ms,
    "format": lambda animation: animation.format,
    "repr": repr,
}


@pytest.mark.parametrize("name,damage,frames", UNDECODABLE)
@pytest.mark.parametrize("first_use", FIRST_USES.values(), ids=FIRST_USES.keys())
def test_a_frame_that_does_not_decode_ends_the_file_whatever_is_read_first(
        corpus, tmp_path, name, damage, frames, first_use):
    whole = (corpus / "anim" / name).read_bytes()
    data = damage(whole)
    # A split with a sheet checks every frame at open: the answers to agree with.
    record = tindrel.split(data, tmp_path, source_name="x", sheet=True)
    assert record["frameCount"] == frames
    with tindrel.open(whole) as intact, tindrel.open(data) as animation:
        first_use(animation)
        assert len(animation) == frames
        assert animation.ends_early == {"byte": len(data), "frame": frames, "frame_cut": False}
        assert animation.format == record["source"]["format"]
        assert animation.loop_count == record.get("loopCount")
        assert animation.delays_ms == [f["delayMs"] for f in record["frames"]]
        assert np.array_equal(animation[:], intact[:frames])
        assert np.array_equal(np.stack(list(animation)), intact[:frames])
        with pytest.raises(IndexError):
            animation[frames]


@pytest.mark.parametrize("name,damage,frames", [u for u in UNDECODABLE if u[2] > 1])
def test_frames_past_the_damage_are_refused_before_the_count_is_asked(corpus, name, damage,
                                                                      frames):
    data = damage((corpus / "anim" / name).read_bytes())
    far = len(tindrel.open(corpus / "anim" / name)) - 1
    for far_first in (lambda a: a[far], lambda a: a.frames([0, far]), lambda a: a[frames]):
        with tindrel.open(data) as animation:
            with pytest.raises(IndexError, match=f"has {frames} frames"):
                far_first(animation)
    with tindrel.open(data) as animation:
        animation[frames - 1]
        animation.close()
        assert len(animation) == frames  # closing settles what is still unknown


def test_a_first_frame_that_does_not_decode_is_refused_at_open(corpus):
    data = png_chunk_halved((corpus / "anim/generated/p05.png").read_bytes(), b"IDAT", 0)
    with pytest.raises(ValueError, match="frame 0 does not decode"):
        tindrel.open(data)
