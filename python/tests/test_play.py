"""Whole games from Python: the figures of `brenlow3 play --json`, the
arguments it refuses, Ctrl+C and the time limit."""

from __future__ import annotations

import json

import pytest

import brenlow3
from conftest import run_cli

KEYS = ["rows", "columns", "mines", "first", "rule", "seed", "games", "wins", "win_rate", "interval", "seconds",
        "games_per_second", "losses", "player"]
# The figures that depend on the games alone; the two timings do not.
TIMINGS = ("seconds", "games_per_second")


def figures(result: dict) -> dict:
    return {key: value for key, value in result.items() if key not in TIMINGS}


def cli_figures(args, tmp) -> dict:
    result = run_cli(["play", *args, "--json"], tmp)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.decode().splitlines()
    assert len(lines) == 1
    record = json.loads(lines[0])
    assert list(record) == KEYS
    return figures(record)


# (name, Python arguments, command line arguments): each a few hundred small
# games, so that losses of every kind, and wins, occur.
CASES = [
    ("beginner", dict(level="beginner", games=300), ["--level", "beginner", "--games", "300"]),
    ("beginner-jobs-3", dict(level="beginner", games=300, jobs=3),
     ["--level", "beginner", "--games", "300", "--jobs", "3"]),
    ("beginner-seed-center-zero", dict(level="beginner", games=200, seed=12345, first="center", rule="zero", jobs=3),
     ["--level", "beginner", "--games", "200", "--seed", "12345", "--first", "center", "--rule", "zero",
      "--jobs", "3"]),
    ("own-size-cell", dict(rows=8, cols=11, mines=14, games=200, first=(3, 3), rule="zero"),
     ["--rows", "8", "--cols", "11", "--mines", "14", "--games", "200", "--first", "3,3", "--rule", "zero"]),
    ("seeds-wrap", dict(level="beginner", games=100, seed=2**64 - 50, jobs=3),
     ["--level", "beginner", "--games", "100", "--seed", str(2**64 - 50), "--jobs", "3"]),
    ("without-parts", dict(level="beginner", games=200, without=["progress", "corners", "end-game"]),
     ["--level", "beginner", "--games", "200", "--without", "progress,corners,end-game"]),
    ("intermediate", dict(level="intermediate", games=40, jobs=3), ["--level", "intermediate", "--games", "40",
                                                                    "--jobs", "3"]),
    ("fast-player", dict(level="beginner", games=200, player="fast", without="end-game"),
     ["--level", "beginner", "--games", "200", "--player", "fast", "--without", "end-game"]),
]


