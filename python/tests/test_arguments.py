"""What the module makes of its arguments: paths as open() takes them,
array shapes checked before anything is allocated, numbers of any size
named by their value, and the values each argument refuses."""

from __future__ import annotations

import math
import os
import pathlib
import subprocess
import sys
from fractions import Fraction

import numpy as np
import pytest

import brenlow3
from brenlow3 import _native
from conftest import python_env


class PathLike:
    """An os.PathLike that is neither str nor pathlib."""

    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


BOARD = "1,?\r\n?,?\r\n"


@pytest.mark.parametrize("kind", [str, os.fsencode, PathLike], ids=["str", "bytes", "pathlike"])
@pytest.mark.parametrize("operation", ["read", "write"])
def test_a_nul_byte_in_a_path_is_a_value_error_and_touches_no_file(tmp, operation, kind):
    (tmp / "a").write_text(BOARD, newline="")  # what the path up to the NUL names
    path = kind(str(tmp / "a\x00b.csv"))
    board = brenlow3.Board.from_csv(BOARD)
    with pytest.raises(ValueError, match="null byte"):
        brenlow3.Board.read(path) if operation == "read" else board.write(path)
    assert sorted(p.name for p in tmp.iterdir()) == ["a"]
    assert (tmp / "a").read_bytes() == BOARD.encode()


@pytest.mark.parametrize("kind", [pathlib.Path, os.fsencode, PathLike], ids=["pathlib", "bytes", "pathlike"])
def test_every_path_argument_takes_what_open_takes(tmp, kind):
    board = brenlow3.Board.from_csv(BOARD)
    board.write(kind(str(tmp / "in.csv")))
    assert brenlow3.Board.read(kind(str(tmp / "in.csv"))) == board
    jobs = _native.batch_files([kind(str(tmp / "in.csv"))], kind(str(tmp / "out")))
    assert jobs == [(str(tmp / "in.csv"), str(tmp / "out" / "in.csv.outboard.csv"),
                     str(tmp / "out" / "in.csv.outprob.csv"))]
    assert _native.probability_batch_files([kind(str(tmp / "in.csv"))], kind(str(tmp / "out"))) == [
        (str(tmp / "in.csv"), str(tmp / "out" / "in.csv.probabilities.csv"))]
    for wrong in (3, None):
        with pytest.raises(TypeError):
            brenlow3.Board.read(wrong)


# Shapes beyond the board limits, given as broadcast arrays (no memory of
# their own): each is refused as the board file of that shape is, before a
# copy or a board is made. Run under an address-space limit far below what
# a copy of the larger ones takes.
SHAPES = [
    ((40000, 40000), "OverflowError", "array: row counter 32768 does not fit 16 bits: more than 32767 lines"),
    ((32768, 2), "OverflowError", "array: row counter 32768 does not fit 16 bits: more than 32767 lines"),
    ((20000, 20000), "CapacityError",
     "array: a board of 20000 rows and 20000 columns has more than 268435456 cells"),
    ((2, 2**27), "CapacityError", "array: a board of 2 rows and 134217728 columns has more than 268435456 cells"),
    ((5, 40000, 40000), "OverflowError",
     "array[0]: row counter 32768 does not fit 16 bits: more than 32767 lines"),
]


