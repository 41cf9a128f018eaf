"""`cmake --install` puts the module where the target Python reads it, for any prefix."""

import os
import pathlib
import subprocess
import sys

import pytest

import gifmaker

SITE_DIR = pathlib.Path(__file__).parents[1] / "cmake" / "site_dir.py"


def site_dir(prefix):
    return subprocess.check_output([sys.executable, SITE_DIR, prefix], text=True).strip()


@pytest.mark.parametrize("prefix", ["/usr", "/usr/local"])
def test_system_prefixes_are_folders_python_reads(prefix):
    # The Python of a fresh login (-I: no PYTHONPATH, no user site) must list the folder.
    read = subprocess.check_output([sys.executable, "-I", "-c", "import site; "
                                    "print('\\n'.join(site.getsitepackages()))"], text=True)
    assert os.path.join(prefix, site_dir(prefix)) in read.split()


def test_installed_module_imports_from_its_prefix_alone(tmp_path):
    build = os.environ["TINDREL_BUILD_DIR"]
    prefix = tmp_path / "prefix"
    subprocess.run([os.environ.get("CMAKE_COMMAND", "cmake"), "--install", build, "--prefix",
                    prefix, "--component", "python"], check=True, capture_output=True)
    site = prefix / site_dir(prefix)
    gif = tmp_path / "two.gif"
    gif.write_bytes(gifmaker.pattern_gif(1, 2))
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    # -S: no site folders at all, so only the prefix's one (and the standard library) is read;
    # numpy comes from the system's folder, added after ours.
    script = ("import sys; sys.path.insert(0, sys.argv[1]); import site; "
              "site.addsitedir('/usr/lib/python3/dist-packages'); import tindrel; "
              "print(tindrel.__file__); print(len(tindrel.open(sys.argv[2])))")
    out = subprocess.check_output([sys.executable, "-S", "-c", script, site, gif], env=env,
                                  cwd=tmp_path, text=True).split()
    assert pathlib.Path(out[0]).parent == site / "tindrel"
    assert out[1] == "2"
