"""Batches of board files on a Dask cluster.

``python3 -m brenlow3.cluster solve PATHS... --output-dir D`` writes exactly
the files, the table rows and the JSON lines that ``brenlow3 solve PATHS
--output-dir D`` writes: the choice of the files and their output names, the
runs, the table and the JSON lines are the command line's own code, run
here in the workers (the runs) and in this process (the rest).

Without ``--scheduler`` a :class:`distributed.LocalCluster` of worker
processes (one thread each) is started for the run. With ``--scheduler
tcp://HOST:8786`` the workers of that scheduler do the work; they must see
the board files and the output folder at the same paths as this process, and
import the same ``brenlow3`` package.

A task carries a chunk of boards, so that Dask's cost per task (a few
milliseconds) is spread over many boards. A board that fails is a failed
row, not a failed task. Every output is written to a temporary file beside
its name and renamed over it only when complete, so a chunk that is run
again (its worker died) never leaves a half-written or doubled file.

``python3 -m brenlow3.cluster probabilities PATHS... --output-dir D`` does
the same for ``brenlow3 probabilities PATHS --output-dir D``: the same
"<name>.probabilities.csv" files, the same table (or ``--json`` lines),
failure lines and exit status, again from the command line's own code.

``python3 -m brenlow3.cluster play --games N [--seed S] ...`` plays the
games of ``brenlow3 play --games N --seed S ...`` on the cluster: a task plays
a chunk of consecutive seeds, and the figures of the chunks are summed, so
that they are those of the command line for the same settings, seed and
games, whatever the chunks. A chunk plays no file, so one run again after
its worker died counts once.

Ctrl+C ends a batch as it ends the command line's: nothing on stdout,
"brenlow3: interrupted by SIGINT" on stderr, status 130 (``play`` prints the
figures of the chunks ended first). It is noted, not raised where it
strikes (see ``_ctrl_c``), and the batch stops by one path: its chunks
cancelled, the local cluster closed, whose workers first stop the chunks
they run at the board in flight, so that every output is complete or
absent. The workers of a local cluster never see SIGINT, so that Ctrl+C
on the terminal, which reaches them too, prints nothing of theirs. Without
Dask's ``distributed`` the command says in one line what to install.
"""

from __future__ import annotations

import argparse
import concurrent.futures
import contextlib
import importlib.util
import logging
import math
import os
import queue
import signal
import sys
import threading
import time
from typing import Any, Callable, Dict, Iterable, Iterator, List, Optional, Sequence, Tuple

from . import _ctrl_c, _native
from .play_result import PlayResult

__all__ = ["Rows", "solve_files", "probability_files", "play_games", "PlayInterrupted", "main"]

# Chunks per worker: enough that the workers stay busy to the end (and that
# the progress bar moves), few enough that each task carries many boards.
_CHUNKS_PER_WORKER = 8
_LARGEST_CHUNK = 2000
# Seeds wrap around at 2^64, as the command line's do.
_SEEDS = 2**64


class Rows(list):
    """The records of a batch, in the batch's order: one dict per board with
    the keys of the command line's JSON lines ("file", "CCounter", ...,
    "Messages" for solve runs; "file", "output", "consistent", ...,
    "mines" for probabilities) and "error" (None, or the failure's text)."""

    def to_frame(self) -> Any:
        """The rows as a pandas.DataFrame (needs pandas)."""
        import pandas  # noqa: PLC0415 - pandas is optional

        return pandas.DataFrame(list(self))

    @property
    def frame(self) -> Any:
        """The rows as a pandas.DataFrame, or None when pandas is not installed."""
        try:
            return self.to_frame()
        except ImportError:
            return None

    @property
    def failed(self) -> List[dict]:
        """The rows of the boards that failed."""
        return [row for row in self if row.get("error") is not None]


class _Chunk:
    """The jobs of one task. Dask walks a task's lists and tuples looking for
    futures in them, a few microseconds a job; in an object of its own the
    jobs travel as they are."""

    __slots__ = ("jobs",)

    def __init__(self, jobs: Sequence[Any]) -> None:
        self.jobs = jobs

    def __getstate__(self) -> Sequence[Any]:
        return self.jobs

    def __setstate__(self, jobs: Sequence[Any]) -> None:
        self.jobs = jobs


def _chunks(items: Sequence[Any], size: int) -> List[_Chunk]:
    return [_Chunk(items[i : i + size]) for i in range(0, len(items), size)]


