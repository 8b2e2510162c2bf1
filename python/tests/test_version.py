"""The package's version is the project's, written once in CMakeLists.txt:
the wheel's metadata (made by the build backend), the module and the command
line all carry the same."""

from __future__ import annotations

import importlib.util

import brenlow3
from conftest import SOURCE_DIR, run_cli


def _backend():
    path = SOURCE_DIR / "python" / "build_backend" / "brenlow3_build.py"
    spec = importlib.util.spec_from_file_location("brenlow3_build", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def test_the_wheel_metadata_names_the_module_version():
    backend = _backend()
    assert backend._version() == brenlow3.__version__
    assert f"\nVersion: {brenlow3.__version__}\n" in backend._metadata()


def test_the_command_line_names_the_module_version(tmp_path):
    shown = run_cli(["--version"], cwd=tmp_path)
    assert shown.returncode == 0, shown.stderr
    assert shown.stdout == f"brenlow3 {brenlow3.__version__}\n".encode()
