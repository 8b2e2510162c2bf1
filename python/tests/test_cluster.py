"""Batches on Dask: the same files, rows, JSON lines and failures as the
command line's batch, and the same figures as its games, on a local cluster
of worker processes and on a scheduler with two worker processes of its own,
all on 127.0.0.1."""

from __future__ import annotations

import json
import os
import re
import shutil
import signal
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


def check_probabilities_same_as_cli(tmp, paths, cluster_args, env=None, extra=()):
    """Both batches into an output folder of the same name in turn (the JSON
    lines name the outputs): the same exit status, report, failure lines and
    files. Returns the command line's run and its files."""
    cli = run_cli(["probabilities", *paths, "--output-dir", "out", *extra], tmp, timeout=TIMEOUT)
    (tmp / "out").rename(tmp / "cli-out")
    ours = cluster_cli(["probabilities", *paths, "--output-dir", "out", *extra, *cluster_args], tmp, env)
    assert (ours.returncode, ours.stderr) == (cli.returncode, cli.stderr)
    assert ours.stdout == cli.stdout
    expected = tree(tmp / "cli-out")
    assert tree(tmp / "out") == expected
    return cli, expected


@pytest.fixture
def probability_batch(tmp, batch):
    """The batch, and a board without any placement."""
    (tmp / "boards" / "impossible.csv").write_text("1,M\r\nM,?\r\n", newline="")
    return batch


@pytest.mark.parametrize("extra", [(), ("--json",), ("--mines", "99"), ("--json", "--mines", "99"),
                                   ("--json", "--max-memory", "1K")],
                         ids=["table", "json", "mines", "json-mines", "max-memory"])
def test_local_cluster_counts_what_the_command_line_counts(tmp, probability_batch, extra):
    cli, files = check_probabilities_same_as_cli(tmp, probability_batch, ["--workers", "2", "--chunk-size", "7"],
                                                 extra=extra)
    # What the comparison covered: failed boards, boards of one name from
    # several folders, and (but for the smallest budget) boards counted.
    assert cli.returncode == 1
    failures = cli.stderr.decode().splitlines()
    assert any(line.startswith("brenlow3: missing.csv: ") for line in failures)
    report = cli.stdout.decode("utf-8", "surrogateescape")
    if "--mines" not in extra:  # (with 99 mines every small board fails)
        assert {"input.csv.probabilities.csv", "input.csv.2.probabilities.csv"} <= set(files)
    if "--json" not in extra:
        assert report.startswith("Board ") and "failed: " in report
        assert "no consistent placement: " in report
    elif "--max-memory" in extra:
        assert "memory budget of 1024" in report
    else:
        lines = [json.loads(line) for line in report.splitlines()]
        assert any(line.get("consistent") is True for line in lines)
        assert any(line.get("consistent") is False for line in lines)
    if "--mines" in extra:
        assert "the mine total 99 is more than the board's" in report


def test_probability_files_returns_the_rows(tmp, probability_batch):
    from distributed import Client, LocalCluster

    cli = run_cli(["probabilities", *probability_batch, "--output-dir", "out", "--json"], tmp, timeout=TIMEOUT)
    (tmp / "out").rename(tmp / "cli-out")
    here = os.getcwd()
    os.chdir(tmp)
    try:
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                          host="127.0.0.1") as cluster, Client(cluster) as client:
            rows = brenlow3.cluster.probability_files(probability_batch, "out", client=client, chunk_size=5)
    finally:
        os.chdir(here)
    assert isinstance(rows, brenlow3.cluster.Rows)
    lines = cli.stdout.decode("utf-8", "surrogateescape").splitlines()
    assert len(rows) == len(lines)
    for row, line in zip(rows, lines):
        # A row makes its line again, and holds what the line holds.
        assert brenlow3._native.probability_json_line(row) == line
        record = json.loads(line)
        row = dict(row)
        assert ("error" in record) == (row["error"] is not None)
        if row["error"] is None:
            del row["error"]
        assert row == record
    table = run_cli(["probabilities", *probability_batch, "--output-dir", "table"], tmp, timeout=TIMEOUT)
    assert brenlow3._native.probability_table(rows).encode("utf-8", "surrogateescape") == table.stdout
    assert {r["file"] for r in rows.failed} >= {"missing.csv", os.path.join("boards", "overflow.csv")}
    assert tree(tmp / "out") == tree(tmp / "cli-out")


