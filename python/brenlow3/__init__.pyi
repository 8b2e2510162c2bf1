"""Type stubs of the brenlow3 package."""

from typing import Iterable, List, Literal, Optional, Tuple, Union, overload

from ._native import (
    Advice as Advice,
    AdvisedMove as AdvisedMove,
    ArgumentError as ArgumentError,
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
    _CodeBoards,
    _First,
    _Statistics as _Statistics,
)
from .play_result import PlayResult as PlayResult

def advise(board: Board, mines: Optional[int] = None, top: int = 5, time_limit: Optional[float] = None) -> Advice: ...
def solve(board: Board, validate: bool = False, time_limit: Optional[float] = None) -> SolveResult: ...
@overload
def solve_many(boards: Union[Iterable[Board], _CodeBoards], validate: bool = False,
               time_limit: Optional[float] = None, threads: int = 1,
               on_error: Literal["raise"] = "raise") -> List[SolveResult]: ...
@overload
def solve_many(boards: Union[Iterable[Board], _CodeBoards], validate: bool, time_limit: Optional[float],
               threads: int, on_error: Literal["return"]) -> List[Union[SolveResult, Error]]: ...
@overload
def solve_many(boards: Union[Iterable[Board], _CodeBoards], validate: bool = False,
               time_limit: Optional[float] = None, threads: int = 1, *,
               on_error: Literal["return"]) -> List[Union[SolveResult, Error]]: ...
def probabilities(board: Board, mines: Optional[int] = None, time_limit: Optional[float] = None) -> ProbabilityResult: ...
def play(level: Optional[str] = "expert", *, rows: Optional[int] = None, columns: Optional[int] = None,
         cols: Optional[int] = None, mines: Optional[int] = None, first: _First = "corner", rule: str = "safe",
         games: int, seed: int = 1, jobs: int = 1, player: str = "strongest",
         without: Union[str, Iterable[str]] = (), time_limit: Optional[float] = None) -> PlayResult: ...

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
