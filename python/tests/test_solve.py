"""Solve runs in memory against the command line's files and JSON."""

from __future__ import annotations

import json
import os
import threading
import time

import numpy as np
import pytest

import brenlow3
from conftest import CONFORMANCE, EXAMPLES, conformance_args, game_state, run_cli

STATISTIC_KEYS = ["CCounter", "KPCounter", "KPCycles", "RunTime", "MaxNPCombos", "MaxPCombos", "MyMaxCombos",
                  "ComboPercent", "TotNumCount", "TotMineCount", "TotQCount", "KPCombosValidated",
                  "KpCombosFailed"]


def cli_has_marks_out(folder):
    return b"--marks-out" in run_cli(["solve", "--help"], folder).stdout


def cli_run(board_path, folder, validate):
    args = ["solve", str(board_path), "--board-out", "b.csv", "--counts-out", "c.csv", "--json"]
    if cli_has_marks_out(folder):
        args += ["--marks-out", "m.csv"]
    if validate:
        args.append("--validate")
    result = run_cli(args, folder)
    record = json.loads(result.stdout.decode("utf-8", "surrogateescape"))
    board = (folder / "b.csv").read_bytes() if (folder / "b.csv").exists() else None
    counts = (folder / "c.csv").read_bytes() if (folder / "c.csv").exists() else None
    marks = (folder / "m.csv").read_bytes() if (folder / "m.csv").exists() else None
    return record, board, counts, marks


def check_against_cli(path, folder, validate):
    record, board_bytes, counts_bytes, marks_bytes = cli_run(path, folder, validate)
    try:
        board = brenlow3.Board.read(path)
    except brenlow3.Error as error:
        assert record["error"] == str(error)
        return
    try:
        result = brenlow3.solve(board, validate=validate)
    except brenlow3.Error as error:
        assert record.get("error") == str(error)
        return
    assert "error" not in record, record
    assert result.board.to_csv().encode("utf-8", "surrogateescape") == board_bytes
    if marks_bytes is not None:
        assert result.marks_board().to_csv().encode() == marks_bytes
    names = ["given", "unknown", "mine", "safe", "guess-mine", "guess-safe", "conflict"]
    check_marks(board, result)
    assert result.marks.dtype == np.uint8
    assert [[names[m] for m in row] for row in result.marks.tolist()] == result.marks_board().rows()
    statistics = result.statistics
    assert list(statistics) == STATISTIC_KEYS
    for key in STATISTIC_KEYS:
        if key != "RunTime":
            assert statistics[key] == record[key], key
    assert result.messages == record["Messages"]
    counts = result.counts
    assert counts.dtype == np.int64 and counts.shape == board.shape
    assert counts.tolist() == [[int(cell) for cell in line.split(",")]
                               for line in counts_bytes.decode().splitlines()]


def check_marks(board, result):
    """The marks agree with the input and the solved board: given cells are
    those not "?" on the input, unknown ones still "?", mines "M" and safe
    cells "N"; every key point is a numbered cell of the input."""
    marks = result.marks.tolist()
    solved = result.board.rows()
    given = board.rows()
    for y, row in enumerate(marks):
        for x, mark in enumerate(row):
            if mark == brenlow3.MARK_CONFLICT:
                continue
            assert (mark == brenlow3.MARK_GIVEN) == (given[y][x] != "?"), (y, x)
            if mark == brenlow3.MARK_UNKNOWN:
                assert solved[y][x] == "?"
            elif mark in (brenlow3.MARK_MINE, brenlow3.MARK_GUESS_MINE):
                assert solved[y][x] == "M"
            elif mark in (brenlow3.MARK_SAFE, brenlow3.MARK_GUESS_SAFE):
                assert solved[y][x] == "N"
    for row, column, count in result.key_points:
        assert 1 <= count <= 70
        assert given[row][column] not in ("?", "M", "N", "")


