"""Cut and damaged APNG and WebP through the module: tindrel.split's record and split_all's
entries say so as they do for a cut GIF, and ends_early agrees."""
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
