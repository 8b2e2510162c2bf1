"""The batch on Dask against the command line's batch: BOARDS game states of
30x16 in one folder, solved by `brenlow3 solve DIR --output-dir OUT --jobs N`
and by `python3 -m brenlow3.cluster solve DIR --output-dir OUT --workers N`
(a local cluster, one worker process a core, started within the time
measured); both report the same table and write the same files.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/cluster_bench.py [--boards N] [--workers N]

Prints boards a second for each and the ratio (the target is at least 0.8)."""

from __future__ import annotations

import argparse
import filecmp
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import brenlow3  # noqa: E402
from game_states import game_states  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]


def timed(command, cwd):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, capture_output=True)
    return time.perf_counter() - start, result


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--boards", type=int, default=100_000)
    parser.add_argument("--workers", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--cli", default=str(ROOT / "build" / "bin" / "brenlow3"))
    options = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        boards = Path(folder) / "boards"
        boards.mkdir()
        states = game_states(options.boards)
        for i, state in enumerate(states):
            (boards / f"state-{i:06}.csv").write_text(brenlow3.Board.from_array(state).to_csv(), newline="")
        n = str(options.workers)
        cli_time, cli = timed([options.cli, "solve", "boards", "--output-dir", "cli", "--jobs", n], folder)
        env = dict(os.environ)
        cluster_time, ours = timed([sys.executable, "-m", "brenlow3.cluster", "solve", "boards", "--output-dir", "dask",
                                    "--workers", n], folder)
        same_report = [line.split()[:4] + line.split()[5:] for line in cli.stdout.decode().splitlines()] == \
                      [line.split()[:4] + line.split()[5:] for line in ours.stdout.decode().splitlines()]
        sample = sorted(os.listdir(Path(folder) / "cli"))[:: max(1, options.boards // 100)]
        _, mismatch, errors = filecmp.cmpfiles(Path(folder) / "cli", Path(folder) / "dask", sample, shallow=False)
        cli_rate = options.boards / cli_time
        cluster_rate = options.boards / cluster_time
        print(f"boards                       {options.boards} (30x16), {options.workers} workers / jobs")
        print(f"brenlow3 solve --jobs        {cli_rate:10.0f} boards/s  ({cli_time:.1f} s, exit {cli.returncode})")
        print(f"brenlow3.cluster --workers   {cluster_rate:10.0f} boards/s  ({cluster_time:.1f} s, exit {ours.returncode})"
              f"  {cluster_rate / cli_rate:.2f}x")
        print(f"same report: {same_report}; sampled outputs that differ: {len(mismatch) + len(errors)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
