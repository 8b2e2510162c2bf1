"""Boards in memory: from files, texts, rows and arrays, and back."""

from __future__ import annotations

import os
import pickle

import numpy as np
import pytest

import brenlow3
from conftest import CONFORMANCE, EXAMPLES


def all_inputs():
    return EXAMPLES + [case / "input.csv" for case in CONFORMANCE if (case / "input.csv").stat().st_size < 1 << 20]


@pytest.mark.parametrize("path", all_inputs(), ids=lambda p: f"{p.parent.name}/{p.name}")
def test_text_and_file_read_the_same_board(path, tmp):
    try:
        from_file = brenlow3.Board.read(path)
    except brenlow3.Error as error:
        # The same failure, naming the text's name instead of the file.
        with pytest.raises(type(error)) as raised:
            brenlow3.Board.from_csv(path.read_bytes(), name=str(path))
        assert str(raised.value) == str(error)
        return
    from_text = brenlow3.Board.from_csv(path.read_bytes())
    assert from_text == from_file
    assert from_text.shape == (len(from_file.rows()), len(from_file.rows()[0]))
    # Written out and read back: the same board, in the bytes to_csv gives.
    out = tmp / "out.csv"
    from_file.write(out)
    assert out.read_bytes() == from_file.to_csv().encode("utf-8", "surrogateescape")
    assert brenlow3.Board.read(out) == from_file
    assert pickle.loads(pickle.dumps(from_file)) == from_file


def test_board_from_rows_takes_the_shape_of_its_file():
    board = brenlow3.Board([["1", "?", "M"], ["N"], []])
    assert board.shape == (3, 3)
    assert board.rows() == [["1", "?", "M"], ["N", "", ""], ["", "", ""]]
    assert board.to_csv() == "1,?,M\r\nN,,\r\n,,\r\n"
    # A single column still has two, as a board file of one field a line.
    assert brenlow3.Board([["?"], ["1"]]).shape == (2, 2)


def test_cells_by_index():
    board = brenlow3.Board.from_csv("1,?\r\nM,\r\n")
    assert (board[0, 0], board[0, 1], board[1, 0], board[1, 1]) == ("1", "?", "M", "")
    assert board[-1, -2] == "M"
    board[1, 1] = "N"
    assert board.to_csv() == "1,?\r\nM,N\r\n"
    for index in [(2, 0), (0, 2), (-3, 0)]:
        with pytest.raises(brenlow3.SubscriptError):
            board[index]


@pytest.mark.parametrize("index, named", [
    ((2, 0), "cell 3,1"), ((0, 2), "cell 1,3"), ((-3, 0), "cell 0,1"),
    ((2**40, 0), "cell 1099511627777,1"), ((0, 2**40), "cell 1,1099511627777"),
    ((-2**40, 0), "cell -1099511627773,1"), ((2**31 - 1, 0), "cell 2147483648,1"),
])
def test_a_cell_outside_the_board_is_named_as_asked(index, named):
    board = brenlow3.Board.from_csv("1,?\r\nM,\r\n")
    with pytest.raises(brenlow3.SubscriptError, match=f"{named}[: ]"):
        board[index]
    with pytest.raises(brenlow3.SubscriptError, match=f"{named}[: ]"):
        board[index] = "N"


@pytest.mark.parametrize("cell", ["a,b", "x\ny", "\r"])
def test_a_cell_a_file_cannot_hold_is_refused(cell):
    with pytest.raises(brenlow3.ConversionError, match=r"cell 2,1: "):
        brenlow3.Board([["1", "2"], [cell]])
    board = brenlow3.Board([["1", "2"]])
    with pytest.raises(brenlow3.ConversionError, match=r"cell 1,2: "):
        board[0, 1] = cell


def test_array_codes_round_trip():
    text = "?,M,N,\r\n0,1,2,3\r\n4,5,6,7\r\n8,?,?,?\r\n"
    board = brenlow3.Board.from_csv(text)
    codes = board.to_array()
    assert codes.dtype == np.int8
    assert codes.tolist() == [[-1, -2, -3, -4], [0, 1, 2, 3], [4, 5, 6, 7], [8, -1, -1, -1]]
    assert codes[0, 0] == brenlow3.UNKNOWN and codes[0, 1] == brenlow3.MINE
    assert codes[0, 2] == brenlow3.SAFE and codes[0, 3] == brenlow3.BLANK
    for dtype in (np.int8, np.int16, np.int32, np.int64):
        again = brenlow3.Board.from_array(codes.astype(dtype))
        assert again == board and again.to_csv() == text
    # A view that is not contiguous reads as its values.
    assert brenlow3.Board.from_array(codes.T).to_array().tolist() == codes.T.tolist()


