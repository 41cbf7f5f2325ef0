"""Where the tests find the component and the shell: TVSTD_LIBRARY and
TVHOST when set, else the build tree TVSTD_BUILD (default: this tree's
native build)."""
import glob
import os
import shutil
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.environ.get("TVSTD_BUILD", os.path.join(ROOT, "build", "native"))

if "TVSTD_LIBRARY" not in os.environ:
    found = sorted(glob.glob(os.path.join(BUILD, "libtv553std.so*")), key=len)
    if found:
        os.environ["TVSTD_LIBRARY"] = found[0]

# An installed package comes first; else the one of this tree.
try:
    import tvstd  # noqa: F401
except ImportError:
    sys.path.insert(0, os.path.join(ROOT, "python"))
    import tvstd  # noqa: F401


def tvhost_path():
    path = os.environ.get("TVHOST") or os.path.join(BUILD, "tvhost")
    return path if os.path.exists(path) else shutil.which("tvhost")


@pytest.fixture
def component():
    c = tvstd.Component()
    yield c
    c.close()


@pytest.fixture
def in_tmp(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    return tmp_path