def test_boards_of_one_name_in_two_folders(tmp):
    for folder, board in (("x", "1,?\r\n?,?\r\n"), ("y", "?,1,?\r\n?,?,?\r\n")):
        (tmp / folder).mkdir()
        (tmp / folder / "board.csv").write_text(board, newline="")
    cli, files = check_probabilities_same_as_cli(tmp, ["y", "x/board.csv"], ["--workers", "1"])
    assert cli.returncode == 0, cli.stderr
    assert sorted(files) == ["board.csv.2.probabilities.csv", "board.csv.probabilities.csv"]
    # The batch's order (by full path) chose the names, not the order given.
    assert run_cli(["probabilities", "x/board.csv", "--out", "x.csv"], tmp).returncode == 0
    assert files["board.csv.probabilities.csv"] == (tmp / "x.csv").read_bytes()
    rows = cli.stdout.decode().splitlines()
    assert [row.split()[0] for row in rows] == ["Board", "x/board.csv", "y/board.csv"]


def test_usage_errors(tmp):
    (tmp / "file").write_text("x")
    result = cluster_cli(["solve", "a.csv", "--output-dir", "file", "--workers", "1"], tmp)
    assert (result.returncode, result.stdout) == (1, b"")
    assert result.stderr == b"brenlow3: file: the output folder is a file, not a folder\n"
    assert cluster_cli(["solve", "a.csv"], tmp).returncode == 2
    assert cluster_cli(["solve", "-", "--output-dir", "d"], tmp).returncode == 2
    cli = run_cli(["probabilities", "a.csv", "--output-dir", "file"], tmp)
    ours = cluster_cli(["probabilities", "a.csv", "--output-dir", "file", "--workers", "1"], tmp)
    assert (ours.returncode, ours.stdout, ours.stderr) == (cli.returncode, cli.stdout, cli.stderr)
    for wrong in (["--mines", "-1"], ["--mines", "+3"], ["--mines", "x"], ["--max-memory", "0"],
                  ["--max-memory", "1T"]):
        args = ["probabilities", "a.csv", "--output-dir", "d", *wrong]
        assert run_cli(args, tmp).returncode == 2, wrong
        assert cluster_cli(args, tmp).returncode == 2, wrong
    assert not (tmp / "d").exists()


@pytest.mark.parametrize("command", ["solve", "probabilities"])
def test_an_output_folder_that_cannot_be_made_fails_as_on_the_command_line(tmp, command):
    # The files are listed (and the output folder made) while the local
    # cluster starts: the failure comes once it is up, the same line.
    (tmp / "file").write_text("x")
    (tmp / "b.csv").write_text("1,?\r\n", newline="")
    cli = run_cli([command, "b.csv", "--output-dir", "file/out"], tmp)
    ours = cluster_cli([command, "b.csv", "--output-dir", "file/out", "--workers", "1"], tmp)
    assert cli.returncode == 1 and cli.stderr.startswith(b"brenlow3: ")
    assert (ours.returncode, ours.stdout, ours.stderr) == (cli.returncode, cli.stdout, cli.stderr)


class _Workers:
    """A client that says where its workers listen (or cannot say)."""

    def __init__(self, addresses):
        self.addresses = addresses

    def scheduler_info(self):
        if self.addresses is None:
            raise OSError("no scheduler")
        return {"workers": {address: {} for address in self.addresses}}


@pytest.mark.parametrize("addresses, here", [
    (["tcp://127.0.0.1:40001", "tcp://127.0.0.1:40002"], True),
    (["tcp://localhost:40001"], True),
    (["tcp://[::1]:40001"], True),
    (["tcp://127.0.0.1:40001", "tcp://10.1.2.3:40001"], False),
    (["tcp://10.1.2.3:40001"], False),
    (["tls://[fe80::1]:40001"], False),
    (["inproc://10.1.2.3/123/4"], False),
    ([], False),
    (None, False),
])
def test_outputs_are_looked_up_here_only_for_workers_on_this_machine(addresses, here):
    assert brenlow3.cluster._workers_on_this_machine(_Workers(addresses)) is here


@pytest.mark.parametrize("names, jobs", [([], 1), ([], 8), (["a"], 8), (["a", "b", "c"], 2), (["x"] * 10, 3),
                                         (["a"] * 5, 0)])
def test_looking_names_up_takes_any_number_of_names_and_threads(tmp, names, jobs):
    (tmp / "there").write_text("x")
    paths = [str(tmp / "missing" / name) for name in names] + [str(tmp / "there")]
    brenlow3._native.look_up_once(paths, jobs)
    assert sorted(os.listdir(tmp)) == ["there"]


