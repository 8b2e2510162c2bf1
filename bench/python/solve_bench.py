"""Python solve against the C++ in-memory loop: 10,000 game states of 30x16
held as numpy arrays, each made a Board and solved, in one thread and in a
pool of threads (solve releases the GIL), and all at once with solve_many
(one thread and several); the C++ loop solves the same
boards, already in memory, with brenlow3::Solve.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/solve_bench.py [--boards N] [--threads N]

Prints boards a second for each and the ratio Python / C++ (the target is
at least 0.5 for one thread)."""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import brenlow3  # noqa: E402
from game_states import game_states  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--boards", type=int, default=10_000)
    parser.add_argument("--distinct", type=int, default=1000)
    parser.add_argument("--threads", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--loop", default=str(ROOT / "build" / "bin" / "brenlow3_memory_loop"))
    options = parser.parse_args()

    states = game_states(options.boards, distinct=options.distinct)
    brenlow3.solve(brenlow3.Board.from_array(states[0]))  # warm up

    start = time.perf_counter()
    combos = 0
    for state in states:
        combos += brenlow3.solve(brenlow3.Board.from_array(state)).statistics["CCounter"]
    python_rate = len(states) / (time.perf_counter() - start)

    def one(state):
        return brenlow3.solve(brenlow3.Board.from_array(state)).statistics["CCounter"]

    with ThreadPoolExecutor(options.threads) as pool:
        start = time.perf_counter()
        threaded = sum(pool.map(one, states, chunksize=64))
        threaded_rate = len(states) / (time.perf_counter() - start)
    assert threaded == combos

    start = time.perf_counter()
    many = brenlow3.solve_many(states)
    many_rate = len(states) / (time.perf_counter() - start)
    assert sum(r.statistics["CCounter"] for r in many) == combos
    start = time.perf_counter()
    brenlow3.solve_many(states, threads=options.threads)
    many_threaded_rate = len(states) / (time.perf_counter() - start)

    with tempfile.TemporaryDirectory() as folder:
        files = []
        for i, state in enumerate(states[: options.distinct]):
            path = Path(folder) / f"state-{i:05}.csv"
            brenlow3.Board.from_array(state).write(path)
            files.append(str(path))
        repeat = max(1, options.boards // len(files))
        out = subprocess.run([options.loop, str(repeat), *files], check=True, capture_output=True, text=True).stdout
    fields = out.split()
    cpp_rate = float(fields[fields.index("boards/s") + 1])

    print(f"boards                {len(states)} (30x16, {options.distinct} distinct)")
    print(f"C++ in-memory loop    {cpp_rate:12.0f} boards/s")
    print(f"Python, one thread    {python_rate:12.0f} boards/s   {python_rate / cpp_rate:.2f}x the C++ loop")
    print(f"Python, {options.threads} threads    {threaded_rate:12.0f} boards/s   {threaded_rate / cpp_rate:.2f}x")
    print(f"solve_many            {many_rate:12.0f} boards/s   {many_rate / cpp_rate:.2f}x")
    print(f"solve_many, {options.threads} threads{many_threaded_rate:12.0f} boards/s   {many_threaded_rate / cpp_rate:.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
