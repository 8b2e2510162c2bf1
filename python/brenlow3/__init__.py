"""Brenlow3: an exact solver for boards of the hidden-mine grid puzzle.

Boards in memory (:class:`Board`), solve runs (:func:`solve`), exact mine
probabilities (:func:`probabilities`), whole games played by the library's
player (:func:`play`), the player's advice on a position (:func:`advise`) and batches over many board files, or many games, on a
Dask cluster (:mod:`brenlow3.cluster`). Every failure of the library is a
:class:`Error`, of one of the kinds below, whose text says what failed, in
which file and at which cell (1-based row and column). Each kind also
derives from the matching built-in exception (FileError from OSError,
OverflowError from OverflowError, ...). ``from brenlow3 import *`` leaves
the built-in OverflowError and MemoryError as they are: the package's own
are ``brenlow3.OverflowError`` and ``brenlow3.MemoryError``.

Array cell codes (:meth:`Board.to_array`, :meth:`Board.from_array`):

====== ==========================
code   cell
====== ==========================
-1     ``"?"`` unknown (UNKNOWN)
-2     ``"M"`` mine (MINE)
-3     ``"N"`` no mine (SAFE)
-4     blank (BLANK)
0..8   the number itself
====== ==========================
"""

from ._native import (
    Advice,
    AdvisedMove,
    ArgumentError,
    Board,
    CancelledError,
    CapacityError,
    ConversionError,
    Error,
    FileError,
    MemoryError,
    OverflowError,
    ProbabilityResult,
    SolveResult,
    SubscriptError,
    __version__,
)
from . import _native
from .play_result import PlayResult

# The functions are the package's own, around the native ones: they pickle
# by name (so that they travel to Dask workers), and play gives a PlayResult.


def solve(board, validate=False, time_limit=None):
    return _native.solve(board, validate, time_limit)


def solve_many(boards, validate=False, time_limit=None, threads=1, on_error="raise"):
    return _native.solve_many(boards, validate, time_limit, threads, on_error)


def probabilities(board, mines=None, time_limit=None):
    return _native.probabilities(board, mines, time_limit)


def advise(board, mines=None, top=5, time_limit=None):
    return _native.advise(board, mines, top, time_limit)


def play(level="expert", *, rows=None, columns=None, cols=None, mines=None, first="corner", rule="safe", games,
         seed=1, jobs=1, player="strongest", without=(), time_limit=None):
    if columns is not None and cols is not None:
        raise TypeError("play takes columns or cols (the same), not both")
    arguments = dict(rows=rows, cols=cols if columns is None else columns, mines=mines, first=first, rule=rule,
                     games=games, seed=seed, jobs=jobs, player=player, without=without, time_limit=time_limit)
    return PlayResult(_native.play(level, **arguments))


PlayResult.__module__ = __name__  # pickled as brenlow3.PlayResult


def _doc(native) -> str:
    # pybind11 puts the native signature first, then a blank line.
    return (native.__doc__ or "").partition("\n\n")[2].strip("\n") + "\n"


solve.__doc__ = _doc(_native.solve)
solve_many.__doc__ = _doc(_native.solve_many)
probabilities.__doc__ = _doc(_native.probabilities)
advise.__doc__ = _doc(_native.advise)
play.__doc__ = _doc(_native.play) + """
Returns a PlayResult: the figures as a dict with those keys, each also an
attribute (result.wins, result.columns, ...). `columns` is `cols` by the
name the figures give it.
"""

#: Array code of an unknown cell, ``"?"``.
UNKNOWN = -1
#: Array code of a mine, ``"M"``.
MINE = -2
#: Array code of a cell without a mine, ``"N"``.
SAFE = -3
#: Array code of a blank cell.
BLANK = -4

#: Mark codes of :attr:`SolveResult.marks`: how a cell came to its state.
MARK_GIVEN = 0  #: not "?" on the input board
MARK_UNKNOWN = 1  #: "?" and still unknown
MARK_MINE = 2  #: a mine by the first deduction pass
MARK_SAFE = 3  #: safe by the first deduction pass
MARK_GUESS_MINE = 4  #: a mine placed by the search, or deduced after a placement
MARK_GUESS_SAFE = 5  #: safe after a placement of the search
MARK_CONFLICT = 6  #: a cell of the first contradiction
#: The word of each mark code, as a marks file has it.
MARK_NAMES = ("given", "unknown", "mine", "safe", "guess-mine", "guess-safe", "conflict")

__all__ = [
    "Board",
    "SolveResult",
    "ProbabilityResult",
    "PlayResult",
    "solve",
    "solve_many",
    "probabilities",
    "play",
    "advise",
    "Advice",
    "AdvisedMove",
    "Error",
    "FileError",
    "ConversionError",
    "SubscriptError",
    "CancelledError",
    "CapacityError",
    "ArgumentError",
    "UNKNOWN",
    "MINE",
    "SAFE",
    "BLANK",
    "MARK_GIVEN",
    "MARK_UNKNOWN",
    "MARK_MINE",
    "MARK_SAFE",
    "MARK_GUESS_MINE",
    "MARK_GUESS_SAFE",
    "MARK_CONFLICT",
    "MARK_NAMES",
    "__version__",
]