@pytest.mark.parametrize("wrong", [{"mines": -1}, {"max_memory": 0}], ids=["mines", "max-memory"])
def test_probability_files_refuses_a_wrong_total_or_budget_before_any_file(tmp, wrong):
    with pytest.raises(ValueError):
        brenlow3.cluster.probability_files([str(tmp / "a.csv")], str(tmp / "out"), **wrong)
    assert not (tmp / "out").exists()


class Scheduler:
    """A scheduler and two worker processes (one thread each), on 127.0.0.1."""

    def __init__(self, folder: Path, env: dict, python: str = sys.executable):
        self.folder = folder
        self.file = folder / "scheduler.json"
        self.processes = []
        self.env = env
        self.start([python, "-m", "dask", "scheduler", "--host", "127.0.0.1", "--port", "0",
                    "--no-dashboard", "--scheduler-file", str(self.file)], "scheduler")
        deadline = time.monotonic() + 120
        while not self.file.exists() or not self.file.read_text().strip():
            assert time.monotonic() < deadline, "the scheduler did not start"
            time.sleep(0.1)
        time.sleep(0.2)
        self.address = json.loads(self.file.read_text())["address"]
        for n in range(2):
            self.start([python, "-m", "dask", "worker", self.address, "--nworkers", "1", "--nthreads", "1",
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


def test_a_scheduler_with_two_workers_counts_what_the_command_line_counts(tmp, probability_batch, scheduler_env):
    service = tmp / "service"
    service.mkdir()
    scheduler = Scheduler(service, scheduler_env)
    try:
        # A worker dies after its chunk's boards of probabilities are
        # written, before it reports: the chunk is counted again, and every
        # file is still the command line's, none half-written or left over.
        (tmp / "die-once").write_text("")
        check_probabilities_same_as_cli(tmp, probability_batch, ["--scheduler", scheduler.address, "--chunk-size",
                                                                 "9"], extra=("--json", "--mines", "99"))
        assert (tmp / "die-once.taken").exists()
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
    # The output folder is the folder of the boards: the boards of
    # probabilities of an earlier run there are no boards, nor are the
    # outputs of a solve batch, as the command line counts them.
    def fresh():
        shutil.rmtree(tmp / "d", ignore_errors=True)
        (tmp / "d").mkdir()
        (tmp / "d" / "a.csv").write_text("1,?\r\n?,?\r\n", newline="")
        (tmp / "d" / "a.csv.outboard.csv").write_text("1,?\r\n?,M\r\n", newline="")

    def twice(run):
        fresh()
        run()  # the second run finds the first one's outputs beside the boards
        return run(), tree(tmp / "d")

    args = ["probabilities", "d", "--output-dir", "d", "--json"]
    cli, cli_files = twice(lambda: run_cli(args, tmp))
    ours, our_files = twice(lambda: cluster_cli([*args, "--workers", "1"], tmp))
    assert (ours.returncode, ours.stdout, ours.stderr) == (cli.returncode, cli.stdout, cli.stderr)
    assert cli.returncode == 0, cli.stderr
    assert our_files == cli_files
    assert [json.loads(line)["file"] for line in ours.stdout.decode().splitlines()] == ["d/a.csv"]
    assert sorted(our_files) == ["a.csv", "a.csv.outboard.csv", "a.csv.probabilities.csv"]


# Games: chunks of consecutive seeds, whose figures summed are the command
# line's for the same settings, seed and games.

PLAY = ["--level", "beginner", "--games", "300", "--seed", "99", "--first", "center", "--rule", "zero"]
PLAY_SETTINGS = dict(level="beginner", games=300, seed=99, first="center", rule="zero")
TIMINGS = ("seconds", "games_per_second")


def play_figures(stdout: bytes) -> dict:
    lines = stdout.decode().splitlines()
    assert len(lines) == 1
    return {key: value for key, value in json.loads(lines[0]).items() if key not in TIMINGS}


def without_timing(report: bytes) -> list:
    # The line of the seconds and games a second differs from run to run.
    return [line for line in report.decode().splitlines() if "games/s" not in line]


@pytest.mark.parametrize("extra", [(), ("--json",)], ids=["text", "json"])
def test_local_cluster_plays_what_the_command_line_plays(tmp, extra):
    cli = run_cli(["play", *PLAY, *extra], tmp)
    ours = cluster_cli(["play", *PLAY, *extra, "--workers", "2", "--chunk-size", "37"], tmp)
    assert (ours.returncode, ours.stderr) == (cli.returncode, cli.stderr) == (0, b"")
    if extra:
        figures = play_figures(ours.stdout)
        assert figures == play_figures(cli.stdout)
        assert figures["games"] == 300 and 0 < figures["wins"] < 300
    else:
        assert without_timing(ours.stdout) == without_timing(cli.stdout)
        assert len(without_timing(cli.stdout)) >= 2


def test_chunk_sizes_do_not_change_the_figures(tmp):
    from distributed import Client, LocalCluster

    def figures(result):
        return {key: value for key, value in result.items() if key not in TIMINGS}

    settings = dict(PLAY_SETTINGS, games=200, without=["end-game"])
    expected = figures(brenlow3.play(**settings))
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                      host="127.0.0.1") as cluster, Client(cluster) as client:
        for size in (None, 1, 7, 64, 200, 1000):
            result = brenlow3.cluster.play_games(**settings, client=client, chunk_size=size)
            assert figures(result) == expected, size
        # Seeds past 2^64 wrap around, chunk by chunk as in one run.
        near_end = dict(settings, seed=2**64 - 30, games=60)
        assert figures(brenlow3.cluster.play_games(**near_end, client=client, chunk_size=7)) == figures(
            brenlow3.play(**near_end))
        # Many chunks: only a few are out at a time (eight a worker), new
        # ones sent as others end, however many games are asked for.
        watching = Watching(client)
        many = dict(settings, games=400)
        assert figures(brenlow3.cluster.play_games(**many, client=watching, chunk_size=2)) == figures(
            brenlow3.play(**many))
        assert watching.submitted == 200
        assert watching.most_out <= 16


class Watching:
    """A client that counts the tasks sent and the most not ended at once."""

    def __init__(self, client):
        self.client = client
        self.futures = []
        self.submitted = 0
        self.most_out = 0

    def submit(self, *args, **kwargs):
        future = self.client.submit(*args, **kwargs)
        self.futures.append(future)
        self.submitted += 1
        self.most_out = max(self.most_out, sum(not f.done() for f in self.futures))
        return future

    def __getattr__(self, name):
        return getattr(self.client, name)


def test_play_games_refuses_wrong_settings_before_any_cluster():
    # No client and no cluster: the settings fail before one would start.
    for wrong, kind in [(dict(level="novice"), ValueError), (dict(first="0,0"), ValueError),
                        (dict(games=0), ValueError), (dict(chunk_size=0), ValueError),
                        (dict(chunk_size=2.5), TypeError), (dict(without="luck"), ValueError)]:
        with pytest.raises(kind):
            brenlow3.cluster.play_games(**{**PLAY_SETTINGS, **wrong})


@pytest.mark.parametrize("wrong", [["--level", "novice"], ["--level", "beginner", "--rows", "9"],
                                   ["--rows", "9", "--cols", "9"], ["--first", "0,1"], ["--first", "middle"],
                                   ["--rule", "none"], ["--without", "luck"], ["--games", "0"],
                                   ["--games", "-3"], ["--seed", str(2**64)]],
                         ids=lambda w: " ".join(w))
def test_play_usage_errors(tmp, wrong):
    args = ["play", "--games", "10", *wrong]
    assert run_cli(args, tmp).returncode == 2
    ours = cluster_cli([*args, "--workers", "1"], tmp)
    assert (ours.returncode, ours.stdout) == (2, b""), ours.stderr
    assert cluster_cli(["play", "--level", "beginner"], tmp).returncode == 2  # no --games


def test_a_scheduler_with_two_workers_plays_what_the_command_line_plays(tmp, scheduler_env):
    service = tmp / "service"
    service.mkdir()
    scheduler = Scheduler(service, scheduler_env)
    try:
        # A worker dies after it played its chunk, before it reports: the
        # chunk is played again on the other, and counted once.
        (tmp / "die-once").write_text("")
        cli = run_cli(["play", *PLAY, "--json"], tmp)
        ours = cluster_cli(["play", *PLAY, "--json", "--scheduler", scheduler.address, "--chunk-size", "25"], tmp,
                           scheduler_env)
        assert ours.returncode == 0, ours.stderr
        assert play_figures(ours.stdout) == play_figures(cli.stdout)
        assert (tmp / "die-once.taken").exists()
    finally:
        scheduler.close()


@pytest.mark.parametrize("extra", [(), ("--json",)], ids=["text", "json"])
def test_ctrl_c_prints_the_figures_of_the_chunks_ended(tmp, extra):
    games = 10**9
    process = subprocess.Popen([sys.executable, "-m", "brenlow3.cluster", "play", "--level", "beginner", "--games",
                                str(games), "--chunk-size", "50", "--workers", "1", *extra], cwd=tmp,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=python_env())
    try:
        time.sleep(4)  # the cluster starting, or its chunks being played: either way it stops
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=TIMEOUT)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert process.returncode == 130, err
    assert err.decode().endswith("brenlow3: interrupted by SIGINT\n")
    if extra:
        figures = json.loads(out)
        ended = figures["games"]
        assert figures["wins"] + sum(figures["losses"].values()) == ended
    else:
        first, second = out.decode().splitlines()[:2]
        assert first == "beginner 9x9, 10 mines, first click 1,1, rule safe, seed 1"
        ended = int(re.match(r"games (\d+) \(interrupted\), wins \d+, ", second).group(1))
    # Whole chunks only, far fewer than asked.
    assert ended % 50 == 0 and ended < games


