import os
from typing import Any, Iterable, Literal, Optional, Sequence, Union

_Path = Union[str, os.PathLike[str]]

__all__ = ["split_all"]

def split_all(
    paths: Iterable[_Path],
    out_dir: _Path,
    mirror: Optional[_Path] = None,
    client: Any = None,
    batch: int = 64,
    skip_done: bool = True,
    frames: Union[None, str, Sequence[int]] = None,
    name: Optional[str] = None,
    jobs: int = 1,
    manifest: Optional[_Path] = None,
    duplicates: Literal["keep", "merge", "once"] = "keep",
    format: Literal["png", "webp", "jpeg"] = "png",
    quality: Optional[int] = None,
    background: Optional[str] = None,
) -> list[dict[str, Any]]: ...