def _board_chunks(jobs: Sequence[Any], workers: int, wanted: Optional[int]) -> List[_Chunk]:
    """The jobs of a batch in chunks of `wanted` boards, or by default
    chunks of the usual size (about eight a worker) that shrink towards the
    end, each a quarter of what is left for a worker, down to a sixteenth of
    the usual size (or 32 boards): the workers end within a small chunk of
    one another instead of a whole one."""
    if wanted is not None:
        return _chunks(jobs, _chunk_size(len(jobs), workers, wanted))
    usual = _chunk_size(len(jobs), workers, None)
    smallest = max(min(usual, 32), usual // 16)
    workers = max(1, workers)
    chunks = []
    start = 0
    while start < len(jobs):
        size = min(usual, max(smallest, math.ceil((len(jobs) - start) / (4 * workers))))
        chunks.append(_Chunk(jobs[start : start + size]))
        start += size
    return chunks


def _chunk_size(count: int, workers: int, wanted: Optional[int]) -> int:
    if wanted is not None:
        if wanted < 1:
            raise ValueError("the chunk size is at least 1")
        return wanted
    per = math.ceil(count / max(1, workers * _CHUNKS_PER_WORKER))
    return max(1, min(_LARGEST_CHUNK, per))


def _in_folder(folder: str, work: Callable[[], Any]) -> Any:
    """Runs `work` with `folder` as the current folder, so that the paths of
    a batch, relative to the folder it was started in, mean the same on the
    worker. A worker process runs one task at a time (--nthreads 1)."""
    here = os.getcwd()
    if here == folder:
        return work()
    os.chdir(folder)
    try:
        return work()
    finally:
        os.chdir(here)


class _ChunkStops:
    """A plugin of the workers of a local cluster: the stops of the chunks a
    worker runs, all asked to stop when the worker closes (Dask calls a
    plugin's teardown before it waits for the tasks in flight). A chunk then
    ends at its board in flight, whose outputs are not written, rather than
    going on until the worker is killed, perhaps in the middle of a file; it
    asks to be run again (Dask's Reschedule), so that a worker that closes
    while the batch goes on loses no board."""

    name = "brenlow3-chunk-stops"

    def setup(self, worker: Any) -> None:
        self._lock = threading.Lock()
        self._running: set = set()
        self._closing = False

    def teardown(self, worker: Any) -> None:
        with self._lock:
            self._closing = True
            for stop in self._running:
                stop.request()

    def run(self, chunk: Callable[[Any], bytes]) -> bytes:
        """`chunk(stop)` with a stop of its own, asked to stop when the worker closes."""
        stop = _native.ChunkStop()
        with self._lock:
            if self._closing:
                stop.request()
            self._running.add(stop)
        try:
            return chunk(stop)
        except _native.CancelledError:
            if not stop.requested:
                raise
            from distributed import Reschedule  # noqa: PLC0415

            raise Reschedule() from None
        finally:
            with self._lock:
                self._running.discard(stop)


def _with_chunk_stop(folder: str, chunk: Callable[[Any], bytes]) -> bytes:
    """Runs `chunk(stop)` in `folder` with the stop of the worker's
    _ChunkStops, or with none on a worker without them (a scheduler's)."""
    try:
        from distributed import get_worker  # noqa: PLC0415

        stops: Any = get_worker().plugins.get(_ChunkStops.name)
    except (ImportError, ValueError):  # not on a worker
        stops = None
    if stops is None:
        return _in_folder(folder, lambda: chunk(None))
    return _in_folder(folder, lambda: stops.run(chunk))


def _solve_chunk(folder: str, chunk: _Chunk, validate: bool, time_limit: Optional[float]) -> bytes:
    """The records of a chunk of solve runs, packed (a bytes object, which
    Dask sends as it is, where a list of dicts it takes apart)."""
    return _with_chunk_stop(folder, lambda stop: _native.solve_chunk(chunk.jobs, validate, time_limit, stop))


def _probability_chunk(folder: str, chunk: _Chunk, mines: Optional[int], time_limit: Optional[float],
                       max_memory: Optional[int]) -> bytes:
    """The records of a chunk of counts, packed as those of _solve_chunk."""
    return _with_chunk_stop(folder, lambda stop: _native.probability_chunk(chunk.jobs, mines, time_limit,
                                                                           max_memory, stop))


def _workers_on_this_machine(client: Any) -> bool:
    """Whether every worker of `client` listens on a loopback address, as
    those of a LocalCluster do: they share this machine's file system cache."""
    try:
        addresses = list(client.scheduler_info()["workers"])
    except Exception:  # noqa: BLE001 - a client that cannot say: elsewhere
        return False
    hosts = [address.split("://")[-1].rsplit(":", 1)[0].strip("[]") for address in addresses]
    return bool(hosts) and all(host in ("127.0.0.1", "localhost", "::1") for host in hosts)


def _look_up_outputs(jobs: List[tuple], threads: int) -> None:
    """As the command line's batch does before its threads start: every
    output name (all but the first of a job's paths) looked up once, from
    here, for workers on this machine. Without it the workers, each making
    its files in the same output folder, look their names up under the
    folder's lock that the others hold as they make theirs, and wait for one
    another about half the time. On other machines (a shared file system)
    this one's cache is of no use to them."""
    _native.look_up_once([name for job in jobs for name in job[1:]], threads)


class _Listing:
    """The jobs of a batch (and the look-up of their outputs, with
    `look_up_threads` threads, when given), made on a thread of their own
    from the moment this is made: the listing holds no lock of Python's
    while it reads the folders, and goes on beside what this process does
    meanwhile (loading Dask, starting the local cluster), both some tenths of
    a second for a hundred thousand files. An error of the listing is raised
    by `jobs()`."""

    def __init__(self, list_jobs: Callable[[], List[tuple]], look_up_threads: Optional[int]) -> None:
        self.looked_up = look_up_threads is not None

        def listed() -> List[tuple]:
            jobs = list_jobs()
            if look_up_threads is not None:
                _look_up_outputs(jobs, look_up_threads)
            return jobs

        executor = concurrent.futures.ThreadPoolExecutor(1)
        self._jobs = executor.submit(listed)
        executor.shutdown(wait=False)

    def jobs(self) -> List[tuple]:
        return self._jobs.result()


def _look_up_threads(client: Any, workers: Optional[int]) -> Optional[int]:
    """The threads to look the outputs up with while the jobs are listed:
    those of the local cluster to start (no client); None for a client,
    whose workers may be elsewhere."""
    return (workers or os.cpu_count() or 1) if client is None else None


def _batch(client: Any, workers: Optional[int], listing: _Listing, run: Callable[[Any, List[tuple]], Any],
           ctrl_c: _ctrl_c.CtrlC) -> Any:
    """Runs the jobs of `listing` on `client` (their outputs looked up first
    when its workers are on this machine), or on a local cluster of
    `workers` started for them while they are listed; an error of the
    listing is then raised once the cluster is up (and closed again)."""
    if client is not None:
        jobs = listing.jobs()
        ctrl_c.check()
        if not listing.looked_up and _workers_on_this_machine(client):
            _look_up_outputs(jobs, _worker_count(client))
        return run(client, jobs)
    with _local_cluster(workers, ctrl_c) as own_client:
        return run(own_client, listing.jobs())


def _with_client(client: Any, workers: Optional[int], work: Callable[[Any], Any], ctrl_c: _ctrl_c.CtrlC) -> Any:
    if client is not None:
        return work(client)
    with _local_cluster(workers, ctrl_c) as own_client:
        return work(own_client)


def _worker_count(client: Any) -> int:
    try:
        return max(1, sum(client.nthreads().values()))
    except Exception:  # noqa: BLE001 - a client that cannot say: one at a time
        return 1


@contextlib.contextmanager
def _local_cluster(workers: Optional[int], ctrl_c: _ctrl_c.CtrlC) -> Iterator[Any]:
    """A client of a local cluster of `workers` worker processes (one thread
    each; default one a core), started unless Ctrl+C came already, and
    closed when the block ends. A Ctrl+C while it starts (a cluster half
    made would leave workers behind) raises once it is up."""
    from distributed import Client, LocalCluster  # noqa: PLC0415

    ctrl_c.check()
    # The workers are new processes: they find this package where this
    # process found it.
    package_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.environ.get("PYTHONPATH", "")
    if package_root not in path.split(os.pathsep):
        os.environ["PYTHONPATH"] = package_root + (os.pathsep + path if path else "")
    with contextlib.ExitStack() as closing:
        # The scheduler serves a few web pages even without its dashboard, by
        # default on port 8787; when that is taken (another cluster) it says
        # so on stderr. Any free port, then.
        cluster = LocalCluster(
            n_workers=workers or os.cpu_count() or 1,
            threads_per_worker=1,
            processes=True,
            dashboard_address=None,
            scheduler_kwargs={"dashboard": False, "dashboard_address": "127.0.0.1:0"},
            host="127.0.0.1",
            plugins={_ChunkStops()},
        )
        closing.push(_closed_quietly_on_failure(cluster))
        client = Client(cluster)
        closing.push(_closed_quietly_on_failure(client))
        ctrl_c.check()
        yield client


def _closed_quietly_on_failure(closable: Any) -> Callable[..., None]:
    """The exit of a block that closes `closable` (a Dask client or
    cluster): after a failure of the block (Ctrl+C among them) with Dask's
    log lines silenced, since what it says of the tasks and workers it
    drops then is no news."""

    def close(kind: Any, value: Any, traceback: Any) -> None:
        if kind is None:
            closable.close()
            return
        from distributed.utils import silence_logging  # noqa: PLC0415

        before = silence_logging(logging.CRITICAL + 1)
        try:
            closable.close()
        finally:
            if before is not None:
                silence_logging(before)

    return close


def _next_ended(ended: "queue.SimpleQueue[Any]", ctrl_c: _ctrl_c.CtrlC) -> Any:
    """The next future to end (as its done-callback puts it in `ended`),
    looking at Ctrl+C a few times a second meanwhile."""
    while True:
        ctrl_c.check()
        try:
            return ended.get(timeout=ctrl_c.POLL_SECONDS)
        except queue.Empty:
            pass


def _run_chunks(client: Any, function: Callable[..., bytes], chunks: List[_Chunk],
                arguments: Tuple[Any, ...], total: int, progress: Optional[bool],
                ctrl_c: _ctrl_c.CtrlC) -> List[bytes]:
    """Runs every chunk on the cluster; the packed records of each, in the
    chunks' order. On Ctrl+C (or any failure) the chunks not ended are
    cancelled."""
    if not chunks:
        return []
    folder = os.getcwd()
    # One message to the scheduler for all of them, rather than one a chunk.
    futures = client.map(function, [folder] * len(chunks), chunks,
                         *[[argument] * len(chunks) for argument in arguments], pure=False)
    index = {future.key: i for i, future in enumerate(futures)}
    ended: "queue.SimpleQueue[Any]" = queue.SimpleQueue()
    for future in futures:
        future.add_done_callback(ended.put)
    results: List[bytes] = [b""] * len(futures)
    bar = _progress_bar(progress, total, "board")
    try:
        for _ in futures:
            future = _next_ended(ended, ctrl_c)
            i = index[future.key]
            results[i] = future.result()
            if bar is not None:
                bar.update(len(chunks[i].jobs))
    except BaseException:
        client.cancel(futures)
        raise
    finally:
        if bar is not None:
            bar.close()
    return results


def _progress_bar(progress: Optional[bool], total: int, unit: str) -> Any:
    """A tqdm bar on stderr when `progress` (None: when stderr is a
    terminal); None without one, or without tqdm when it was not asked for."""
    show = sys.stderr.isatty() if progress is None else progress
    if not show:
        return None
    try:
        from tqdm import tqdm  # noqa: PLC0415
    except ImportError:
        if progress:
            raise
        return None  # a terminal, and no tqdm: no bar
    return tqdm(total=total, unit=unit, file=sys.stderr, leave=False)


def _check_time_limit(time_limit: Optional[float]) -> None:
    # As brenlow3.solve takes it: None or a number of seconds above 0.
    if time_limit is not None and not time_limit > 0:
        raise ValueError(f"time_limit is a number of seconds above 0, or None, not {time_limit!r}")


def _check_output_dir(output_dir: str) -> None:
    if os.path.exists(output_dir) and not os.path.isdir(output_dir):
        raise NotADirectoryError(f"{output_dir}: the output folder is a file, not a folder")


def solve_files(paths: Iterable[str], output_dir: str, client: Any = None, *, validate: bool = False,
                time_limit: Optional[float] = None, workers: Optional[int] = None,
                chunk_size: Optional[int] = None, progress: Optional[bool] = False) -> Rows:
    """Solves every board file of `paths` on a Dask cluster, as ``brenlow3
    solve PATHS --output-dir OUTPUT_DIR`` does: a folder stands for the
    regular files directly in it; each board's solved board and combination
    counts go to "<name>.outboard.csv" and "<name>.outprob.csv" in
    `output_dir`.

    `client` is a :class:`distributed.Client`; None starts a LocalCluster of
    `workers` worker processes (default: one a core) for this call.
    `chunk_size` boards go in one task (default: about eight tasks a worker,
    at most 2000 boards each, and smaller ones towards the end, so that the
    workers end together). `progress` shows a progress bar on stderr
    (None: when stderr is a terminal).

    Returns the :class:`Rows`, one per board in the batch's order; a board
    that failed has its failure in "error". Raises ValueError for a
    `time_limit` that is not above 0 (before any file is touched),
    NotADirectoryError when
    `output_dir` is a file, OSError when a folder of `paths` cannot be read.
    """
    _check_time_limit(time_limit)
    with _ctrl_c.noted() as ctrl_c:
        listing = _listing(_native.batch_files, paths, output_dir, _look_up_threads(client, workers))
        chunks = _listed(listing, client, _solve_chunk, (validate, time_limit), workers=workers,
                         chunk_size=chunk_size, progress=progress, ctrl_c=ctrl_c)
    ctrl_c.check()
    return Rows(_native.solve_rows(chunks))


def _listing(list_files: Callable[..., List[Any]], paths: Iterable[str], output_dir: str,
             look_up_threads: Optional[int]) -> _Listing:
    """The jobs of a batch over `paths` into `output_dir`, as `list_files`
    (the module's batch_files or probability_batch_files) lists them."""
    paths = [os.fsdecode(p) for p in ([paths] if isinstance(paths, (str, bytes, os.PathLike)) else paths)]
    output_dir = os.fsdecode(output_dir)
    _check_output_dir(output_dir)
    return _Listing(lambda: list_files(paths, output_dir), look_up_threads)


def _listed(listing: _Listing, client: Any, function: Callable[..., bytes], arguments: Tuple[Any, ...], *,
            workers: Optional[int], chunk_size: Optional[int], progress: Optional[bool],
            ctrl_c: _ctrl_c.CtrlC) -> List[bytes]:
    """The packed records of the jobs of `listing`, run in chunks by
    `function` (_solve_chunk or _probability_chunk) with `arguments`."""
    def work(c: Any, jobs: List[tuple]) -> List[bytes]:
        chunks = _board_chunks(jobs, _worker_count(c), chunk_size)
        return _run_chunks(c, function, chunks, arguments, len(jobs), progress, ctrl_c)

    return _batch(client, workers, listing, work, ctrl_c)


def probability_files(paths: Iterable[str], output_dir: str, client: Any = None, *,
                      mines: Optional[int] = None, time_limit: Optional[float] = None,
                      max_memory: Optional[int] = None, workers: Optional[int] = None,
                      chunk_size: Optional[int] = None, progress: Optional[bool] = False) -> Rows:
    """The mine probabilities of every board file of `paths` on a Dask
    cluster, as ``brenlow3 probabilities PATHS --output-dir OUTPUT_DIR`` counts
    them: the boards chosen as :func:`solve_files` chooses them (earlier
    boards of probabilities in `output_dir` are no boards), each board's
    board of probabilities written to "<name>.probabilities.csv" in
    `output_dir` (shared names take "<name>.2", "<name>.3", ...).

    `mines` is the mine total of every board ("M" cells included),
    `time_limit` the seconds one count may take, `max_memory` the bytes one
    count may hold (default: as the command line's batch shares a quarter of
    a worker machine's memory among one count a core). `client`, `workers`,
    `chunk_size` and `progress` are those of :func:`solve_files`.

    Returns the :class:`Rows`, one per board in the batch's order, each the
    object of the batch's ``--json`` line ("file", "output", "consistent",
    "conflict" and "reason" for a board without a placement, "placements"
    as a decimal text, "safe", "mines", cells as [row, column]) with
    "error" None; a board that failed has "file", "output" and its failure
    in "error". Raises ValueError for a negative `mines`, a `max_memory`
    below 1 or a `time_limit` not above 0 (before any file is touched), NotADirectoryError when
    `output_dir` is a file, OSError when a folder of `paths` cannot be read.
    """
    if mines is not None and mines < 0:
        raise ValueError("the mine total cannot be negative")
    if max_memory is not None and max_memory < 1:
        raise ValueError("the memory budget is at least 1 byte")
    _check_time_limit(time_limit)
    with _ctrl_c.noted() as ctrl_c:
        listing = _listing(_native.probability_batch_files, paths, output_dir, _look_up_threads(client, workers))
        chunks = _listed(listing, client, _probability_chunk, (mines, time_limit, max_memory), workers=workers,
                         chunk_size=chunk_size, progress=progress, ctrl_c=ctrl_c)
    ctrl_c.check()
    return Rows(_native.probability_rows(chunks))


def _play_chunk(settings: dict, seed: int, games: int) -> dict:
    """The figures of `games` games from seed `seed` on, on one thread."""
    return _native.play(**settings, seed=seed, games=games, jobs=1)


def _play_chunks(client: Any, settings: dict, seed: int, games: int, size: int, in_flight: int,
                 progress: Optional[bool], parts: List[dict], ctrl_c: _ctrl_c.CtrlC) -> None:
    """Plays the games in chunks of `size` consecutive seeds, appending each
    chunk's figures to `parts` as it ends. At most `in_flight` chunks are
    out at once, new ones sent as others end, so that a billion games are
    not a million tasks waiting at the scheduler; on an exception (Ctrl+C)
    the chunks still out are cancelled and `parts` holds those that ended."""
    starts = iter(range(0, games, size))
    out = set()  # the chunks sent and not ended
    ended: "queue.SimpleQueue[Any]" = queue.SimpleQueue()

    def submit(a: int) -> None:
        future = client.submit(_play_chunk, settings, (seed + a) % _SEEDS, min(size, games - a), pure=False)
        out.add(future)
        future.add_done_callback(ended.put)

    for _, a in zip(range(max(1, in_flight)), starts):
        submit(a)
    bar = _progress_bar(progress, games, "game")
    try:
        while out:
            future = _next_ended(ended, ctrl_c)
            figures = future.result()
            out.discard(future)
            parts.append(figures)
            if bar is not None:
                bar.update(figures["games"])
            following = next(starts, None)
            if following is not None:
                submit(following)
    except BaseException:
        client.cancel(list(out))
        raise
    finally:
        if bar is not None:
            bar.close()


class PlayInterrupted(KeyboardInterrupt):
    """Ctrl+C stopped :func:`play_games`; `figures` are those of the chunks
    that had ended (their "games" says how many)."""

    def __init__(self, figures: dict):
        super().__init__("interrupted")
        self.figures = PlayResult(figures)


def play_games(level: Optional[str] = "expert", *, rows: Optional[int] = None, cols: Optional[int] = None,
               mines: Optional[int] = None, first: Any = "corner", rule: str = "safe", games: int, seed: int = 1,
               player: str = "strongest", without: Any = (), client: Any = None, workers: Optional[int] = None,
               chunk_size: Optional[int] = None, progress: Optional[bool] = False) -> PlayResult:
    """Plays the games of :func:`brenlow3.play` on a Dask cluster and returns
    the same figures (a :class:`brenlow3.PlayResult`) (but for "seconds" and "games_per_second", this run's):
    the games are played in chunks of consecutive seeds, a task playing seeds
    ``seed + a`` to ``seed + b - 1`` on one thread, and the chunks' games,
    wins and losses are summed; the win rate and its interval are those of
    the sums. The settings are those of :func:`brenlow3.play` (but for
    `jobs` and `time_limit`), and wrong ones are a ValueError (or TypeError)
    before a cluster starts.

    `client` is a :class:`distributed.Client`; None starts a LocalCluster of
    `workers` worker processes (default: one a core) for this call.
    `chunk_size` games go in one task (default: about eight tasks a worker,
    at most 2000 games each). `progress` shows a progress bar of the games
    on stderr (None: when stderr is a terminal). A chunk whose worker dies
    is played again on another, and counted once.

    Ctrl+C while the chunks are played raises :class:`PlayInterrupted` (a
    KeyboardInterrupt) holding the figures of the chunks ended so far.
    """
    settings = dict(level=level, rows=rows, cols=cols, mines=mines, first=first, rule=rule, player=player,
                    without=without)
    # The arguments checked here, by the code that plays, before a cluster starts.
    _native.play_totals([], 0.0, **settings, games=games, seed=seed)
    if chunk_size is not None:
        if isinstance(chunk_size, bool) or not isinstance(chunk_size, int):
            raise TypeError("the chunk size is a whole number of games")
        _chunk_size(games, 1, chunk_size)

    with _ctrl_c.noted() as ctrl_c:
        figures = _played(settings, games, seed, client, workers, chunk_size, progress, ctrl_c)
    if ctrl_c.noted:
        raise PlayInterrupted(figures)
    return figures


def _played(settings: dict, games: int, seed: int, client: Any, workers: Optional[int], chunk_size: Optional[int],
            progress: Optional[bool], ctrl_c: _ctrl_c.CtrlC) -> PlayResult:
    """The figures of play_games's games; PlayInterrupted after Ctrl+C."""
    start_time = time.monotonic()
    parts: List[dict] = []

    def work(c: Any) -> None:
        count = _worker_count(c)
        size = _chunk_size(games, count, chunk_size)
        _play_chunks(c, settings, seed, games, size, count * _CHUNKS_PER_WORKER, progress, parts, ctrl_c)

    try:
        _with_client(client, workers, work, ctrl_c)
        ctrl_c.check()
    except KeyboardInterrupt:
        seconds = time.monotonic() - start_time
        raise PlayInterrupted(_native.play_totals(parts, seconds, **settings, games=games, seed=seed)) from None
    seconds = time.monotonic() - start_time
    return PlayResult(_native.play_totals(parts, seconds, **settings, games=games, seed=seed))


def _workers_ignore_ctrl_c() -> None:
    """Makes the worker processes of the local clusters started from now on
    start with this module loaded, and deaf to SIGINT: Ctrl+C on a terminal
    goes to the whole process group, and each worker would print its
    traceback; this process alone stops them. They are forked, one by one (a
    worker that died too), by multiprocessing's fork server, started here
    with SIGINT blocked, which it and the processes it forks keep. Blocked
    rather than ignored: a Ctrl+C that comes meanwhile waits for this
    process's handler instead of being thrown away."""
    import multiprocessing.forkserver  # noqa: PLC0415
    import multiprocessing.resource_tracker  # noqa: PLC0415

    import dask  # noqa: PLC0415
    from distributed.utils import get_mp_context  # noqa: PLC0415

    dask.config.set({"distributed.worker.multiprocessing-method": "forkserver"})
    context = get_mp_context()  # the modules the fork server loads first
    # And the package with the engine, so that a worker has it from its
    # start instead of loading it when its first chunk comes. (Not this
    # module: run as "-m brenlow3.cluster", it is what each worker runs as
    # its main module, and running a module already loaded draws a warning.)
    preloaded = list(getattr(multiprocessing.forkserver._forkserver, "_preload_modules", None) or ["distributed"])
    context.set_forkserver_preload(preloaded + [__name__.rpartition(".")[0]])
    # The fork server's start starts multiprocessing's resource tracker
    # first, which blocks SIGINT for its own start and then unblocks it:
    # started before, so that the block below holds throughout.
    multiprocessing.resource_tracker.ensure_running()
    blocked = signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})
    try:
        multiprocessing.forkserver.ensure_running()
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, blocked)