def test_a_local_cluster_says_nothing_when_the_usual_dashboard_port_is_taken(tmp):
    # The scheduler's web server would take port 8787, say on stderr that it
    # is in use (by another cluster, say) and take another: the command's
    # stderr is its own failure lines alone.
    import socket

    holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        try:
            holder.bind(("0.0.0.0", 8787))
            holder.listen()
        except OSError:
            pass  # already taken: the same case
        cli = run_cli(["play", "--level", "beginner", "--games", "20", "--json"], tmp)
        ours = cluster_cli(["play", "--level", "beginner", "--games", "20", "--json", "--workers", "1"], tmp)
    finally:
        holder.close()
    assert (ours.returncode, ours.stderr) == (cli.returncode, cli.stderr) == (0, b"")
    assert play_figures(ours.stdout) == play_figures(cli.stdout)


def test_the_module_s_functions_run_on_dask_workers_and_their_results_come_back():
    from distributed import Client, LocalCluster

    boards = [brenlow3.Board.read(path) for path in EXAMPLES]
    boards += [brenlow3.Board.from_csv(game_state(16, 30, seed), name=f"state-{seed}") for seed in range(6)]
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                      host="127.0.0.1") as cluster, Client(cluster) as client:
        solved = client.gather(client.map(brenlow3.solve, boards, pure=False))
        counted = client.gather(client.map(brenlow3.probabilities, boards, pure=False))
        played = client.submit(brenlow3.play, "beginner", games=50, pure=False).result()
        many = client.submit(brenlow3.solve_many, boards, on_error="return", pure=False).result()
    for board, remote, local in zip(boards, solved, brenlow3.solve_many(boards)):
        assert remote.board == local.board and remote.board.name == board.name
        assert (remote.counts.tolist(), remote.marks.tolist(), remote.key_points, remote.messages) == (
            local.counts.tolist(), local.marks.tolist(), local.key_points, local.messages)
    for board, remote in zip(boards, counted):
        local = brenlow3.probabilities(board)
        assert (remote.placements, remote.safe, remote.mines) == (local.placements, local.safe, local.mines)
        assert remote.array().tobytes() == local.array().tobytes()
    local_play = brenlow3.play("beginner", games=50)
    assert isinstance(played, brenlow3.PlayResult)
    assert (played.games, played.wins, played.losses) == (local_play.games, local_play.wins, local_play.losses)
    assert [r.board for r in many] == [r.board for r in solved]


