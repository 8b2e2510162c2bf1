"""The type stubs against the runtime: mypy's stubtest when mypy is there
(apart from what pybind11's classes always show it), else the names of the
stubs against the names of the modules; and the types they give."""

from __future__ import annotations

import ast
import importlib
import importlib.util
import subprocess
import sys
from pathlib import Path

import pytest

import brenlow3
from conftest import python_env

PACKAGE = Path(brenlow3.__file__).resolve().parent
ALLOWLIST = Path(__file__).resolve().parent / "stubtest_allowlist.txt"
HAS_MYPY = importlib.util.find_spec("mypy") is not None


def mypy_config(tmp: Path) -> Path:
    # numpy's stubs are there; pandas and tqdm (optional) may have none.
    config = tmp / "mypy.ini"
    config.write_text("[mypy]\nignore_missing_imports = True\ncache_dir = " + str(tmp / "cache") + "\n")
    return config


@pytest.mark.skipif(not HAS_MYPY, reason="mypy is not installed (Debian: python3-mypy)")
def test_stubtest_finds_the_stubs_and_the_runtime_the_same(tmp):
    done = subprocess.run([sys.executable, "-m", "mypy.stubtest", "brenlow3", "--allowlist", str(ALLOWLIST),
                           "--mypy-config-file", str(mypy_config(tmp))], capture_output=True, env=python_env(),
                          cwd=tmp, timeout=600)
    assert done.returncode == 0, done.stdout.decode() + done.stderr.decode()


@pytest.mark.skipif(not HAS_MYPY, reason="mypy is not installed (Debian: python3-mypy)")
def test_the_stubs_type_each_statistic_and_figure(tmp):
    program = tmp / "use.py"
    program.write_text(
        "import brenlow3\n"
        "r = brenlow3.solve(brenlow3.Board([['1', '?']]))\n"
        "cycles: int = r.statistics['KPCycles']\n"
        "percent: float = r.statistics['ComboPercent'] or 0.0\n"
        "r.statistics['NoSuchKey']\n"
        "p = brenlow3.play('beginner', games=1)\n"
        "columns: int = p.columns\n"
        "first: int = p.losses['first_guess']\n"
        "p.cols\n"
        "b = brenlow3.Board.from_array([[1.5]])\n"
        "many = brenlow3.solve_many([], on_error='return')\n"
        "reveal_type(many)\n")
    done = subprocess.run([sys.executable, "-m", "mypy", "--config-file", str(mypy_config(tmp)), str(program)],
                          capture_output=True, env=python_env(), cwd=tmp, timeout=600)
    errors = [line for line in done.stdout.decode().splitlines() if ": error:" in line or ": note:" in line]
    assert [line.split(":")[1] for line in errors] == ["5", "9", "10", "12"], done.stdout.decode()
    assert '"NoSuchKey"' in errors[0] and '"cols"' in errors[1]
    assert "Union[brenlow3._native.SolveResult, brenlow3._native.Error]" in errors[3]


def stub_names(path: Path) -> dict:
    """The names a stub declares: top-level, and for each class its own."""
    names = {}
    for node in ast.parse(path.read_text()).body:
        if isinstance(node, ast.ClassDef):
            names[node.name] = {item.name for item in node.body if isinstance(item, (ast.FunctionDef, ast.AnnAssign))
                                and not isinstance(item, ast.AnnAssign)} | {
                item.target.id for item in node.body if isinstance(item, ast.AnnAssign)}
        elif isinstance(node, ast.FunctionDef):
            names[node.name] = set()
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = set()
        elif isinstance(node, ast.ImportFrom) and node.module and node.level == 1:
            for alias in node.names:
                if alias.asname == alias.name:
                    names[alias.name] = set()
    return names


@pytest.mark.parametrize("module", ["brenlow3", "brenlow3._native", "brenlow3.play_result"])
def test_every_name_of_the_stubs_is_at_runtime_and_every_public_one_in_them(module):
    runtime = importlib.import_module(module)
    stub = PACKAGE / ("__init__.pyi" if module == "brenlow3" else module.split(".")[-1] + ".pyi")
    declared = stub_names(stub)
    for name, members in declared.items():
        if name.startswith("_") and not name.startswith("__"):
            continue  # the stubs' own aliases
        assert hasattr(runtime, name), f"{module}.{name} is in the stub only"
        for member in members:
            if member not in ("kind", "file", "row", "column", "detail", "name"):  # set on each instance
                assert hasattr(getattr(runtime, name), member), f"{module}.{name}.{member} is in the stub only"
    public = getattr(runtime, "__all__", None) or [n for n in vars(runtime) if not n.startswith("_")]
    for name in public:
        value = getattr(runtime, name)
        if getattr(value, "__module__", module) in (module, "brenlow3") and not isinstance(value, type(sys)):
            assert name in declared, f"{module}.{name} has no stub"
