"""tindrel.FramesDataset: clips of frames for training loops, as PyTorch's DataLoader takes them."""

import pickle

import numpy as np
import pytest

import tindrel
from gifmaker import gif, pattern_gif


@pytest.fixture
def clips(tmp_path):
    paths = []
    for seed, count in enumerate((5, 12, 3, 9)):
        paths.append(tmp_path / f"{seed}.gif")
        paths[-1].write_bytes(pattern_gif(seed, frame_count=count))
    return paths


def test_uniform_and_all_pick_the_frames_of_the_clip_with_their_delays(clips):
    uniform = tindrel.FramesDataset(clips, frames=4)
    every = tindrel.FramesDataset(clips, sample="all")
    assert len(uniform) == len(every) == 4
    for i, path in enumerate(clips):
        with tindrel.open(path) as clip:
            whole, played = clip[:], clip.played_delays_ms
        picked = uniform.indices(i, len(whole))
        assert picked[0] == 0 and picked[-1] == len(whole) - 1 and len(picked) == 4
        pixels, delays = uniform[i]
        assert pixels.dtype == np.uint8 and pixels.shape == (4, 5, 7, 4)
        assert np.array_equal(pixels, whole[picked])
        # Each picked frame shows until the next one starts; together, the clip's span.
        assert delays.sum() == sum(played[:picked[-1] + 1])
        assert delays[-1] == played[picked[-1]]
        pixels, delays = every[i]
        assert np.array_equal(pixels, whole) and list(delays) == played
    assert np.array_equal(uniform[-1][0], uniform[3][0])
    with pytest.raises(IndexError):
        uniform[4]


def test_random_samples_are_reproducible_by_seed_and_epoch(clips):
    drawn = tindrel.FramesDataset(clips, frames=3, sample="random", seed=7)
    again = tindrel.FramesDataset(clips, frames=3, sample="random", seed=7)
    picks = [drawn.indices(1, 12) for _ in range(3)]
    assert picks[0] == picks[1] == again.indices(1, 12) == sorted(set(picks[0]))
    assert np.array_equal(drawn[1][0], again[1][0])
    others = [tindrel.FramesDataset(clips, frames=3, sample="random", seed=s).indices(1, 12)
              for s in range(8)]
    assert len({tuple(p) for p in others}) > 1
    drawn.set_epoch(1)
    assert any(drawn.indices(i, 12) != again.indices(i, 12) for i in range(4))
    # A clip shorter than the draw repeats frames, still in order.
    assert drawn.indices(2, 2) == sorted(drawn.indices(2, 2)) and len(drawn.indices(2, 2)) == 3


def test_size_and_background_give_one_shape_for_every_clip(tmp_path):
    # A 2 x 2 clip whose first frame has one transparent pixel beside an opaque red one.
    frames = [[0, 1, 2, 3], [3, 2, 1, 0]]
    data = bytearray(gif(2, 2, frames, delay=4))
    at = data.index(b"\x21\xf9\x04")
    data[at + 3] |= 1  # frame 0: index 0 is transparent
    path = tmp_path / "t.gif"
    path.write_bytes(bytes(data))
    scaled = tindrel.FramesDataset([path], frames=2, size=(4, 6))[0][0]
    assert scaled.shape == (2, 4, 6, 4)
    assert np.array_equal(scaled[:, ::2, ::3], tindrel.open(path)[:])
    pixels, _ = tindrel.FramesDataset([path], frames=2, background=(10, 20, 30))[0]
    assert pixels.shape == (2, 2, 2, 3)
    assert list(pixels[0, 0, 0]) == [10, 20, 30] and list(pixels[0, 0, 1]) == [255, 0, 0]
    with pytest.raises(ValueError, match="sample"):
        tindrel.FramesDataset([path], sample="every")


def test_a_dataloader_with_spawned_workers_takes_it(clips):
    torch = pytest.importorskip("torch")
    from torch.utils.data import DataLoader

    dataset = tindrel.FramesDataset(clips, frames=3, sample="random", seed=3)
    assert len(pickle.dumps(dataset)) < 2000
    loader = DataLoader(dataset, batch_size=2, num_workers=2, multiprocessing_context="spawn")
    batches = list(loader)
    assert [tuple(pixels.shape) for pixels, _ in batches] == [(2, 3, 5, 7, 4)] * 2
    assert batches[0][0].dtype == torch.uint8
    for i in range(4):
        pixels, delays = batches[i // 2][0][i % 2], batches[i // 2][1][i % 2]
        expected = dataset[i]
        assert np.array_equal(pixels.numpy(), expected[0])
        assert np.array_equal(delays.numpy(), expected[1])


def test_every_kind_of_source_serves_every_epoch(clips):
    import io

    data = clips[1].read_bytes()
    dataset = tindrel.FramesDataset([clips[1], str(clips[1]), data, io.BytesIO(data)], frames=3)
    first = [dataset[i][0] for i in range(4)]
    for i in range(4):  # a file object read once still serves the next epoch
        assert np.array_equal(dataset[i][0], first[0]) and np.array_equal(first[i], first[0])
