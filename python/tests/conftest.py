"""Shared by the package's tests: where the command line and the example and
conformance boards are, running the command line, game states made up for
the tests, and Ctrl+C pressed on a script in a process of its own."""

from __future__ import annotations

import json
import os
import random
import signal
import subprocess
import sys
import time
from pathlib import Path
from typing import Callable, Iterator, List, Optional, Sequence

import pytest

SOURCE_DIR = Path(os.environ.get("BRENLOW3_SOURCE_DIR", Path(__file__).resolve().parents[2]))
EXAMPLES = sorted((SOURCE_DIR / "examples").glob("*.csv"))
CONFORMANCE = sorted(p for p in (SOURCE_DIR / "tests" / "data" / "conformance").iterdir() if p.is_dir())


def cli_path() -> str:
    path = os.environ.get("BRENLOW3_CLI")
    if not path:
        path = str(SOURCE_DIR / "build" / "bin" / "brenlow3")
    return path


def run_cli(args: Sequence[str], cwd: Path, timeout: float = 120) -> subprocess.CompletedProcess:
    return subprocess.run([cli_path(), *args], cwd=cwd, capture_output=True, timeout=timeout)


def conformance_args(case: Path) -> List[str]:
    args = case / "args"
    return args.read_text().split() if args.exists() else []


def expected_json(case: Path) -> dict:
    return json.loads((case / "expected.json").read_text())


def game_state(rows: int, columns: int, seed: int, density: float = 0.2) -> str:
    """A board as a player sees it: mines on about `density` of the cells,
    the area around a safe start opened, then further safe cells (with the
    blank area around each) until a fifth of the safe cells are open. Open
    cells show their count, blank for 0; the rest are "?"."""
    rnd = random.Random(seed)
    start = (rows // 2, columns // 2)
    mine = [[abs(y - start[0]) > 1 or abs(x - start[1]) > 1 for x in range(columns)] for y in range(rows)]
    mine = [[m and rnd.random() < density for m in row] for row in mine]
    opened = [[False] * columns for _ in range(rows)]

    def count(y: int, x: int) -> int:
        return sum(mine[y + dy][x + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                   if 0 <= y + dy < rows and 0 <= x + dx < columns)

    total = 0

    def flood(y0: int, x0: int) -> int:
        n = 0
        stack = [(y0, x0)]
        while stack:
            y, x = stack.pop()
            if not (0 <= y < rows and 0 <= x < columns) or opened[y][x] or mine[y][x]:
                continue
            opened[y][x] = True
            n += 1
            if count(y, x) == 0:
                stack.extend((y + dy, x + dx) for dy in (-1, 0, 1) for dx in (-1, 0, 1))
        return n

    total += flood(*start)
    safe = sum(not m for row in mine for m in row)
    while total < safe // 5:
        total += flood(rnd.randrange(rows), rnd.randrange(columns))
    lines = []
    for y in range(rows):
        cells = []
        for x in range(columns):
            if not opened[y][x]:
                cells.append("?")
            else:
                n = count(y, x)
                cells.append(str(n) if n else "")
        lines.append(",".join(cells))
    return "".join(line + "\r\n" for line in lines)


@pytest.fixture
def tmp(tmp_path: Path) -> Path:
    return tmp_path


def python_env(extra_path: Optional[str] = None) -> dict:
    env = dict(os.environ)
    paths = [str(Path(p).resolve()) for p in sys.path if p and Path(p, "brenlow3", "__init__.py").exists()][:1]
    if extra_path:
        paths.insert(0, extra_path)
    old = env.get("PYTHONPATH")
    env["PYTHONPATH"] = os.pathsep.join(paths + ([old] if old else []))
    return env


CtrlC = Callable[..., subprocess.CompletedProcess]


@pytest.fixture
def ctrl_c() -> Iterator[CtrlC]:
    """Runs a Python script (with `args` as its sys.argv[1:]) in a process
    of its own and presses Ctrl+C on it: once the script has printed its
    first line, which must begin with the word `ready`, and `delay` seconds
    more, SIGINT goes to the process, or to the one whose number follows the
    word on that line. Gives what the process printed and its exit code;
    a process still running when the test ends is killed."""
    processes: List[subprocess.Popen] = []

    def run(script: str, *args: str, ready: str, delay: float = 0.0,
            timeout: float = 120) -> subprocess.CompletedProcess:
        process = subprocess.Popen([sys.executable, "-c", script, *args], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=python_env(), text=True)
        processes.append(process)
        first = process.stdout.readline().split()
        assert first[:1] == [ready], first
        time.sleep(delay)
        os.kill(int(first[1]) if len(first) > 1 else process.pid, signal.SIGINT)
        out, err = process.communicate(timeout=timeout)
        return subprocess.CompletedProcess(process.args, process.returncode, out, err)

    yield run
    for process in processes:
        if process.poll() is None:
            process.kill()
            process.wait()