def _missing_distributed() -> Optional[str]:
    """The line that says what to install when Dask's distributed cannot be
    imported; None when it can."""
    try:
        import distributed  # noqa: F401, PLC0415
    except ImportError as error:
        return ("brenlow3: the cluster needs Dask's distributed package (" + _native.one_line(str(error)) +
                "): install python3-distributed (Debian: apt-get install python3-distributed) or, "
                "in a virtual environment, pip install distributed")
    return None


def _findable(module: str) -> bool:
    """Whether `module` can be found, without loading it."""
    try:
        return importlib.util.find_spec(module) is not None
    except (ImportError, ValueError):
        return False


def _connect(scheduler: Optional[str], ctrl_c: _ctrl_c.CtrlC) -> Any:
    """A client of the scheduler at `scheduler` (None: none). Ctrl+C stops
    the connecting at once: nothing of the batch runs yet."""
    if scheduler is None:
        return None
    from distributed import Client  # noqa: PLC0415

    with ctrl_c.raising():
        return Client(scheduler)


def _client_of_the_command(scheduler: Optional[str], ctrl_c: _ctrl_c.CtrlC,
                           closing: contextlib.ExitStack) -> Any:
    """The program's client: of the scheduler at `scheduler`, closed by
    `closing`, or None for a local cluster, whose workers are then to
    leave Ctrl+C to this process. A Ctrl+C already noted stops here."""
    ctrl_c.check()
    if scheduler is None:
        _workers_ignore_ctrl_c()
    client = _connect(scheduler, ctrl_c)
    if client is not None:
        closing.push(_closed_quietly_on_failure(client))
    return client