def test_a_guess_is_told_from_a_deduction():
    # Two unknowns around a 1 that nothing else decides: the search places
    # the mine on one of them; the first pass decided nothing.
    result = brenlow3.solve(brenlow3.Board([["?", "1", "?"]]))
    assert sorted(result.marks.tolist()[0]) == sorted([brenlow3.MARK_GUESS_MINE, brenlow3.MARK_GIVEN,
                                                       brenlow3.MARK_GUESS_SAFE])
    # A 1 with one unknown beside it: the first pass decides it.
    result = brenlow3.solve(brenlow3.Board([["1", "?"], ["", ""]]))
    assert result.marks.tolist() == [[brenlow3.MARK_GIVEN, brenlow3.MARK_MINE],
                                     [brenlow3.MARK_GIVEN, brenlow3.MARK_GIVEN]]


CASES = [(case.name, case / "input.csv", "--validate" in conformance_args(case)) for case in CONFORMANCE]
CASES += [(path.name + suffix, path, validate) for path in EXAMPLES
          for suffix, validate in [("", False), ("-validate", True)]]


@pytest.mark.parametrize("name,path,validate", CASES, ids=[c[0] for c in CASES])
def test_solve_equals_the_command_line(name, path, validate, tmp):
    check_against_cli(path, tmp, validate)


@pytest.mark.parametrize("seed", range(12))
def test_game_states_equal_the_command_line(seed, tmp):
    path = tmp / "state.csv"
    path.write_text(game_state(16, 30, seed), newline="")
    check_against_cli(path, tmp, validate=False)


def test_a_board_from_an_array_solves_as_its_file(tmp):
    path = tmp / "state.csv"
    path.write_text(game_state(16, 30, 99), newline="")
    from_array = brenlow3.Board.from_array(brenlow3.Board.read(path).to_array())
    assert brenlow3.solve(from_array).board == brenlow3.solve(brenlow3.Board.read(path)).board


def test_failures_name_the_board():
    board = brenlow3.Board.from_csv("1,40000\r\n?,?\r\n", name="big.csv")
    with pytest.raises(brenlow3.OverflowError) as raised:
        brenlow3.solve(board)
    assert str(raised.value) == 'big.csv: cell 1,2: "40000" does not fit a 16-bit number'
    assert (raised.value.file, raised.value.row, raised.value.column) == ("big.csv", 1, 2)


def long_board():
    return brenlow3.Board.from_csv(game_state(60, 60, 1), name="long.csv")


def test_a_time_limit_cancels_a_long_run():
    started = time.monotonic()
    with pytest.raises(brenlow3.CancelledError) as raised:
        brenlow3.solve(long_board(), validate=True, time_limit=0.3)
    assert str(raised.value).startswith("long.csv: ")
    assert str(raised.value).endswith(": its time limit of 0.3 s was up")
    assert time.monotonic() - started < 120  # cancelled, not run to its end


def test_runs_in_threads_at_once_give_the_results_of_one_at_a_time():
    boards = [brenlow3.Board.from_csv(game_state(16, 30, seed)) for seed in range(16)]
    alone = [brenlow3.solve(board).board.to_csv() for board in boards]
    together = [None] * len(boards)

    def work(i):
        together[i] = brenlow3.solve(boards[i]).board.to_csv()

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(boards))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=300)
    assert together == alone


def test_a_long_run_holds_no_lock_other_threads_wait_for():
    done = threading.Event()
    quick = []

    def long_run():
        try:
            # Long enough that the quick runs end first on any machine.
            brenlow3.solve(long_board(), validate=True, time_limit=20)
        except brenlow3.CancelledError:
            pass
        done.set()

    thread = threading.Thread(target=long_run)
    thread.start()
    # Quick runs in this thread finish while the long one still runs.
    for seed in range(5):
        quick.append(brenlow3.solve(brenlow3.Board.from_csv(game_state(9, 9, seed))))
    assert not done.is_set()
    thread.join(timeout=120)
    assert done.is_set()


INTERRUPTED = r"""
import sys, brenlow3
sys.path.insert(0, sys.argv[1])
from conftest import game_state
board = brenlow3.Board.from_csv(game_state(60, 60, 1))
print("solving", flush=True)
try:
    brenlow3.solve(board, validate=True)
except KeyboardInterrupt:
    print("interrupted", flush=True)
    sys.exit(3)
print("finished", flush=True)
"""


