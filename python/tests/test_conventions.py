"""The module among Python's conventions: results and functions that
pickle (and so travel to Dask workers and back), exceptions that are also
the built-in kinds, no built-in shadowed by a star import, reprs that say
what a thing is, and numpy's view of a board."""

from __future__ import annotations

import builtins
import pickle

import numpy as np
import pytest

import brenlow3
from conftest import EXAMPLES

BOARDS = {
    "example": lambda: brenlow3.Board.read(EXAMPLES[0]),
    "contradicted": lambda: brenlow3.Board.from_csv("3,?\r\n?,1\r\n", name="contradicted"),
    "guessing": lambda: brenlow3.Board.from_csv("?,?,?,?\r\n1,2,2,1\r\n", name="guessing"),
    "odd texts": lambda: brenlow3.Board([[b"\xff", "?"], ["1", "x\x01"]]),
}


def same_solve_result(a, b):
    assert a.board == b.board and a.board.name == b.board.name
    assert a.counts.tolist() == b.counts.tolist() and a.counts.dtype == b.counts.dtype
    assert a.marks.tolist() == b.marks.tolist() and a.marks.dtype == b.marks.dtype
    assert (a.key_points, a.statistics, a.messages) == (b.key_points, b.statistics, b.messages)
    assert a.marks_board() == b.marks_board()


def same_probability_result(a, b):
    assert a.board == b.board
    assert (a.consistent, a.reason, a.conflict, a.placements, a.safe, a.mines) == (
        b.consistent, b.reason, b.conflict, b.placements, b.safe, b.mines)
    assert np.array_equal(a.array(), b.array(), equal_nan=True)
    for row, column in zip(*np.nonzero(a.board.to_array() == brenlow3.UNKNOWN)) if a.consistent else ():
        assert a.fraction(row, column) == b.fraction(row, column)
        assert a.probability(row, column) == b.probability(row, column)


@pytest.mark.parametrize("name", BOARDS)
def test_results_pickle_to_the_same_answers(name):
    board = BOARDS[name]()
    for validate in (False, True):
        try:
            result = brenlow3.solve(board, validate=validate)
        except brenlow3.Error:
            continue  # a board the solve refuses ("x\x01" at a key point)
        same_solve_result(pickle.loads(pickle.dumps(result)), result)
    for mines in (None, 1, 3):
        result = brenlow3.probabilities(board, mines=mines)
        again = pickle.loads(pickle.dumps(result))
        same_probability_result(again, result)
        same_probability_result(pickle.loads(pickle.dumps(again)), result)  # a snapshot pickles too


def test_a_damaged_state_is_refused():
    board = BOARDS["guessing"]()
    for result, damage in [(brenlow3.solve(board), lambda s: (s[0], 2, 4, b"\x00", *s[4:])),
                           (brenlow3.probabilities(board), lambda s: (*s[:7], b"\x00", s[8])),
                           (brenlow3.probabilities(board), lambda s: (*s[:7], b"\x07" * 32, s[8]))]:
        blank = type(result).__new__(type(result))
        with pytest.raises(ValueError, match="damaged"):
            blank.__setstate__(damage(result.__getstate__()))


def test_the_module_s_functions_pickle_by_name():
    for name in ("solve", "solve_many", "probabilities", "play"):
        function = getattr(brenlow3, name)
        assert pickle.loads(pickle.dumps(function)) is function


def test_errors_are_also_the_built_in_kinds_and_pickle(tmp):
    with pytest.raises(OSError) as raised:
        brenlow3.Board.read(tmp / "missing.csv")
    assert isinstance(raised.value, brenlow3.FileError)
    with pytest.raises(ValueError):
        brenlow3.Board.from_array(np.array([[9, 0]]))
    with pytest.raises(IndexError):
        brenlow3.Board([["1", "?"]])[5, 5]
    with pytest.raises(OverflowError):
        brenlow3.Board.from_csv("\n" * 32768)
    with pytest.raises(ValueError):
        brenlow3.Board.from_array(np.broadcast_to(np.int8(-1), (20000, 20000)))
    error = raised.value
    again = pickle.loads(pickle.dumps(error))
    assert (type(again), str(again), again.kind, again.file, again.row, again.column, again.detail) == (
        type(error), str(error), error.kind, error.file, error.row, error.column, error.detail)