_INTERRUPTED = "brenlow3: interrupted by SIGINT\n"


def _write_failure(error: BaseException) -> None:
    sys.stderr.write("brenlow3: " + _native.one_line(str(error)) + "\n")


def _write_stdout(text: str) -> None:
    # Cell texts may hold any bytes: they travel as surrogates and go out
    # as the bytes they were.
    sys.stdout.flush()
    sys.stdout.buffer.write(text.encode("utf-8", "surrogateescape"))
    sys.stdout.buffer.flush()


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="python3 -m brenlow3.cluster",
        description="Solve runs and mine probabilities over many board files, and many games, on a Dask cluster.")
    commands = parser.add_subparsers(dest="command", required=True)

    def common(sub: argparse.ArgumentParser) -> None:
        sub.add_argument("paths", nargs="+", metavar="PATHS",
                         help="board files, and folders standing for the files in them")
        sub.add_argument("--output-dir", required=True, metavar="D", help="the folder of the outputs")
        sub.add_argument("--time-limit", type=float, metavar="SECONDS", help="seconds one board may take")
        sub.add_argument("--scheduler", metavar="tcp://HOST:PORT",
                         help="the Dask scheduler to use (default: a local cluster for this run)")
        sub.add_argument("--workers", type=int, metavar="N",
                         help="worker processes of the local cluster (default: one a core)")
        sub.add_argument("--chunk-size", type=int, metavar="N", help="boards in one task")

    solve = commands.add_parser("solve", help="solve every board, as `brenlow3 solve --output-dir` does")
    common(solve)
    solve.add_argument("--validate", action="store_true", help="the validation search instead of the key points")
    solve.add_argument("--json", action="store_true", help="one JSON line per board instead of the table")

    probabilities = commands.add_parser(
        "probabilities", help="the mine probabilities of every board, as `brenlow3 probabilities --output-dir` does")
    common(probabilities)
    probabilities.add_argument("--mines", type=_mine_total, metavar="T",
                               help="the mine total of every board, \"M\" cells included")
    probabilities.add_argument("--max-memory", type=_bytes, metavar="BYTES",
                               help="bytes one count may hold (K, M, G: times 1024, 1024^2, 1024^3; default: a "
                                    "quarter of a worker machine's memory shared by one count a core)")
    probabilities.add_argument("--json", action="store_true", help="one JSON line per board instead of the table")

    play = commands.add_parser("play", help="play games in chunks of seeds, as `brenlow3 play` plays them")
    play.add_argument("--level", choices=["beginner", "intermediate", "expert"],
                      help="a standard board (default: expert)")
    play.add_argument("--rows", type=_whole_number, metavar="R", help="rows of a board of its own size")
    play.add_argument("--cols", type=_whole_number, metavar="C", help="columns of a board of its own size")
    play.add_argument("--mines", type=_whole_number, metavar="M", help="mines of a board of its own size")
    play.add_argument("--first", default="corner", metavar="corner|center|R,C",
                      help="the first click (1-based; default: corner)")
    play.add_argument("--rule", choices=["safe", "zero"], default="safe",
                      help="safe: no mine on the first click; zero: none on it or its neighbours")
    play.add_argument("--games", type=_whole_number, required=True, metavar="N", help="games to play")
    play.add_argument("--seed", type=_whole_number, default=1, metavar="S",
                      help="game i (from 0) is the game of seed S + i (default: 1)")
    play.add_argument("--player", choices=["strongest", "fast"], default="strongest",
                      help="the player: strongest (the default) or fast (several times faster, a little weaker)")
    play.add_argument("--without", action="append", default=[], metavar="PART[,PART...]",
                      help="parts of the player to switch off: probability-deduction, progress, end-game, "
                           "corners, fifty-fifty, dead-cells")
    play.add_argument("--scheduler", metavar="tcp://HOST:PORT",
                      help="the Dask scheduler to use (default: a local cluster for this run)")
    play.add_argument("--workers", type=int, metavar="N",
                      help="worker processes of the local cluster (default: one a core)")
    play.add_argument("--chunk-size", type=int, metavar="K", help="games in one task")
    play.add_argument("--json", action="store_true", help="the figures as one JSON object")
    play.set_defaults(command_parser=play)  # for its usage errors
    return parser


