"""Type stubs of the brenlow3 package."""

from typing import Tuple

from ._native import (
    Advice as Advice,
    AdvisedMove as AdvisedMove,
    Board as Board,
    CancelledError as CancelledError,
    CapacityError as CapacityError,
    ConversionError as ConversionError,
    Error as Error,
    FileError as FileError,
    MemoryError as MemoryError,
    OverflowError as OverflowError,
    ProbabilityResult as ProbabilityResult,
    SolveResult as SolveResult,
    SubscriptError as SubscriptError,
    __version__ as __version__,
    advise as advise,
    play as play,
    probabilities as probabilities,
    solve as solve,
    solve_many as solve_many,
)

UNKNOWN: int
MINE: int
SAFE: int
BLANK: int
MARK_GIVEN: int
MARK_UNKNOWN: int
MARK_MINE: int
MARK_SAFE: int
MARK_GUESS_MINE: int
MARK_GUESS_SAFE: int
MARK_CONFLICT: int
MARK_NAMES: Tuple[str, ...]