@pytest.mark.parametrize("arguments,args", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_play_gives_the_figures_of_the_command_line(arguments, args, tmp):
    result = brenlow3.play(**arguments)
    assert list(result) == KEYS
    assert figures(result) == cli_figures(args, tmp)
    # The figures hold together: every game ended, as a win or one loss.
    losses = result["losses"]
    assert result["games"] == arguments["games"]
    assert result["wins"] + losses["first_guess"] + losses["fifty_fifty"] + losses["elsewhere"] == result["games"]
    assert result["interval"][0] <= result["win_rate"] <= result["interval"][1]


def test_the_figures_do_not_depend_on_the_threads():
    one = figures(brenlow3.play("beginner", games=150, seed=7))
    assert 0 < one["wins"] < 150
    for jobs in (2, 3, 8):
        assert figures(brenlow3.play("beginner", games=150, seed=7, jobs=jobs)) == one


@pytest.mark.parametrize("first", ["center", "5,5", (5, 5), [5, 5]], ids=["center", "text", "tuple", "list"])
def test_a_first_click_spelled_any_way_is_the_same_cell(first):
    result = brenlow3.play("beginner", games=50, first=first)
    assert result["first"] == [5, 5]
    assert figures(result) == figures(brenlow3.play("beginner", games=50, first="center"))


def test_the_player_names_the_parts_switched_off():
    every = brenlow3.play("beginner", games=20)["player"]
    assert every == {"probability_deduction": True, "progress": True, "end_game": True, "corners": True,
                     "fifty_fifty": True, "dead_cells": True, "name": "strongest"}
    fast = brenlow3.play("beginner", games=20, player="fast")["player"]
    assert fast == {**every, "dead_cells": False, "name": "fast"}
    as_list = brenlow3.play("beginner", games=100, without=["probability-deduction", "fifty-fifty"])
    as_text = brenlow3.play("beginner", games=100, without="probability-deduction,fifty-fifty")
    assert figures(as_list) == figures(as_text)
    assert as_list["player"] == {**every, "probability_deduction": False, "fifty_fifty": False}


def test_a_level_or_a_size_gives_its_board():
    assert [brenlow3.play(games=1)[k] for k in ("rows", "columns", "mines")] == [16, 30, 99]
    assert [brenlow3.play("intermediate", games=1)[k] for k in ("rows", "columns", "mines")] == [16, 16, 40]
    own = brenlow3.play(rows=9, cols=9, mines=10, games=100, seed=3)
    assert figures(own) == figures(brenlow3.play("beginner", games=100, seed=3))


# (arguments, the exception, a part of its text)
WRONG = [
    (dict(level="novice"), ValueError, "novice"),
    (dict(level="beginner", rows=9, cols=9, mines=10), ValueError, "not both"),
    (dict(rows=9, cols=9), ValueError, "all three"),
    (dict(rows=0, cols=9, mines=1), ValueError, "rows 0"),
    (dict(rows=9, cols=9, mines=82), ValueError, "mines 82"),
    (dict(rows=3, cols=3, mines=9), ValueError, "mine"),  # the first click leaves 8 cells
    (dict(rows=4, cols=4, mines=13, rule="zero"), ValueError, "mine"),  # the corner and its neighbours leave 12
    (dict(level="beginner", first="middle"), ValueError, "middle"),
    (dict(level="beginner", first="10,1"), ValueError, "10,1"),
    (dict(level="beginner", first="1,0"), ValueError, "1,0"),
    (dict(level="beginner", first="1, 2"), ValueError, "1, 2"),
    (dict(level="beginner", first=(0, 1)), ValueError, "row"),
    (dict(level="beginner", first=(1, 2, 3)), ValueError, "pair"),
    (dict(level="beginner", first=5), TypeError, "first"),
    (dict(level="beginner", rule="none"), ValueError, "none"),
    (dict(level="beginner", without=["progress", "luck"]), ValueError, "luck"),
    (dict(level="beginner", player="lucky"), ValueError, "lucky"),
    (dict(level="beginner", player=1), TypeError, "player"),
    (dict(level="beginner", without="progress,,corners"), ValueError, "''"),
    (dict(level="beginner", games=0), ValueError, "games 0"),
    (dict(level="beginner", games=-5), ValueError, "games -5"),
    (dict(level="beginner", games="10"), TypeError, "games"),
    (dict(level="beginner", seed=-1), ValueError, "seed -1"),
    (dict(level="beginner", seed=2**64), ValueError, "seed"),
    (dict(level="beginner", jobs=0), ValueError, "jobs 0"),
    (dict(level="beginner", time_limit=0), ValueError, "time_limit"),
    (dict(level="beginner", time_limit=float("nan")), ValueError, "time_limit"),
    (dict(level="beginner", time_limit="1"), TypeError, "time_limit"),
    (dict(rows=100000, cols=100000, mines=1), ValueError, "more than the 268435456"),
]


@pytest.mark.parametrize("arguments,kind,text", WRONG,
                         ids=[",".join(f"{k}={v!r}" for k, v in case[0].items()) for case in WRONG])
def test_wrong_arguments_are_refused(arguments, kind, text):
    arguments = {"games": 10, **arguments}
    with pytest.raises(kind) as failure:
        brenlow3.play(**arguments)
    assert text in str(failure.value)


def test_games_must_be_given():
    with pytest.raises(TypeError):
        brenlow3.play("beginner")


def test_a_time_limit_ends_the_games_with_the_figures_so_far():
    result = brenlow3.play("beginner", games=10**9, time_limit=0.5, jobs=2)
    assert 0 < result["games"] < 10**9
    losses = result["losses"]
    assert result["wins"] + sum(losses.values()) == result["games"]


INTERRUPTED = r"""
import sys, brenlow3
try:
    print("playing", flush=True)
    brenlow3.play("expert", games=10**9, jobs=2)
except KeyboardInterrupt:
    print("interrupted", flush=True)
    sys.exit(3)
print("finished", flush=True)
"""


def test_ctrl_c_stops_the_games(ctrl_c):
    # However soon the signal comes, the games stop with a KeyboardInterrupt.
    result = ctrl_c(INTERRUPTED, ready="playing")
    assert result.returncode == 3, result.stderr
    assert result.stdout == "interrupted\n"