@pytest.fixture(scope="module")
def ctrl_c_batch(tmp_path_factory):
    """3000 game states in a folder "b", and the command line's outputs of
    them for either command in "solve" and "probabilities"."""
    folder = tmp_path_factory.mktemp("ctrl-c")
    (folder / "b").mkdir()
    for n in range(3000):
        (folder / "b" / f"s{n:04}.csv").write_text(game_state(16, 30, n % 50), newline="")
    for command in ("solve", "probabilities"):
        assert run_cli([command, "b", "--output-dir", command], folder, timeout=TIMEOUT).returncode == 0
    return folder


@pytest.mark.parametrize("moment", ["starting", "running", "ending"])
@pytest.mark.parametrize("command", ["solve", "probabilities"])
def test_ctrl_c_on_the_terminal_ends_a_batch_as_the_command_line_s(tmp, ctrl_c_batch, command, moment):
    # Ctrl+C on a terminal reaches the whole process group: the workers too.
    # The output folder is made just before the local cluster starts:
    # Ctrl+C then, once 10 files are written, or once all but the last 10
    # are (the last chunks running and gathered, the cluster to close, the
    # report to come).
    expected = tree(ctrl_c_batch / command)
    outputs = {"starting": 0, "running": 10, "ending": len(expected) - 10}[moment]
    os.symlink(ctrl_c_batch / "b", tmp / "b")
    for _ in range(3):  # a run that ended before its moment came (a busy machine) is made again
        shutil.rmtree(tmp / "out", ignore_errors=True)
        process = subprocess.Popen([sys.executable, "-m", "brenlow3.cluster", command, "b", "--output-dir", "out",
                                    "--workers", "2", "--chunk-size", "1"], cwd=tmp, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=python_env(), start_new_session=True)
        try:
            deadline = time.monotonic() + TIMEOUT
            while process.poll() is None and (not (tmp / "out").is_dir() or len(
                    [name for name in os.listdir(tmp / "out") if not name.endswith(".tmp")]) < outputs):
                assert time.monotonic() < deadline
                time.sleep(0.01)
            sent = process.poll() is None
            if sent:
                os.killpg(process.pid, signal.SIGINT)
            out, err = process.communicate(timeout=TIMEOUT)
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        if sent:
            break
    assert (process.returncode, out, err) == (130, b"", b"brenlow3: interrupted by SIGINT\n")
    # No process of the group is left (the workers' last ones reaped soon after).
    deadline = time.monotonic() + 60
    while True:
        try:
            os.killpg(process.pid, 0)
        except ProcessLookupError:
            break
        assert time.monotonic() < deadline, "a process of the batch is left"
        time.sleep(0.2)
    # Every output complete (the command line's) or absent, none half-written.
    written = tree(tmp / "out")
    assert len(written) >= outputs
    assert written == {name: expected[name] for name in written}