def _whole_number(text: str) -> int:
    if not text or not all("0" <= c <= "9" for c in text):
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number (decimal digits only)")
    return int(text)


def _mine_total(text: str) -> int:
    # Decimal digits only, as the command line takes the total.
    if not text or not all("0" <= c <= "9" for c in text) or int(text) > 2**63 - 1:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number of mines (decimal digits only)")
    return int(text)


def _bytes(text: str) -> int:
    value = _native.parse_bytes(text)
    if value is None:
        raise argparse.ArgumentTypeError(f"{text!r} is not a number of bytes above 0 (K, M, G allowed)")
    return value


def _play_main(parser: argparse.ArgumentParser, options: argparse.Namespace, ctrl_c: _ctrl_c.CtrlC) -> int:
    """`play`: the figures on stdout, as `brenlow3 play` prints them; after
    Ctrl+C those of the chunks ended, marked as interrupted, and status 130."""
    sized = [options.rows, options.cols, options.mines]
    if options.level is not None and any(v is not None for v in sized):
        parser.error("--level and --rows/--cols/--mines exclude each other")
    without = [part for parts in options.without for part in parts.split(",")]
    settings = dict(level=options.level or "expert", rows=options.rows, cols=options.cols, mines=options.mines,
                    first=options.first, rule=options.rule, player=options.player, without=without)
    try:
        _native.play_totals([], 0.0, **settings, games=options.games, seed=options.seed)
    except (ValueError, TypeError) as error:
        parser.error(str(error))
    status = 0
    figures: Dict[str, Any]
    try:
        with contextlib.ExitStack() as closing:
            client = _client_of_the_command(options.scheduler, ctrl_c, closing)
            figures = _played(settings, options.games, options.seed, client, options.workers, options.chunk_size,
                              None, ctrl_c)
    except PlayInterrupted as interrupt:
        figures = interrupt.figures
        status = 130
    except KeyboardInterrupt:
        # Before the first chunk was sent (the cluster still starting): no game ended.
        figures = _native.play_totals([], 0.0, **settings, games=options.games, seed=options.seed)
        status = 130
    except (OSError, RuntimeError, _native.Error) as error:
        _write_failure(error)
        return 1
    level = options.level or ("custom" if options.rows is not None else "expert")
    _write_stdout(_native.play_report(figures, level, without, options.json, interrupted=status != 0))
    if status != 0:
        sys.stderr.write(_INTERRUPTED)
    return status