def test_a_star_import_shadows_no_built_in():
    names = {}
    exec("from brenlow3 import *", names)
    shadowed = sorted(name for name in names if name != "__builtins__" and hasattr(builtins, name))
    assert shadowed == []
    # The package's own kinds stay where they were.
    assert issubclass(brenlow3.OverflowError, OverflowError) and brenlow3.OverflowError is not OverflowError
    assert issubclass(brenlow3.MemoryError, MemoryError) and brenlow3.MemoryError is not MemoryError


def test_reprs_say_what_a_thing_is():
    small = brenlow3.Board.from_csv("1,?\r\nM,\x01\r\n", name="small")
    assert repr(small) == "<brenlow3.Board 2x2 'small'\n1,?\nM,\\x01\n>"
    # Bytes that are not UTF-8 show as \xNN: the repr prints anywhere.
    odd = BOARDS["odd texts"]()
    assert repr(odd) == "<brenlow3.Board 2x2 'rows'\n\\xff,?\n1,x\\x01\n>"
    repr(odd).encode("ascii")
    large = brenlow3.Board([["?"] * 30] * 16)
    assert repr(large) == "<brenlow3.Board 16x30 'rows'>"
    solved = brenlow3.solve(BOARDS["contradicted"]())
    assert repr(solved).startswith("<brenlow3.SolveResult of 2x2 'contradicted': CCounter ")
    assert " messages (first: 'Cell 1,1 " in repr(solved)
    assert repr(brenlow3.probabilities(BOARDS["guessing"]())) == (
        "<brenlow3.ProbabilityResult of 2x4 'guessing': 1 placements, 2 safe, 2 mines>")
    assert repr(brenlow3.probabilities(large)) == (
        "<brenlow3.ProbabilityResult of 16x30 'rows': about 10^144 placements, 0 safe, 0 mines>")
    assert repr(brenlow3.probabilities(BOARDS["contradicted"]())).startswith(
        "<brenlow3.ProbabilityResult of 2x2 'contradicted': inconsistent, ")


def test_numpy_sees_a_board_as_its_codes_and_iteration_says_how():
    board = brenlow3.Board.from_csv("1,?\r\nM,N\r\n,8\r\n")
    assert np.asarray(board).tolist() == board.to_array().tolist()
    assert np.asarray(board, dtype=np.int64).dtype == np.int64
    assert (np.array(board) == brenlow3.UNKNOWN).sum() == 1
    for attempt in (lambda: list(board), lambda: iter(board), lambda: [c for c in board]):
        with pytest.raises(TypeError, match=r"not iterable: board.rows\(\)"):
            attempt()


def test_play_gives_a_typed_result_named_as_its_json():
    import json

    result = brenlow3.play(rows=6, columns=7, mines=5, games=30, first=(2, 3))
    assert isinstance(result, brenlow3.PlayResult) and isinstance(result, dict)
    for key, value in result.items():
        assert getattr(result, key) == (tuple(value) if isinstance(value, list) else value), key
    assert (result.rows, result.columns, result.first) == (6, 7, (2, 3))
    by_cols = brenlow3.play(rows=6, cols=7, mines=5, games=30, first=(2, 3))
    timings = ("seconds", "games_per_second")
    assert {k: v for k, v in by_cols.items() if k not in timings} == {
        k: v for k, v in result.items() if k not in timings}
    assert json.loads(json.dumps(result))["columns"] == 7
    again = pickle.loads(pickle.dumps(result))
    assert type(again) is brenlow3.PlayResult and again == result
    assert repr(result).startswith("<brenlow3.PlayResult 6x7, 5 mines, seed 1: 30 games, ")
    with pytest.raises(TypeError, match="columns or cols"):
        brenlow3.play(rows=6, columns=7, cols=7, mines=5, games=1)