def _outputs_complete_or_absent(folder, expected):
    """The files in `folder`: none half-written (no temporary file), each
    the command line's; how many."""
    written = tree(folder) if folder.exists() else {}
    assert not [name for name in written if name.endswith(".tmp")]
    assert written == {name: expected[name] for name in written}
    return len(written)


CHUNK_COMMANDS = {
    "solve": (brenlow3._native.batch_files, brenlow3.cluster._solve_chunk, (False, None)),
    "probabilities": (brenlow3._native.probability_batch_files, brenlow3.cluster._probability_chunk,
                      (None, None, None)),
}


def _when_written(folder, then):
    """A thread that calls `then()` once a first output is in `folder`."""
    import threading

    def watch():
        deadline = time.monotonic() + TIMEOUT
        while not (folder.is_dir() and os.listdir(folder)) and time.monotonic() < deadline:
            time.sleep(0.001)
        then()

    thread = threading.Thread(target=watch)
    thread.start()
    return thread


@pytest.mark.parametrize("command", ["solve", "probabilities"])
@pytest.mark.parametrize("when", ["before", "while"])
def test_a_chunk_asked_to_stop_ends_at_its_board_in_flight(tmp, ctrl_c_batch, command, when):
    # Asked before it starts, it writes nothing; asked while it runs, from
    # another thread, it ends well before its last board, and what it wrote
    # is whole and the command line's.
    list_files, _, _ = CHUNK_COMMANDS[command]
    jobs = list_files([str(ctrl_c_batch / "b")], str(tmp / "out"))
    stop = brenlow3._native.ChunkStop()
    run = {"solve": lambda: brenlow3._native.solve_chunk(jobs, stop=stop),
           "probabilities": lambda: brenlow3._native.probability_chunk(jobs, stop=stop)}[command]
    if when == "before":
        stop.request()
        watcher = None
    else:
        watcher = _when_written(tmp / "out", stop.request)
    with pytest.raises(brenlow3.CancelledError, match="stopped before its end"):
        run()
    if watcher is not None:
        watcher.join()
    assert stop.requested
    expected = tree(ctrl_c_batch / command)
    written = _outputs_complete_or_absent(tmp / "out", expected)
    if when == "before":
        assert written == 0
    else:
        assert 0 < written < len(expected)


