"""Batches on Dask: the same files, rows, JSON lines and failures as the
command line's batch, on a local cluster of worker processes and on a
scheduler with two worker processes of its own, all on 127.0.0.1."""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

import pytest

import brenlow3
import brenlow3.cluster
from conftest import CONFORMANCE, EXAMPLES, SOURCE_DIR, game_state, python_env, run_cli

HOOKS = str(Path(__file__).resolve().parent / "worker_hooks")
TIMEOUT = 300


@pytest.fixture
def batch(tmp):
    """A batch folder: the examples, conformance boards under one shared
    name (from folders of their own), game states, a board that fails and a
    name that is no file. Returns the relative paths to give."""
    (tmp / "boards").mkdir()
    for path in EXAMPLES:
        shutil.copy(path, tmp / "boards" / path.name)
    for case in CONFORMANCE[:40]:
        if (case / "input.csv").stat().st_size < 100_000:
            (tmp / "cases" / case.name).mkdir(parents=True)
            shutil.copy(case / "input.csv", tmp / "cases" / case.name / "input.csv")
    for seed in range(30):
        (tmp / "boards" / f"state-{seed:02}.csv").write_text(game_state(16, 30, seed), newline="")
    (tmp / "boards" / "overflow.csv").write_text("1,40000\r\n?,?\r\n", newline="")
    cases = sorted(str(p.relative_to(tmp)) for p in (tmp / "cases").glob("*/input.csv"))
    return ["boards", "missing.csv", *cases]


def tree(folder: Path) -> dict:
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


def cluster_cli(args, cwd, env=None):
    return subprocess.run([sys.executable, "-m", "brenlow3.cluster", *args], cwd=cwd, capture_output=True,
                          env=env or python_env(), timeout=TIMEOUT)


def without_run_time(json_lines: bytes) -> list:
    records = [json.loads(line) for line in json_lines.decode("utf-8", "surrogateescape").splitlines()]
    for record in records:
        record.pop("RunTime", None)
    return records


def table_without_run_time(table: bytes) -> list:
    # The Rtime column (milliseconds) may differ from run to run; the rest
    # of every row must not.
    rows = []
    for line in table.decode("utf-8", "surrogateescape").splitlines():
        fields = re.split(r"  +", line.strip())
        rows.append(fields[:4] + fields[5:])
    return rows


def check_same_as_cli(tmp, paths, cluster_args, env=None, extra=()):
    cli = run_cli(["solve", *paths, "--output-dir", "cli", *extra], tmp, timeout=TIMEOUT)
    ours = cluster_cli(["solve", *paths, "--output-dir", "py", *extra, *cluster_args], tmp, env)
    assert ours.returncode == cli.returncode == 1, ours.stderr  # the failing boards
    assert ours.stderr == cli.stderr
    if "--json" in extra:
        assert without_run_time(ours.stdout) == without_run_time(cli.stdout)
    else:
        assert table_without_run_time(ours.stdout) == table_without_run_time(cli.stdout)
    expected = tree(tmp / "cli")
    assert len(expected) > 100
    assert tree(tmp / "py") == expected
    return ours


@pytest.mark.parametrize("extra", [(), ("--json",)], ids=["table", "json"])
def test_local_cluster_writes_what_the_command_line_writes(tmp, batch, extra):
    check_same_as_cli(tmp, batch, ["--workers", "2", "--chunk-size", "7"], extra=extra)


def test_solve_files_returns_the_rows(tmp, batch):
    from distributed import Client, LocalCluster

    cli = run_cli(["solve", *batch, "--output-dir", "cli", "--json"], tmp, timeout=TIMEOUT)
    here = os.getcwd()
    os.chdir(tmp)
    try:
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                          host="127.0.0.1") as cluster, Client(cluster) as client:
            rows = brenlow3.cluster.solve_files(batch, "py", client=client, chunk_size=5)
    finally:
        os.chdir(here)
    assert isinstance(rows, list) and isinstance(rows, brenlow3.cluster.Rows)
    expected = without_run_time(cli.stdout)
    assert len(rows) == len(expected)
    for row, record in zip(rows, expected):
        row = dict(row)
        row.pop("RunTime")
        if row["error"] is None:
            del row["error"]
        assert row == record
    failed = {r["file"] for r in rows.failed}
    assert failed == {r["file"] for r in expected if "error" in r}
    assert {"missing.csv", os.path.join("boards", "overflow.csv")} <= failed
    assert tree(tmp / "py") == tree(tmp / "cli")


