"""Exact probabilities against counting every placement by hand."""

from __future__ import annotations

import itertools
import json
import math
import random
from fractions import Fraction

import numpy as np
import pytest

import brenlow3
from conftest import EXAMPLES, run_cli


def brute_force(rows, mines=None):
    """Every placement of mines on the "?" cells that the numbers allow
    (and, with a total, that has `mines` mines with the "M" cells): the
    number of them and, per "?" cell, how many put a mine there."""
    height, width = len(rows), len(rows[0])
    unknown = [(y, x) for y in range(height) for x in range(width) if rows[y][x] == "?"]
    fixed = sum(cell == "M" for row in rows for cell in row)
    numbered = [(y, x, int(rows[y][x])) for y in range(height) for x in range(width) if rows[y][x].isdigit()]
    total = 0
    hits = {cell: 0 for cell in unknown}
    for choice in itertools.product((0, 1), repeat=len(unknown)):
        if mines is not None and fixed + sum(choice) != mines:
            continue
        mine = {cell for cell, m in zip(unknown, choice) if m}
        ok = True
        for y, x, n in numbered:
            around = sum((y + dy, x + dx) in mine or
                         (0 <= y + dy < height and 0 <= x + dx < width and rows[y + dy][x + dx] == "M")
                         for dy in (-1, 0, 1) for dx in (-1, 0, 1) if (dy, dx) != (0, 0))
            if around != n:
                ok = False
                break
        if ok:
            total += 1
            for cell in mine:
                hits[cell] += 1
    return total, hits


def random_board(rnd, height, width):
    mine = [[rnd.random() < 0.3 for _ in range(width)] for _ in range(height)]
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            kind = rnd.random()
            if kind < 0.45:
                row.append("?")
            elif mine[y][x]:
                row.append("M" if kind < 0.6 else "?")
            else:
                n = sum(mine[y + dy][x + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                        if 0 <= y + dy < height and 0 <= x + dx < width)
                row.append(str(n) if kind < 0.9 else "N")
        rows.append(row)
    return rows


@pytest.mark.parametrize("seed", range(40))
def test_fractions_equal_counting_every_placement(seed):
    rnd = random.Random(seed)
    rows = random_board(rnd, rnd.randint(2, 4), rnd.randint(2, 5))
    if seed % 5 == 4:  # now and then a number that no placement satisfies
        rows[0][0] = "8"
    board = brenlow3.Board(rows)
    cells = sum(len(r) for r in rows)
    for mines in [None, rnd.randint(0, cells // 2)]:
        total, hits = brute_force(rows, mines)
        result = brenlow3.probabilities(board, mines=mines)
        assert result.placements == total
        assert isinstance(result.placements, int)
        assert result.consistent == (total > 0)
        array = result.array()
        assert array.dtype == np.float64 and array.shape == board.shape
        for y, row in enumerate(rows):
            for x, cell in enumerate(row):
                if cell != "?" or total == 0:
                    assert math.isnan(array[y, x])
                    continue
                exact = result.fraction(y, x)
                assert isinstance(exact, Fraction)
                assert exact == Fraction(hits[(y, x)], total)
                assert array[y, x] == float(exact)
        if total:
            assert result.safe == [c for c in sorted(hits) if hits[c] == 0]
            assert result.mines == [c for c in sorted(hits) if hits[c] == total]
        else:
            assert result.safe == [] and result.mines == [] and result.reason


def test_exact_counts_beyond_64_bits():
    # 80 unknown cells and no number: every placement counts.
    board = brenlow3.Board([["?"] * 10 for _ in range(8)])
    result = brenlow3.probabilities(board)
    assert result.placements == 2 ** 80
    assert result.fraction(3, 3) == Fraction(1, 2)
    assert brenlow3.probabilities(board, mines=3).placements == math.comb(80, 3)


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.name)
def test_results_equal_the_command_lines_json(path, tmp):
    result = run_cli(["probabilities", str(path), "--json"], tmp)
    expected = json.loads(result.stdout)
    board = brenlow3.Board.read(path)
    ours = brenlow3.probabilities(board)
    assert ours.placements == int(expected["placements"])
    assert [list(c) for c in ours.safe] == expected["safe"]
    assert [list(c) for c in ours.mines] == expected["mines"]
    array = ours.array()
    got = [[None if math.isnan(v) else v for v in row] for row in array.tolist()]
    assert got == expected["probabilities"]


def test_cells_without_a_probability_are_refused():
    result = brenlow3.probabilities(brenlow3.Board([["1", "?"], ["?", "?"]]))
    with pytest.raises(ValueError, match="not an unknown cell"):
        result.fraction(0, 0)
    with pytest.raises(brenlow3.SubscriptError):
        result.fraction(2, 0)
    # A total no board of two cells holds: the engine's ArgumentError, a
    # ValueError, naming the board ("rows" for one made of rows).
    for mines, text in [(3, "the mine total 3 is more than the board's 2 cells"),
                        (-1, "the mine total -1 is negative")]:
        with pytest.raises(ValueError, match=f"^rows: {text}$") as raised:
            brenlow3.probabilities(brenlow3.Board([["?", "?"]]), mines=mines)
        assert isinstance(raised.value, brenlow3.ArgumentError)
        assert (raised.value.kind, raised.value.detail) == ("argument", text)


def test_probability_failures_name_the_board():
    board = brenlow3.Board.from_csv("?,40000\r\n", name="big.csv")
    with pytest.raises(brenlow3.OverflowError, match=r'^big\.csv: cell 1,2: "40000"'):
        brenlow3.probabilities(board)
