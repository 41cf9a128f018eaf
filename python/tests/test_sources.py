"""The same sources in every call (paths, bytes of any buffer, file objects), stills as one
frame, bounded reads of file objects and Python's own errors for folders."""

import errno
import io
import os
import struct

import numpy as np
import pytest

import tindrel
from gifmaker import pattern_gif
from pngread import read_png


def still_webp(corpus):
    """The first frame of a lossless animated WebP as a still WebP of its own."""
    data = (corpus / "anim/encoded/muybridge-lossless.webp").read_bytes()
    at = 12
    while data[at:at + 4] != b"ANMF":
        at += 8 + struct.unpack("<I", data[at + 4:at + 8])[0]
    size = struct.unpack("<I", data[at + 4 + 16 + 8:at + 4 + 16 + 12])[0]
    chunk = data[at + 8 + 16:at + 8 + 16 + 8 + size + (size & 1)]
    assert chunk[:4] == b"VP8L"
    return b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk


def sources_of(path):
    data = path.read_bytes()
    return {"str": str(path), "Path": path, "bytes": data, "bytearray": bytearray(data),
            "memoryview": memoryview(data), "numpy": np.frombuffer(data, np.uint8),
            "reversed numpy": np.frombuffer(data[::-1], np.uint8)[::-1],
            "BytesIO": io.BytesIO(data), "file": path.open("rb"),
            # A path that os.fspath() gives as bytes, not the file's bytes.
            "bytes DirEntry": next(entry for entry in os.scandir(os.fsencode(path.parent))
                                   if entry.name == os.fsencode(path.name))}


@pytest.mark.parametrize("kind", ["str", "Path", "bytes", "bytearray", "memoryview", "numpy",
                                  "reversed numpy", "BytesIO", "file", "bytes DirEntry"])
def test_open_and_split_take_every_kind_of_source(tmp_path, kind):
    path = tmp_path / "x.gif"
    path.write_bytes(pattern_gif(seed=4, frame_count=3))
    expected = tindrel.open(path)[:]
    assert np.array_equal(tindrel.open(sources_of(path)[kind])[:], expected)
    record = tindrel.split(sources_of(path)[kind], tmp_path / "out")
    # Bytes have no name of their own; a file object has its file's.
    name = "x.gif" if kind in ("str", "Path", "file", "bytes DirEntry") else "untitled.gif"
    assert record["source"]["name"] == name and record["frameCount"] == 3
    for i in range(3):
        assert np.array_equal(read_png(tmp_path / "out" / f"Split-{name}/{i}.png"), expected[i])
    if kind not in ("str", "Path", "bytes DirEntry"):
        named = tindrel.split(sources_of(path)[kind], tmp_path / "named", source_name="y.gif")
        assert (tmp_path / "named/Split-y.gif/frames.json").exists()
        assert named["frames"] == record["frames"]


@pytest.mark.parametrize("still", ["png", "webp", "gif"])
def test_stills_are_one_frame_everywhere(corpus, tmp_path, still):
    data = {"png": (corpus / "anim/expected/p03.png/0.png").read_bytes(),
            "webp": still_webp(corpus),
            "gif": pattern_gif(seed=5, frame_count=1)}[still]
    path = tmp_path / f"still.{still}"
    path.write_bytes(data)
    for source in (path, data):
        with tindrel.open(source) as image:
            assert (len(image), image.format) == (1, still)
            frame = image[0]
    record = tindrel.split(path, tmp_path / "out")
    assert record["frameCount"] == 1 and record["source"]["format"] == still
    assert np.array_equal(read_png(tmp_path / f"out/Split-still.{still}/0.png"), frame)


def test_sources_that_are_not_bytes_or_paths_are_refused_clearly(tmp_path):
    for call in (tindrel.open, lambda source: tindrel.split(source, tmp_path)):
        with pytest.raises(TypeError, match="uint8"):
            call(np.zeros(16, np.float32))
        with pytest.raises(TypeError, match="not int"):
            call(42)
        # The bytes' reason names no temporary file and shows no binary.
        with pytest.raises(ValueError) as raised:
            call(b"\x01\x02not an image at all")
        assert "tmp" not in str(raised.value) and "\\x01" not in str(raised.value)
    with pytest.raises(ValueError, match="plain file name"):
        tindrel.split(pattern_gif(seed=1, frame_count=1), tmp_path, source_name="../x.gif")


def test_a_folder_is_an_is_a_directory_error(tmp_path):
    folder = tmp_path / "cat.gif"
    folder.mkdir()
    for call in (tindrel.open, lambda path: tindrel.split(path, tmp_path / "out")):
        with pytest.raises(IsADirectoryError) as raised:
            call(folder)
        assert raised.value.errno == errno.EISDIR and raised.value.filename == str(folder)


class Endless(io.RawIOBase):
    """A stream that starts with `head` and never ends, noting what each read asked for."""

    def __init__(self, head):
        self.head = head
        self.asked = []

    def readable(self):
        return True

    def read(self, size=-1):
        self.asked.append(size)
        piece = bytes(max(size, len(self.head)))
        return self.head + piece[len(self.head):] if len(self.asked) == 1 else piece


def test_file_objects_are_read_in_bounded_pieces_under_the_size_limit(monkeypatch, tmp_path):
    from tindrel import _sources

    monkeypatch.setattr(_sources, "MAX_BYTES", 5 << 20)
    endless = Endless(b"GIF89a")
    with pytest.raises(ValueError, match="file too large"):
        tindrel.open(endless)
    assert all(0 < size <= _sources.PIECE_BYTES for size in endless.asked)
    assert sum(endless.asked) <= (5 << 20) + 1
    # A stream that is no image at all is refused at its first piece.
    zeros = Endless(b"")
    with pytest.raises(ValueError, match="not a GIF"):
        tindrel.open(zeros)
    assert len(zeros.asked) == 1
    with open("/dev/zero", "rb") as device, pytest.raises(ValueError, match="not a GIF"):
        tindrel.split(device, tmp_path)