@pytest.mark.parametrize("text", ["9", "10", "-1", "m", "?x", " 1", "1.0"])
def test_to_array_refuses_a_text_that_is_no_cell_kind(text):
    board = brenlow3.Board([["1", "?"], ["?", text]])
    with pytest.raises(brenlow3.ConversionError) as raised:
        board.to_array()
    assert str(raised.value).startswith(f'cell 2,2: "{text}" is not a cell kind')
    assert (raised.value.row, raised.value.column, raised.value.kind) == (2, 2, "conversion")


@pytest.mark.parametrize("code", [9, -5, 100, -128])
def test_from_array_refuses_an_unknown_code(code):
    array = np.array([[0, 1, 2], [3, code, -1]])
    with pytest.raises(brenlow3.ConversionError, match=rf"^cell 2,2: {code} is not a cell code"):
        brenlow3.Board.from_array(array)


def test_from_array_wants_two_integer_dimensions():
    with pytest.raises(ValueError):
        brenlow3.Board.from_array(np.zeros(4, dtype=np.int8))
    with pytest.raises(TypeError):
        brenlow3.Board.from_array(np.zeros((2, 2)))


def test_failures_are_the_library_kinds_with_their_text(tmp):
    missing = tmp / "missing.csv"
    with pytest.raises(brenlow3.FileError) as raised:
        brenlow3.Board.read(missing)
    assert str(raised.value) == f"{missing}: cannot open the board file: No such file or directory"
    assert raised.value.file == str(missing)
    assert isinstance(raised.value, brenlow3.Error)
    with pytest.raises(brenlow3.FileError, match=r"^text: the board file is empty"):
        brenlow3.Board.from_csv("")
    with pytest.raises(brenlow3.OverflowError, match="32767"):
        brenlow3.Board.from_csv("\n" * 32768, name="long")
    # Each kind is also the matching built-in one, so that an except clause
    # for that one catches it too.
    for name, builtin in [("FileError", OSError), ("OverflowError", OverflowError),
                          ("ConversionError", ValueError), ("SubscriptError", IndexError),
                          ("CancelledError", TimeoutError), ("CapacityError", ValueError),
                          ("MemoryError", MemoryError), ("ArgumentError", ValueError)]:
        assert issubclass(getattr(brenlow3, name), brenlow3.Error)
        assert issubclass(getattr(brenlow3, name), builtin), name
    # An output that cannot be written: the old file is kept.
    folder = tmp / "folder"
    folder.mkdir()
    with pytest.raises(brenlow3.FileError, match=str(folder)):
        brenlow3.Board([["1", "?"]]).write(folder)


def test_texts_that_are_not_utf8_travel_unchanged(tmp):
    raw = b"\xff,?\r\n1,\xe9t\xe9\r\n"
    path = tmp / "latin.csv"
    path.write_bytes(raw)
    board = brenlow3.Board.read(path)
    assert board.to_csv().encode("utf-8", "surrogateescape") == raw
    out = tmp / "again.csv"
    board.write(os.fsencode(out))
    assert out.read_bytes() == raw


def test_every_public_name_has_its_documentation():
    import brenlow3.cluster

    for name in brenlow3.__all__:
        value = getattr(brenlow3, name)
        if callable(value):
            assert value.__doc__ and len(value.__doc__) > 20, name
    for cls in (brenlow3.Board, brenlow3.SolveResult, brenlow3.ProbabilityResult):
        for attribute, value in vars(cls).items():
            if not attribute.startswith("_"):
                assert value.__doc__, f"{cls.__name__}.{attribute}"
    for name in brenlow3.cluster.__all__:
        assert getattr(brenlow3.cluster, name).__doc__, name
    assert brenlow3.Board.__module__ == "brenlow3"