def test_ctrl_c_cancels_a_long_run(ctrl_c):
    result = ctrl_c(INTERRUPTED, os.path.dirname(__file__), ready="solving", delay=0.5)
    assert result.returncode == 3, result.stderr
    assert result.stdout == "interrupted\n"


# Each script solves short boards on the main thread, then a long one that
# Ctrl+C is to stop, then a short one again: the hand-over to the thread that
# runs the main thread's work is reused from call to call and must neither
# lose the signal nor stay stuck after it.
AFTER_SHORT_RUNS = r"""
import os, signal, sys, brenlow3
sys.path.insert(0, sys.argv[1])
from conftest import game_state
short = brenlow3.Board.from_csv(game_state(9, 9, 2))
expected = brenlow3.solve(short).board.to_csv()
for _ in range(200):
    assert brenlow3.solve(short).board.to_csv() == expected
case = sys.argv[2]
if case == "fork":
    child = os.fork()
    if child:
        _, status = os.waitpid(child, 0)
        sys.exit(os.waitstatus_to_exitcode(status))
if case == "handler":
    # A handler that itself solves while the long run waits to be stopped.
    def handler(number, frame):
        assert brenlow3.solve(short).board.to_csv() == expected
        raise KeyboardInterrupt
    signal.signal(signal.SIGINT, handler)
board = brenlow3.Board.from_csv(game_state(60, 60, 1))
print("solving", os.getpid(), flush=True)
try:
    brenlow3.solve(board, validate=True)
except KeyboardInterrupt:
    assert brenlow3.solve(short).board.to_csv() == expected
    print("interrupted", flush=True)
    sys.exit(3)
print("finished", flush=True)
"""


@pytest.mark.parametrize("case", ["plain", "handler", "fork"])
def test_ctrl_c_stops_a_long_run_after_short_ones(case, ctrl_c):
    result = ctrl_c(AFTER_SHORT_RUNS, os.path.dirname(__file__), case, ready="solving", delay=0.5)
    assert result.returncode == 3, result.stderr
    assert result.stdout == "interrupted\n"


def test_solve_many_gives_what_solve_gives_for_each():
    states = [brenlow3.Board.from_csv(game_state(16, 30, seed)) for seed in range(20)]
    alone = [brenlow3.solve(board) for board in states]
    array = np.stack([board.to_array() for board in states])
    for threads in (1, 4):
        for boards in (states, array):
            many = brenlow3.solve_many(boards, threads=threads)
            assert [r.board.to_csv() for r in many] == [r.board.to_csv() for r in alone]
            assert [r.statistics for r in many] == [
                {**r.statistics, "RunTime": m.statistics["RunTime"]} for r, m in zip(alone, many)]
            assert all((m.marks == r.marks).all() and (m.counts == r.counts).all() for m, r in zip(many, alone))
    assert brenlow3.solve_many([]) == []


def test_solve_many_ends_with_the_failure_of_the_board_that_failed():
    array = np.stack([brenlow3.Board.from_csv(game_state(9, 9, seed)).to_array() for seed in range(6)])
    with pytest.raises(brenlow3.ConversionError, match=r"^cell 1,1: 9 is not a cell code"):
        bad = array.copy()
        bad[3, 0, 0] = 9
        brenlow3.solve_many(bad)
    boards = [brenlow3.Board.from_csv(game_state(9, 9, seed), name=f"b{seed}") for seed in range(6)]
    boards[4] = brenlow3.Board.from_csv("1,40000\r\n?,?\r\n", name="big.csv")
    for threads in (1, 3):
        with pytest.raises(brenlow3.OverflowError, match=r'^big\.csv: cell 1,2: "40000"'):
            brenlow3.solve_many(boards, threads=threads)


def test_a_time_limit_holds_on_another_thread_too():
    failure = []

    def work():
        try:
            brenlow3.solve(long_board(), validate=True, time_limit=0.3)
        except brenlow3.CancelledError as error:
            failure.append(str(error))

    thread = threading.Thread(target=work)
    thread.start()
    thread.join(timeout=120)
    assert len(failure) == 1 and failure[0].endswith("its time limit of 0.3 s was up")
