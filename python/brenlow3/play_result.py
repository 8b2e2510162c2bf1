"""PlayResult: the figures of a run of games, as ``brenlow3 play --json``
gives them, read by key or by attribute of the same name."""

from __future__ import annotations

from typing import Any, Callable, Dict, Tuple


def _same(value: Any) -> Any:
    return value


def _figure(key: str, doc: str, convert: Callable[[Any], Any] = _same) -> property:
    """The attribute that reads the figure `key` (through `convert`)."""
    return property(lambda self: convert(self[key]), doc=doc)


class PlayResult(dict):
    """The figures of a run of games: a dict with the keys and values of
    ``brenlow3 play --json`` ("rows", "columns", "mines", "first", "rule",
    "seed", "games", "wins", "win_rate", "interval", "seconds",
    "games_per_second", "losses", "player"), each also an attribute of the
    same name. It pickles, and ``json.dumps`` gives the command line's
    object."""

    __slots__ = ()

    rows = _figure("rows", doc="Rows of the board.")
    columns = _figure("columns", doc="Columns of the board.")
    mines = _figure("mines", doc="Mines on the board.")
    first = _figure("first", convert=tuple, doc="The first click (row, column), 1-based.")
    rule = _figure("rule", doc='"safe" or "zero".')
    seed = _figure("seed", doc="The seed of the first game.")
    games = _figure("games", doc="Games played to their end.")
    wins = _figure("wins", doc="Games won.")
    win_rate = _figure("win_rate", doc="wins / games (0 without games).")
    interval = _figure("interval", convert=tuple, doc="The 95 % Jeffreys interval of the win rate, (low, high).")
    seconds = _figure("seconds", doc="Seconds the games took.")
    games_per_second = _figure("games_per_second", doc="games / seconds.")
    losses = _figure("losses", doc='The losses by where they happened: {"first_guess", "fifty_fifty", "elsewhere"}.')
    player = _figure("player", doc="Which parts of the player played: {part: bool}.")

    def __repr__(self) -> str:
        return (f"<brenlow3.PlayResult {self.rows}x{self.columns}, {self.mines} mines, seed {self.seed}: "
                f"{self.games} games, {self.wins} wins ({100 * self.win_rate:.2f} %, "
                f"95 % interval {100 * self.interval[0]:.2f}-{100 * self.interval[1]:.2f} %)>")

    def __reduce__(self) -> Tuple[Any, Tuple[Dict[str, Any]]]:
        return (PlayResult, (dict(self),))
