"""Calls of every public name, for mypy to check against the stubs (it is never run)."""

import io
import pickle
from typing import Any

import numpy as np
import numpy.typing as npt

import tindrel
import tindrel.dask


def facts(path: str) -> tuple[str, int, float, int]:
    with tindrel.open(path) as gif:
        record: dict[str, int | str] = gif.info(-1)
        width, height = gif.size
        first: npt.NDArray[np.uint8] = gif[0]
        picked = gif[[0, len(gif) - 1]]
        assert gif.frames(np.array([0, 1])).shape == gif[np.array([0, 1])].shape
        sliced = gif[::2]
        assert picked.shape[0] == 2 and sliced.ndim == 4 and first.ndim == 3
        assert all(isinstance(r["index"], int) for r in gif.frame_info)
        return gif.format, gif.frame_count, gif.timestamps[-1], int(record["delayMs"]) + width


def sources(data: bytes) -> list[tindrel.Animation]:
    arrays = np.frombuffer(data, np.uint8)
    opened = [tindrel.open(data), tindrel.open(io.BytesIO(data)), tindrel.open(arrays)]
    return [pickle.loads(pickle.dumps(gif)) for gif in opened]


def training(paths: list[str]) -> int:
    dataset = tindrel.FramesDataset(paths, frames=4, sample="random", size=(64, 64),
                                    background=(0, 0, 0), seed=1)
    dataset.set_epoch(2)
    pixels, delays = dataset[0]
    return len(dataset) + int(pixels.shape[0]) + int(delays.sum())


def splitting(data: bytes, paths: list[str]) -> list[dict[str, Any]]:
    record = tindrel.split(data, "out", frames=[0, 2], source_name="clip.gif", jobs=1)
    assert record["frameCount"] == 2
    return tindrel.dask.split_all(paths, "out", batch=8)