@pytest.mark.parametrize("command", ["solve", "probabilities"])
def test_a_local_worker_that_closes_stops_its_chunk_whole_files_left(tmp, ctrl_c_batch, command):
    # The cluster closed while a worker runs one chunk of every board: the
    # worker stops it at its board in flight rather than running it out (or
    # being killed in the middle of a file).
    from distributed import Client, LocalCluster

    list_files, chunk_function, arguments = CHUNK_COMMANDS[command]
    jobs = list_files([str(ctrl_c_batch / "b")], str(tmp / "out"))
    cluster = LocalCluster(n_workers=1, threads_per_worker=1, processes=True, dashboard_address=None,
                           host="127.0.0.1", plugins={brenlow3.cluster._ChunkStops()})
    client = Client(cluster)
    try:
        client.submit(chunk_function, os.getcwd(), brenlow3.cluster._Chunk(jobs), *arguments, pure=False)
        deadline = time.monotonic() + TIMEOUT
        while not ((tmp / "out").is_dir() and os.listdir(tmp / "out")):
            assert time.monotonic() < deadline
            time.sleep(0.001)
    finally:
        client.close()
        cluster.close()
    expected = tree(ctrl_c_batch / command)
    assert 0 < _outputs_complete_or_absent(tmp / "out", expected) < len(expected)


def _packed(tmp):
    (tmp / "b.csv").write_text("1,?\r\n?,?\r\n", newline="")
    board = str(tmp / "b.csv")
    return {"solve": brenlow3._native.solve_chunk([(board, str(tmp / "b.board"), str(tmp / "b.counts"))]),
            "probabilities": brenlow3._native.probability_chunk([(board, str(tmp / "b.probabilities"))])}


def _probability_record_claiming_cells(count):
    """The packed chunk of one counted board whose list of safe cells says
    it holds `count` cells, and holds none."""
    import struct

    def text(value):
        return struct.pack("<I", len(value)) + value

    return (b"P" + struct.pack("<I", 1) + text(b"b.csv") + text(b"b.out") + b"\0" + b"\1" + text(b"2") +
            text(b"") + struct.pack("<I", 0) + struct.pack("<I", count))