def test_array_shapes_beyond_the_limits_are_refused_before_anything_is_allocated():
    script = f"""
import resource, numpy as np, brenlow3
resource.setrlimit(resource.RLIMIT_AS, (1 << 31, 1 << 31))
for shape, kind, text in {SHAPES!r}:
    codes = np.broadcast_to(np.int8(-1), shape)
    try:
        brenlow3.solve_many(codes) if len(shape) == 3 else brenlow3.Board.from_array(codes)
    except brenlow3.Error as error:
        assert (type(error).__name__, str(error)) == (kind, text), (shape, error)
    else:
        raise AssertionError(shape)
print("ok")
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, env=python_env(), timeout=120)
    assert (done.returncode, done.stdout) == (0, b"ok\n"), done.stderr.decode()


def test_the_longest_array_is_the_longest_file():
    # One row fewer than the file limit is a board; the line limit is the
    # text's own.
    assert brenlow3.Board.from_array(np.full((32767, 2), -4, dtype=np.int8)).shape == (32767, 2)
    with pytest.raises(brenlow3.OverflowError) as from_text:
        brenlow3.Board.from_csv("\n" * 32768, name="array")
    with pytest.raises(brenlow3.OverflowError) as from_array:
        brenlow3.Board.from_array(np.zeros((32768, 0), dtype=np.int8))
    assert str(from_array.value) == str(from_text.value)


@pytest.mark.parametrize("dtype", ["u1", "u2", "u4", "u8", "i8", ">i4", ">u8"])
def test_a_wrong_code_of_any_integer_type_is_named_by_its_value(dtype):
    info = np.iinfo(np.dtype(dtype))
    for value in {9, int(info.max), int(info.max) // 2 + 1}:
        codes = np.array([[1, value], [-1 if info.min < 0 else 0, 2]], dtype=dtype)
        with pytest.raises(brenlow3.ConversionError, match=rf"^cell 1,2: {value} is not a cell code"):
            brenlow3.Board.from_array(codes)
    good = np.array([[1, 8], [0, 2]], dtype=dtype)
    assert brenlow3.Board.from_array(good).rows() == [["1", "8"], ["0", "2"]]


@pytest.mark.parametrize("index,row,column", [
    ((2**40, 0), 2**40 + 1, 1),
    ((2**70, 0), 2**70 + 1, 1),
    ((0, 2**40), 1, 2**40 + 1),
    ((2, 0), 3, 1),
    ((0, -3), 1, 0),
])
def test_a_cell_outside_is_named_as_given(index, row, column):
    board = brenlow3.Board.from_csv(BOARD)
    text = f"cell {row},{column} is outside the board of 2 rows and 2 columns"
    for attempt in (lambda: board[index], lambda: board.__setitem__(index, "1")):
        with pytest.raises(brenlow3.SubscriptError) as raised:
            attempt()
        assert (str(raised.value), raised.value.row, raised.value.column) == (text, row, column)
    if min(index) >= 0:  # fraction() and probability() count from 0 only
        result = brenlow3.probabilities(board)
        for method in (result.fraction, result.probability):
            with pytest.raises(brenlow3.SubscriptError) as raised:
                method(*index)
            assert (str(raised.value), raised.value.row, raised.value.column) == (text, row, column)


@pytest.mark.parametrize("index", [0, (0,), (0, 1, 2), ("0", 1), (0.0, 1), (True, 0)])
def test_an_index_that_is_no_cell_is_a_type_error_saying_so(index):
    board = brenlow3.Board.from_csv(BOARD)
    with pytest.raises(TypeError) as raised:
        board[index]
    assert "row" in str(raised.value) and "incompatible" not in str(raised.value)
    if isinstance(index, tuple) and len(index) == 2:
        result = brenlow3.probabilities(board)
        for method in (result.fraction, result.probability):
            with pytest.raises(TypeError, match="^a cell's row and column are whole numbers, not "):
                method(*index)


def test_placements_beyond_any_text_limit_are_exact():
    # A board of 14,400 free "?" cells: 2^14400 placements, 4,335 digits,
    # beyond what Python converts from a decimal text.
    result = brenlow3.probabilities(brenlow3.Board([["?"] * 120] * 120))
    assert result.placements == 2**14400
    assert result.fraction(5, 7) == Fraction(1, 2)
    assert brenlow3.probabilities(brenlow3.Board([["0", "?"]])).placements == 1


def run_with_time_limit(call, limit):
    board = brenlow3.Board.from_csv(BOARD)
    return {
        "solve": lambda: brenlow3.solve(board, time_limit=limit),
        "solve_many": lambda: brenlow3.solve_many([board], time_limit=limit),
        "probabilities": lambda: brenlow3.probabilities(board, time_limit=limit),
    }[call]()


@pytest.mark.parametrize("call", ["solve", "solve_many", "probabilities"])
def test_a_time_limit_is_above_zero(call):
    for limit in (-1, 0, -0.0, math.nan, -math.inf):
        with pytest.raises(ValueError, match="time_limit is a number of seconds above 0") as raised:
            run_with_time_limit(call, limit)
        assert not isinstance(raised.value, brenlow3.Error)
    for limit in (math.inf, 1e300, 30):  # no limit, and limits never reached
        run_with_time_limit(call, limit)


def test_solve_many_names_what_is_wrong_with_its_arguments():
    board = brenlow3.Board.from_csv(BOARD)
    with pytest.raises(TypeError, match=r"^boards\[1\] is a str, not a brenlow3.Board$"):
        brenlow3.solve_many([board, "x"])
    with pytest.raises(TypeError, match=r"^boards\[0\] is a NoneType"):
        brenlow3.solve_many([None])
    for threads in (0, -1):
        with pytest.raises(ValueError, match=f"threads is at least 1, not {threads}"):
            brenlow3.solve_many([board], threads=threads)
    with pytest.raises(ValueError, match="on_error"):
        brenlow3.solve_many([board], on_error="ignore")


@pytest.mark.parametrize("threads", [1, 3])
def test_solve_many_can_give_each_failure_in_its_board_s_place(threads):
    good = brenlow3.Board.from_csv(BOARD, name="good")
    overflow = brenlow3.Board.from_csv("1,40000\r\n?,?\r\n", name="overflow")
    with pytest.raises(brenlow3.OverflowError) as alone:
        brenlow3.solve(overflow)
    results = brenlow3.solve_many([good, overflow, good, overflow], threads=threads, on_error="return")
    assert [type(r).__name__ for r in results] == ["SolveResult", "OverflowError"] * 2
    for failure in results[1::2]:
        assert (str(failure), failure.file, failure.row, failure.column) == (
            str(alone.value), "overflow", alone.value.row, alone.value.column)
    assert results[0].board == brenlow3.solve(good).board
    # By default the first failure ends the call.
    with pytest.raises(brenlow3.OverflowError):
        brenlow3.solve_many([good, overflow], threads=threads)
