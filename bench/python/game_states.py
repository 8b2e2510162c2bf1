"""Game states for the Python benchmarks: a 30x16 expert game part way, as
numpy arrays of cell codes, seeded."""

from __future__ import annotations

import numpy as np

import brenlow3


def game_state(rows: int, columns: int, seed: int, density: float = 0.2, open_share: float = 0.3) -> np.ndarray:
    """Mines on `density` of the cells (none around the start), the area
    around the start opened, then random safe cells with the blank area
    around each until `open_share` of the safe cells are open."""
    rnd = np.random.default_rng(seed)
    mine = rnd.random((rows, columns)) < density
    sy, sx = rows // 2, columns // 2
    mine[max(0, sy - 1) : sy + 2, max(0, sx - 1) : sx + 2] = False
    padded = np.pad(mine.astype(np.int8), 1)
    count = sum(padded[1 + dy : 1 + dy + rows, 1 + dx : 1 + dx + columns]
                for dy in (-1, 0, 1) for dx in (-1, 0, 1)) - mine
    opened = np.zeros((rows, columns), dtype=bool)
    safe = int((~mine).sum())

    def flood(y0: int, x0: int) -> None:
        stack = [(y0, x0)]
        while stack:
            y, x = stack.pop()
            if not (0 <= y < rows and 0 <= x < columns) or opened[y, x] or mine[y, x]:
                continue
            opened[y, x] = True
            if count[y, x] == 0:
                stack.extend((y + dy, x + dx) for dy in (-1, 0, 1) for dx in (-1, 0, 1))

    flood(sy, sx)
    while opened.sum() < safe * open_share:
        flood(int(rnd.integers(rows)), int(rnd.integers(columns)))
    codes = np.where(opened, np.where(count == 0, brenlow3.BLANK, count), brenlow3.UNKNOWN)
    return codes.astype(np.int8)


def game_states(count: int, rows: int = 16, columns: int = 30, distinct: int = 1000) -> np.ndarray:
    """`count` states, `distinct` of them different, as one array of shape
    (count, rows, columns)."""
    base = np.stack([game_state(rows, columns, seed) for seed in range(min(count, distinct))])
    return np.resize(base, (count, rows, columns))
