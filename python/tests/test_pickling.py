"""An Animation pickles as its source, so it goes to worker processes that Python spawns."""

import multiprocessing
import pickle

import pytest

import tindrel
import workers
from gifmaker import pattern_gif


def test_animations_travel_to_spawned_workers(corpus, tmp_path):
    path = tmp_path / "x.gif"
    path.write_bytes(pattern_gif(seed=6, frame_count=5))
    webp = corpus / "anim/encoded/muybridge-lossy.webp"
    sent = [tindrel.open(path), tindrel.open(path.read_bytes()), tindrel.open(webp.open("rb"))]
    expected = [workers.frame_digests(animation) for animation in sent]
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        assert pool.map(workers.frame_digests, sent) == expected


def test_a_path_pickles_as_the_path_and_bytes_as_the_bytes(tmp_path):
    path = tmp_path / "x.gif"
    data = pattern_gif(seed=7, frame_count=2)
    path.write_bytes(data)
    by_path = pickle.dumps(tindrel.open(path))
    assert len(by_path) < 200 and data not in by_path
    assert data in pickle.dumps(tindrel.open(bytearray(data)))
    # A path opens again: the file as it is then.
    path.write_bytes(pattern_gif(seed=7, frame_count=4))
    assert len(pickle.loads(by_path)) == 4
    closed = tindrel.open(data)
    closed.close()
    with pytest.raises(ValueError, match="closed"):
        pickle.dumps(closed)