@pytest.mark.parametrize("damage", [
    lambda packed, other: b"",
    lambda packed, other: packed[:1],
    lambda packed, other: packed[:5],
    lambda packed, other: packed[: len(packed) // 2],
    lambda packed, other: packed[:-1],
    lambda packed, other: packed + b"\0",
    lambda packed, other: other,
    lambda packed, other: packed[:1] + b"\xff\xff\xff\xff" + packed[5:],
], ids=["empty", "tag alone", "count alone", "half", "last byte cut", "a byte after", "the other kind",
        "more records than there are"])
@pytest.mark.parametrize("command", ["solve", "probabilities"])
def test_bytes_that_are_not_a_packed_chunk_are_a_value_error(tmp, command, damage):
    packed = _packed(tmp)
    other = packed["probabilities" if command == "solve" else "solve"]
    rows = {"solve": brenlow3._native.solve_rows, "probabilities": brenlow3._native.probability_rows}[command]
    report = {"solve": brenlow3._native.solve_report,
              "probabilities": brenlow3._native.probability_report}[command]
    assert len(rows([packed[command]] * 2)) == 2  # whole, they are read
    for read in (rows, report):
        with pytest.raises(ValueError, match="packed records of a batch chunk"):
            read([packed[command], damage(packed[command], other)])


@pytest.mark.parametrize("count", [1, 2**20, 2**32 - 1])
def test_a_packed_cell_list_longer_than_its_bytes_is_refused_before_any_room_is_taken(count):
    for read in (brenlow3._native.probability_rows, brenlow3._native.probability_report):
        with pytest.raises(ValueError, match="cut short"):
            read([_probability_record_claiming_cells(count)])


BATCH_INTERRUPTED = r"""
import os, sys, threading, time
import brenlow3.cluster
os.chdir(sys.argv[1])

def running():
    while not (os.path.isdir("out") and len(os.listdir("out")) >= 10):
        time.sleep(0.01)
    print("running", flush=True)

threading.Thread(target=running, daemon=True).start()
try:
    brenlow3.cluster.solve_files(["b"], "out", workers=2, chunk_size=1)
except KeyboardInterrupt:
    print("interrupted", flush=True)
    sys.exit(3)
print("finished", flush=True)
"""


def test_ctrl_c_on_solve_files_closes_its_cluster_and_raises_keyboard_interrupt(tmp, ctrl_c_batch, ctrl_c):
    # SIGINT to the calling process alone (a program's own Ctrl+C handling,
    # say): the workers see none, and stop as their cluster closes.
    os.symlink(ctrl_c_batch / "b", tmp / "b")
    result = ctrl_c(BATCH_INTERRUPTED, str(tmp), ready="running", timeout=TIMEOUT)
    assert (result.returncode, result.stdout, result.stderr) == (3, "interrupted\n", "")
    written = _outputs_complete_or_absent(tmp / "out", tree(ctrl_c_batch / "solve"))
    assert 0 < written < 6000


def test_without_distributed_one_line_says_what_to_install(tmp):
    script = ("import sys; sys.modules['distributed'] = None\n"
              "from brenlow3.cluster import main\n"
              "sys.exit(main(sys.argv[1:]))\n")
    for args in (["solve", "b", "--output-dir", "out"], ["play", "--games", "10"]):
        done = subprocess.run([sys.executable, "-c", script, *args], cwd=tmp, capture_output=True,
                              env=python_env(), timeout=TIMEOUT)
        assert (done.returncode, done.stdout) == (1, b"")
        lines = done.stderr.decode().splitlines()
        assert len(lines) == 1 and "install python3-distributed" in lines[0], done.stderr
        assert lines[0].startswith("brenlow3: the cluster needs Dask's distributed package")
    assert not (tmp / "out").exists()


def test_the_many_machine_recipe_runs_from_a_virtual_environment(tmp, batch):
    # The documented install: a virtual environment that sees Debian's
    # packages, the package installed into it alone (here the build tree's,
    # by a .pth file, as pip would put it there), and the scheduler, the
    # workers and the batch all started with the environment's interpreter.
    # Nothing on PYTHONPATH: /usr/bin/dask would not find the package.
    import venv

    venv.EnvBuilder(system_site_packages=True, with_pip=False).create(tmp / "venv")
    python = tmp / "venv" / "bin" / "python"
    site = subprocess.run([python, "-c", "import sysconfig; print(sysconfig.get_paths()['purelib'])"],
                          capture_output=True, text=True, check=True).stdout.strip()
    package_root = Path(brenlow3.__file__).resolve().parents[1]
    Path(site, "brenlow3.pth").write_text(str(package_root) + "\n")
    env = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    assert subprocess.run([sys.executable, "-c", "import brenlow3"], env=env, cwd=tmp).returncode != 0
    service = tmp / "service"
    service.mkdir()
    scheduler = Scheduler(service, env, python=str(python))
    try:
        cli = run_cli(["solve", *batch, "--output-dir", "cli", "--json"], tmp, timeout=TIMEOUT)
        ours = subprocess.run([python, "-m", "brenlow3.cluster", "solve", *batch, "--output-dir", "py", "--json",
                               "--scheduler", scheduler.address], cwd=tmp, capture_output=True, env=env,
                              timeout=TIMEOUT)
        assert ours.returncode == cli.returncode == 1, ours.stderr
        assert ours.stderr == cli.stderr
        assert without_run_time(ours.stdout) == without_run_time(cli.stdout)
        assert tree(tmp / "py") == tree(tmp / "cli")
    finally:
        scheduler.close()


@pytest.mark.parametrize("limit", [0, -1.0, float("nan")])
def test_a_batch_refuses_a_time_limit_not_above_zero_before_touching_a_file(tmp, limit):
    (tmp / "b.csv").write_text("1,?\r\n", newline="")
    for run in (brenlow3.cluster.solve_files, brenlow3.cluster.probability_files):
        with pytest.raises(ValueError, match="time_limit is a number of seconds above 0"):
            run([tmp / "b.csv"], tmp / "out", time_limit=limit)
    assert not (tmp / "out").exists()


@pytest.mark.parametrize("count, workers, wanted", [(0, 4, None), (1, 1, None), (10, 8, None), (5000, 15, None),
                                                    (20_000, 4, None), (100_000, 8, None), (1_000_000, 2, None),
                                                    (1000, 4, 7), (1000, 4, 5000)])
def test_chunks_hold_every_board_once_in_order_and_shrink_towards_the_end(count, workers, wanted):
    chunks = [list(chunk.jobs) for chunk in brenlow3.cluster._board_chunks(list(range(count)), workers, wanted)]
    assert [job for chunk in chunks for job in chunk] == list(range(count))
    sizes = [len(chunk) for chunk in chunks]
    assert all(size >= 1 for size in sizes)
    if wanted is not None:
        assert all(size == wanted for size in sizes[:-1]) and sizes[-1] <= wanted
        return
    assert sizes == sorted(sizes, reverse=True) and all(size <= 2000 for size in sizes)
    if count >= 100 * workers:
        # The last chunk of every worker a small part of the first ones (or
        # a few dozen boards, where the first ones are small already).
        assert max(sizes[-workers:]) <= max(32, sizes[0] // 8)
