import os
import pathlib

import pytest

CORPUS = pathlib.Path(os.environ.get("TINDREL_CORPUS_DIR", pathlib.Path(__file__).parents[2] / "tests/corpus"))


@pytest.fixture(scope="session")
def corpus():
    if not (CORPUS / "README.md").exists():
        pytest.fail(f"GIF test corpus not found at {CORPUS}: set TINDREL_CORPUS_DIR")
    return CORPUS


def corpus_gif(corpus, name):
    """The GIF behind corpus/expected/<name>, wherever the corpus keeps it."""
    for folder in ("real", "edge", "conformance/serenity"):
        path = corpus / folder / f"{name}.gif"
        if path.exists():
            return path
    raise FileNotFoundError(name)
