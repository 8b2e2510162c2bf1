"""The player's advice from Python: the same advice as `brenlow3 advise
--json`, its typed result, the arguments it refuses and its time limit."""

from __future__ import annotations

import json

import pytest

import brenlow3
from conftest import EXAMPLES, game_state, run_cli

PAIR = [["1", "?", "?"], ["1", "?", "?"]]


def as_json_cells(cells):
    return [list(cell) for cell in cells]


def as_json_move(move):
    return {"cell": list(move.cell), "safety": move.safety, "progress": move.progress,
            "win_chance": move.win_chance, "exact": move.exact}


def cli_advice(path, args, tmp) -> dict:
    result = run_cli(["advise", str(path), "--json", *args], tmp)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


# (board file, command line arguments, Python arguments): the examples with
# and without a total, and small game states the search covers whole.
def cases(tmp_path_factory):
    folder = tmp_path_factory.mktemp("advise")
    out = []
    for path in EXAMPLES:
        out.append((path, [], {}))
    for seed in range(4):
        path = folder / f"state{seed}.csv"
        path.write_text(game_state(5, 6, seed, density=0.2))
        out.append((path, ["--top", "3"], {"top": 3}))
        out.append((path, ["--mines", "6"], {"mines": 6}))
    return out


@pytest.fixture(scope="module")
def advice_cases(tmp_path_factory):
    return cases(tmp_path_factory)


def test_the_advice_equals_the_command_lines_json(advice_cases, tmp):
    for path, args, arguments in advice_cases:
        expected = cli_advice(path, args, tmp)
        board = brenlow3.Board.read(path)
        ours = brenlow3.advise(board, **arguments)
        if not ours.consistent:
            assert expected["consistent"] is False
            assert ours.reason == expected["reason"]
            assert as_json_cells(ours.conflict) == expected["conflict"]
        assert ours.mines == expected["mines"]
        assert (None if ours.best is None else as_json_move(ours.best)) == expected["best"]
        assert [as_json_move(m) for m in ours.moves] == expected["moves"]
        assert as_json_cells(ours.safe) == expected["safe"]
        assert as_json_cells(ours.mines_certain) == expected["mines_certain"]
        assert as_json_cells(ours.dead) == expected["dead"]
        assert [[list(a), list(b)] for a, b in ours.fifty_fifty] == expected["fifty_fifty"]
        # And its text is the command line's, file and all.
        assert json.loads(ours.json(str(path))) == expected


def test_the_result_is_typed():
    advice = brenlow3.advise(brenlow3.Board(PAIR), mines=1, top=2)
    assert isinstance(advice, brenlow3.Advice)
    assert isinstance(advice.best, brenlow3.AdvisedMove)
    assert advice.best.cell == (0, 2)
    assert advice.best.win_chance == 0.5 and advice.best.exact
    assert len(advice.moves) == 2
    assert advice.fifty_fifty == [((0, 1), (1, 1))]
    assert advice.safe == [(0, 2), (1, 2)]
    assert advice.mines == 1
    without = brenlow3.advise(brenlow3.Board(PAIR))
    assert without.mines is None
    assert without.best.win_chance is None and not without.best.exact


# (arguments, the exception, a part of its text)
WRONG = [
    (dict(top=0), ValueError, "top 0"),
    (dict(top="5"), TypeError, "top"),
    (dict(top=True), TypeError, "top"),
    (dict(mines=-1), brenlow3.ArgumentError, "the mine total -1 is negative"),
    (dict(mines=7), brenlow3.ArgumentError, "the mine total 7 is more than the board's 6 cells"),
    (dict(mines=2**63), ValueError, "mines 9223372036854775808"),
    (dict(mines=1.0), TypeError, "mines"),
    (dict(time_limit=0), ValueError, "time_limit"),
    (dict(time_limit="1"), TypeError, "time_limit"),
]


@pytest.mark.parametrize("arguments,kind,text", WRONG,
                         ids=[",".join(f"{k}={v!r}" for k, v in case[0].items()) for case in WRONG])
def test_wrong_arguments_are_refused(arguments, kind, text):
    with pytest.raises(kind) as failure:
        brenlow3.advise(brenlow3.Board(PAIR), **arguments)
    assert text in str(failure.value)


def test_the_time_limit_cancels():
    board = brenlow3.Board([["?"] * 5 for _ in range(4)])
    with pytest.raises(brenlow3.CancelledError, match="time limit"):
        brenlow3.advise(board, mines=10, time_limit=0.05)