def _batch_main(options: argparse.Namespace, ctrl_c: _ctrl_c.CtrlC) -> int:
    """`solve` and `probabilities`: the report on stdout and the failure
    lines on stderr, as the command line's batch prints them; after Ctrl+C
    no report, its line, and status 130."""
    solve = options.command == "solve"
    try:
        with contextlib.ExitStack() as closing:
            look_up_threads = (options.workers or os.cpu_count() or 1) if options.scheduler is None else None
            listing = _listing(_native.batch_files, options.paths, options.output_dir, look_up_threads) if solve \
                else _listing(_native.probability_batch_files, options.paths, options.output_dir, look_up_threads)
            missing = _missing_distributed()
            if missing is not None:
                sys.stderr.write(missing + "\n")
                return 1
            client = _client_of_the_command(options.scheduler, ctrl_c, closing)
            batch = dict(workers=options.workers, chunk_size=options.chunk_size, progress=None, ctrl_c=ctrl_c)
            if solve:
                chunks = _listed(listing, client, _solve_chunk, (options.validate, options.time_limit), **batch)
                report, failures = _native.solve_report(chunks, options.json)
            else:
                chunks = _listed(listing, client, _probability_chunk,
                                 (options.mines, options.time_limit, options.max_memory), **batch)
                report, failures = _native.probability_report(chunks, options.json)
            ctrl_c.check()
    except KeyboardInterrupt:
        # As the command line's batch ends on Ctrl+C: no report, its line.
        sys.stderr.write(_INTERRUPTED)
        return 130
    except (OSError, RuntimeError, _native.Error) as error:
        _write_failure(error)
        return 1
    _write_stdout(report)
    sys.stderr.write(failures)
    sys.stderr.flush()
    return 1 if failures else 0


