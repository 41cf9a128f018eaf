"""Browser-exact frames of animated GIFs, as numpy arrays or PNG folders."""

from ._tindrel import Animation, __version__, open

__all__ = ["Animation", "open", "__version__"]
