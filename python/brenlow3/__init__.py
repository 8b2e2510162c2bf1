"""Brenlow3: an exact solver for boards of the hidden-mine grid puzzle.

Boards in memory (:class:`Board`), solve runs (:func:`solve`), exact mine
probabilities (:func:`probabilities`), whole games played by the library's
player (:func:`play`), the player's advice on a position (:func:`advise`) and batches over many board files, or many games, on a
Dask cluster (:mod:`brenlow3.cluster`). Every failure of the library is a
:class:`Error`, of one of the kinds below, whose text says what failed, in
which file and at which cell (1-based row and column).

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
    advise,
    play,
    probabilities,
    solve,
    solve_many,
)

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
    "solve",
    "solve_many",
    "probabilities",
    "play",
    "advise",
    "Advice",
    "AdvisedMove",
    "Error",
    "FileError",
    "OverflowError",
    "ConversionError",
    "SubscriptError",
    "CancelledError",
    "CapacityError",
    "MemoryError",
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