def main(argv: Optional[List[str]] = None) -> int:
    """The command line; returns the exit status (0 when every board
    succeeded, 1 when one failed, 2 for a usage error; 130 after Ctrl+C)."""
    return _main(argv, signal.default_int_handler)


def _program() -> int:
    """The command line as the program ``python3 -m brenlow3.cluster`` (or
    ``python3 -m brenlow3``): its status, SIGINT ignored from then on. What
    is left is the interpreter's end (Dask's last threads and the fork
    server stopped), which a Ctrl+C would only turn into a death by the
    signal; the command line's own program blocks the signal then too."""
    return _main(None, signal.SIG_IGN)


def _main(argv: Optional[List[str]], then: Any) -> int:
    with _ctrl_c.noted(then=then) as ctrl_c:
        status = _command(argv, ctrl_c)
    if ctrl_c.noted and status != 130:
        # Ctrl+C once the report was out: the status of an interrupted run all the same.
        sys.stderr.write(_INTERRUPTED)
        status = 130
    return status


def _command(argv: Optional[List[str]], ctrl_c: _ctrl_c.CtrlC) -> int:
    parser = _parser()
    options = parser.parse_args(argv)
    # For a batch, Dask is loaded once its files are being listed, beside
    # that; here only whether it is there at all.
    missing = _missing_distributed() if options.command == "play" or not _findable("distributed") else None
    if missing is not None:
        sys.stderr.write(missing + "\n")
        return 1
    if options.workers is not None and options.workers < 1:
        parser.error("--workers is at least 1")
    if options.chunk_size is not None and options.chunk_size < 1:
        parser.error("--chunk-size is at least 1")
    if options.command == "play":
        return _play_main(options.command_parser, options, ctrl_c)
    if options.time_limit is not None and not options.time_limit > 0:
        parser.error("--time-limit is a number of seconds above 0")
    if "-" in options.paths:
        parser.error("a batch reads board files, not standard input (\"-\")")
    return _batch_main(options, ctrl_c)


if __name__ == "__main__":
    # Run as "python3 -m brenlow3.cluster", this file is __main__: the tasks
    # are to name the functions of the importable module, which the workers
    # import, rather than carry copies of this one's.
    try:
        from brenlow3.cluster import _program
    except KeyboardInterrupt:  # while this module is loaded again, before main runs
        sys.stderr.write(_INTERRUPTED)
        sys.exit(130)
    sys.exit(_program())
