"""The build backend of pyproject.toml: builds the native module with the
project's CMake build and packs the package (with the solver library beside
the module) into a wheel. Only the standard library is used, so the build
needs nothing from the network."""

from __future__ import annotations

import base64
import csv
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile
from pathlib import Path

NAME = "brenlow3"
ROOT = Path(__file__).resolve().parents[2]


def _version() -> str:
    """The project's version, written once: project(Brenlow3 VERSION x.y.z)
    in the top CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"^\s*project\(\s*Brenlow3\s+VERSION\s+([0-9]+(?:\.[0-9]+)*)[\s)]", text, re.M)
    if found is None:
        raise RuntimeError(f"{ROOT / 'CMakeLists.txt'}: no project(Brenlow3 VERSION ...) line")
    return found.group(1)


def _tag() -> str:
    python = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{python}-{python}-{platform}"


def _metadata() -> str:
    return (
        "Metadata-Version: 2.1\n"
        f"Name: {NAME}\n"
        f"Version: {_version()}\n"
        "Summary: Exact solver for boards of the hidden-mine grid puzzle\n"
        "Requires-Python: >=3.9\n"
        "Requires-Dist: numpy\n"
        "Provides-Extra: cluster\n"
        "Requires-Dist: distributed; extra == \"cluster\"\n"
        "Requires-Dist: tqdm; extra == \"cluster\"\n"
    )


def _wheel_file() -> str:
    return f"Wheel-Version: 1.0\nGenerator: {NAME}_build\nRoot-Is-Purelib: false\nTag: {_tag()}\n"


def _run(command: list) -> None:
    print("+ " + " ".join(str(c) for c in command), file=sys.stderr, flush=True)
    subprocess.run(command, check=True)


def _build(stage: Path, build: Path) -> Path:
    """Builds the package and installs it into `stage`; returns the folder
    holding the installed package."""
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    _run(["cmake", "-S", str(ROOT), "-B", str(build), *generator,
          "-DCMAKE_BUILD_TYPE=Release",
          "-DBRENLOW3_BUILD_TESTS=OFF", "-DBRENLOW3_BUILD_BENCH=OFF", "-DBRENLOW3_BUILD_FRONTEND=OFF",
          "-DBRENLOW3_BUILD_FUZZ=OFF", "-DBRENLOW3_BUILD_PYTHON=ON",
          "-DBRENLOW3_PYTHON_BUNDLE_LIBRARY=ON", "-DBRENLOW3_PYTHON_INSTALL_DIR=site",
          f"-DPython3_EXECUTABLE={sys.executable}"])
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(8, os.cpu_count() or 1)))
    _run(["cmake", "--build", str(build), "--target", "brenlow3_python", "--parallel", jobs])
    _run(["cmake", "--install", str(build), "--component", "python", "--prefix", str(stage)])
    package = stage / "site" / NAME
    # The solver library, under the name the module asks for, beside it.
    for library in sorted((build / "bin").glob("libbrenlow3.so.*")):
        if library.name.count(".") == 2:  # libbrenlow3.so.MAJOR
            shutil.copyfile(library.resolve(), package / library.name)
    return stage / "site"


def _record_line(name: str, data: bytes) -> list:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return [name, f"sha256={digest}", str(len(data))]


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    info = Path(metadata_directory) / f"{NAME}-{_version()}.dist-info"
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata())
    (info / "WHEEL").write_text(_wheel_file())
    return info.name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    wheel_name = f"{NAME}-{version}-{_tag()}.whl"
    with tempfile.TemporaryDirectory(prefix="brenlow3-wheel-") as temporary:
        site = _build(Path(temporary) / "stage", Path(temporary) / "build")
        info = f"{NAME}-{version}.dist-info"
        records = []
        target = Path(wheel_directory) / wheel_name
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as wheel:
            for path in sorted((site / NAME).rglob("*")):
                if path.is_file() and "__pycache__" not in path.parts:
                    name = path.relative_to(site).as_posix()
                    data = path.read_bytes()
                    info_zip = zipfile.ZipInfo(name)
                    info_zip.external_attr = (path.stat().st_mode & 0o777) << 16
                    info_zip.compress_type = zipfile.ZIP_DEFLATED
                    wheel.writestr(info_zip, data)
                    records.append(_record_line(name, data))
            for name, text in [("METADATA", _metadata()), ("WHEEL", _wheel_file())]:
                data = text.encode()
                wheel.writestr(f"{info}/{name}", data)
                records.append(_record_line(f"{info}/{name}", data))
            out = io.StringIO()
            writer = csv.writer(out, lineterminator="\n")
            writer.writerows(records)
            writer.writerow([f"{info}/RECORD", "", ""])
            wheel.writestr(f"{info}/RECORD", out.getvalue())
    return wheel_name


def build_sdist(sdist_directory, config_settings=None):
    raise NotImplementedError("brenlow3 is installed from its source tree (pip install .); no sdist is made")
