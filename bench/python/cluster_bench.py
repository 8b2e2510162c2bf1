"""The batch on Dask against the command line's batch: BOARDS game states of
30x16 in one folder, solved (or counted, with --command probabilities) by
`brenlow3 solve DIR --output-dir OUT --jobs N` and by `python3 -m
brenlow3.cluster solve DIR --output-dir OUT --workers N` (a local cluster,
one worker process a core, started within the time measured); both report
the same table and write the same files.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/cluster_bench.py [--boards N] [--workers N]
        [--command solve|probabilities] [--repeat R]

The two runs take turns, R times each, each into an output folder of its
own; prints boards a second for each (the best and the median of the R) and
the ratio of the medians (the target is at least 0.8)."""

from __future__ import annotations

import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import brenlow3  # noqa: E402
from game_states import game_states  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]


def timed(command, cwd, env):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, env=env, capture_output=True)
    return time.perf_counter() - start, result


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--boards", type=int, default=100_000)
    parser.add_argument("--workers", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--command", choices=["solve", "probabilities"], default="solve")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--cli", default=str(ROOT / "build" / "bin" / "brenlow3"))
    options = parser.parse_args()

    # The runs start in the temporary folder: the package's folder goes to
    # them as an absolute path.
    env = dict(os.environ)
    others = [p for p in env.get("PYTHONPATH", "").split(os.pathsep) if p]
    env["PYTHONPATH"] = os.pathsep.join([str(Path(brenlow3.__file__).resolve().parents[1])] + others)

    with tempfile.TemporaryDirectory() as folder:
        boards = Path(folder) / "boards"
        boards.mkdir()
        for i, state in enumerate(game_states(options.boards)):
            (boards / f"state-{i:06}.csv").write_text(brenlow3.Board.from_array(state).to_csv(), newline="")
        n = str(options.workers)
        times = {"cli": [], "dask": []}
        reports = {}
        for r in range(options.repeat):
            for who in ("cli", "dask"):
                out = f"{who}-{r}"
                command = ([options.cli, options.command, "boards", "--output-dir", out, "--jobs", n] if who == "cli"
                           else [sys.executable, "-m", "brenlow3.cluster", options.command, "boards", "--output-dir",
                                 out, "--workers", n])
                seconds, result = timed(command, folder, env)
                if result.returncode != 0:
                    sys.stderr.write(result.stderr.decode(errors="replace"))
                    print(f"{who}: exit {result.returncode}")
                    return 1
                times[who].append(seconds)
                reports.setdefault(who, result.stdout)
        # The table's run times may differ by a millisecond; the rest is the same.
        def rows(report):
            return [line.split()[:4] + line.split()[5:] if options.command == "solve" else line.split()
                    for line in report.decode().splitlines()]
        same_report = rows(reports["cli"]) == rows(reports["dask"])
        sample = sorted(os.listdir(Path(folder) / "cli-0"))[:: max(1, options.boards // 100)]
        _, mismatch, errors = filecmp.cmpfiles(Path(folder) / "cli-0", Path(folder) / "dask-0", sample, shallow=False)
        cli_rate = options.boards / statistics.median(times["cli"])
        cluster_rate = options.boards / statistics.median(times["dask"])
        print(f"boards                       {options.boards} (30x16), {options.workers} workers / jobs, "
              f"{options.command}, {options.repeat} runs each")
        for who, label in (("cli", f"brenlow3 {options.command} --jobs"), ("dask", "brenlow3.cluster --workers")):
            t = times[who]
            print(f"{label:<32} median {options.boards / statistics.median(t):8.0f} boards/s "
                  f"(best {options.boards / min(t):.0f}; seconds {', '.join(f'{s:.2f}' for s in t)})")
        print(f"ratio of the medians         {cluster_rate / cli_rate:.2f}x")
        print(f"same report: {same_report}; sampled outputs that differ: {len(mismatch) + len(errors)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