def test_probabilities_write_one_board_and_one_line_each(tmp, batch, monkeypatch):
    monkeypatch.chdir(tmp)
    ours = cluster_cli(["probabilities", *batch, "--output-dir", "py", "--workers", "2"], tmp)
    assert ours.returncode == 1
    lines = ours.stdout.decode().splitlines()
    jobs = brenlow3._native.batch_files(batch, str(tmp / "check"))
    assert len(lines) == len(jobs)
    for line, (board_input, board_out, _) in zip(lines, jobs):
        record = json.loads(line)
        assert record["file"] == board_input
        out = tmp / "py" / (Path(board_out).name[: -len(".outboard.csv")] + ".probabilities.csv")
        if "error" in record:
            assert not out.exists()
            continue
        cli = run_cli(["probabilities", board_input, "--json", "--out", "expected.csv"], tmp)
        assert line + "\n" == cli.stdout.decode()
        assert out.read_bytes() == (tmp / "expected.csv").read_bytes()
    failures = sum("error" in json.loads(line) for line in lines)
    assert failures >= 2  # the missing file and the overflow at least
    assert ours.stderr.decode().count("brenlow3: ") == failures


def test_usage_errors(tmp):
    (tmp / "file").write_text("x")
    result = cluster_cli(["solve", "a.csv", "--output-dir", "file", "--workers", "1"], tmp)
    assert (result.returncode, result.stdout) == (1, b"")
    assert result.stderr == b"brenlow3: file: the output folder is a file, not a folder\n"
    assert cluster_cli(["solve", "a.csv"], tmp).returncode == 2
    assert cluster_cli(["solve", "-", "--output-dir", "d"], tmp).returncode == 2


class Scheduler:
    """A scheduler and two worker processes (one thread each), on 127.0.0.1."""

    def __init__(self, folder: Path, env: dict):
        self.folder = folder
        self.file = folder / "scheduler.json"
        self.processes = []
        self.env = env
        self.start([sys.executable, "-m", "dask", "scheduler", "--host", "127.0.0.1", "--port", "0",
                    "--no-dashboard", "--scheduler-file", str(self.file)], "scheduler")
        deadline = time.monotonic() + 120
        while not self.file.exists() or not self.file.read_text().strip():
            assert time.monotonic() < deadline, "the scheduler did not start"
            time.sleep(0.1)
        time.sleep(0.2)
        self.address = json.loads(self.file.read_text())["address"]
        for n in range(2):
            self.start([sys.executable, "-m", "dask", "worker", self.address, "--nworkers", "1", "--nthreads", "1",
                        "--host", "127.0.0.1", "--no-dashboard", "--local-directory", str(folder / f"w{n}")],
                       f"worker{n}")
        from distributed import Client

        with Client(self.address, timeout=120) as client:
            client.wait_for_workers(2, timeout=120)

    def start(self, command, name):
        log = open(self.folder / f"{name}.log", "wb")
        self.processes.append(subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=self.env,
                                               cwd=self.folder))
        log.close()

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


@pytest.fixture
def scheduler_env(tmp):
    env = python_env(HOOKS)
    env["BRENLOW3_TEST_DIE_ONCE"] = str(tmp / "die-once")
    return env


def test_a_scheduler_with_two_workers_writes_what_the_command_line_writes(tmp, batch, scheduler_env):
    service = tmp / "service"
    service.mkdir()
    scheduler = Scheduler(service, scheduler_env)
    try:
        check_same_as_cli(tmp, batch, ["--scheduler", scheduler.address, "--chunk-size", "9"],
                          extra=("--json",))
        assert not (tmp / "die-once.taken").exists()
        # Now a worker dies after its chunk's outputs are written, before it
        # reports: the chunk runs again on a worker, and every output is
        # still the command line's, none half-written, none left over.
        (tmp / "die-once").write_text("")
        shutil.rmtree(tmp / "py")
        shutil.rmtree(tmp / "cli")
        check_same_as_cli(tmp, batch, ["--scheduler", scheduler.address, "--chunk-size", "9"])
        assert (tmp / "die-once.taken").exists()
        assert not list((tmp / "py").glob("*.tmp"))
    finally:
        scheduler.close()


def test_rows_become_a_data_frame_where_pandas_is():
    rows = brenlow3.cluster.Rows([{"file": "a.csv", "CCounter": 1, "error": None},
                                  {"file": "b.csv", "CCounter": 0, "error": "b.csv: failed"}])
    assert rows.failed == [rows[1]]
    try:
        import pandas  # noqa: F401
    except ImportError:
        assert rows.frame is None
        with pytest.raises(ImportError):
            rows.to_frame()
    else:
        assert list(rows.frame["file"]) == ["a.csv", "b.csv"]


def test_probabilities_take_no_earlier_outputs_as_boards(tmp):
    (tmp / "d").mkdir()
    (tmp / "d" / "a.csv").write_text("1,?\r\n?,?\r\n", newline="")
    for _ in range(2):  # the second run finds the first one's outputs beside the board
        result = cluster_cli(["probabilities", "d", "--output-dir", "d", "--workers", "1"], tmp)
        assert result.returncode == 0, result.stderr
        assert [json.loads(line)["file"] for line in result.stdout.decode().splitlines()] == ["d/a.csv"]
    assert sorted(p.name for p in (tmp / "d").iterdir()) == ["a.csv", "a.csv.probabilities.csv"]
