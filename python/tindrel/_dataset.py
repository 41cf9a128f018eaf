"""Clips of frames for training loops: a plain sequence that PyTorch's DataLoader takes as it is."""

import numpy as np

from . import _sources
from . import open as _open

SAMPLES = ("uniform", "random", "all")


class FramesDataset:
    """Item i is frames of paths[i] as (pixels, delays_ms): pixels a uint8 array (T, H, W, 4) of
    straight RGBA, or (T, H, W, 3) composed over `background`; delays_ms an int64 array (T,):
    how long each picked frame shows when the clip is played as picked (the played time from
    its start to the next picked frame's; the last one's own played delay).

    paths: anything tindrel.open() takes, one per item (paths pickle small for worker
        processes; a file object is read whole here, since every item reads its source again).
    frames: T, the frames per item for "uniform" and "random".
    sample: "uniform" (T frames evenly spaced from the first to the last), "random" (T frames
        drawn without repeats, in order; with repeats when the clip has fewer) or "all" (every
        frame; T varies, so batch with batch_size=1 or a collate of your own).
    size: (height, width) to scale every frame to, nearest neighbour (no new colours); None
        keeps the canvas.
    background: (r, g, b) to compose the frames over (alpha dropped); None keeps RGBA.
    seed: "random" draws item i's frames from (seed, epoch, i) alone, so the same seed gives
        the same clips in any worker and any order; set_epoch() draws anew.

    Only the frames picked are composed, from the nearest frame that paints the whole canvas or
    a canvas kept on the way, never the rest of the clip after them."""

    def __init__(self, paths, frames=8, sample="uniform", size=None, background=None, seed=0):
        if sample not in SAMPLES:
            raise ValueError(f"sample must be one of {', '.join(SAMPLES)}, not {sample!r}")
        if sample != "all" and int(frames) < 1:
            raise ValueError("frames must be at least 1")
        if size is not None and (len(size) != 2 or min(size) < 1):
            raise ValueError("size is (height, width), both at least 1")
        if background is not None and len(background) != 3:
            raise ValueError("background is (r, g, b)")
        self.paths = [_sources.read(p)[1] if hasattr(p, "read") else p for p in paths]
        self.frames = int(frames)
        self.sample = sample
        self.size = None if size is None else (int(size[0]), int(size[1]))
        self.background = None if background is None else np.array(background, np.uint16)
        self.seed = seed
        self.epoch = 0

    def __len__(self):
        return len(self.paths)

    def set_epoch(self, epoch):
        """Makes "random" draw other frames (the same for the same epoch and seed)."""
        self.epoch = int(epoch)

    def indices(self, index, count):
        """The frames item `index` picks from a clip of `count` frames."""
        if self.sample == "all":
            return list(range(count))
        if self.sample == "uniform":
            return [int(i) for i in np.linspace(0, count - 1, self.frames).round()]
        rng = np.random.default_rng([self.seed, self.epoch, index])
        picked = rng.choice(count, self.frames, replace=count < self.frames)
        return sorted(int(i) for i in picked)

    def __getitem__(self, index):
        if not -len(self) <= index < len(self):
            raise IndexError(f"item {index} out of range ({len(self)} items)")
        index %= len(self)
        with _open(self.paths[index]) as clip:
            picked = self.indices(index, len(clip))
            pixels = clip.frames(picked)
            played = np.array(clip.played_delays_ms, np.int64)
        starts = np.concatenate([[0], np.cumsum(played)])
        ends = np.append(starts[picked[1:]], starts[picked[-1] + 1])
        delays = ends - starts[picked]
        if self.size is not None:
            rows = (np.arange(self.size[0]) * pixels.shape[1]) // self.size[0]
            columns = (np.arange(self.size[1]) * pixels.shape[2]) // self.size[1]
            pixels = pixels[:, rows[:, None], columns[None, :]]
        if self.background is not None:
            alpha = pixels[..., 3:].astype(np.uint16)
            mixed = pixels[..., :3] * alpha + self.background * (255 - alpha) + 127
            pixels = (mixed // 255).astype(np.uint8)
        return np.ascontiguousarray(pixels), delays

    def __repr__(self):
        return (f"<tindrel.FramesDataset {len(self)} clips, sample={self.sample!r}, "
                f"frames={self.frames}>")
