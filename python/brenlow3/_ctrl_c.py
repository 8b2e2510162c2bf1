"""Ctrl+C noted rather than raised while a batch runs on a cluster.

Python raises KeyboardInterrupt on the main thread between any two of its
steps: inside Dask's code as it gathers a result or shuts a cluster down, or
inside a finaliser, which prints "Exception ignored" and goes on as if
nothing had happened. A batch instead has its SIGINT handler note the
signal, and looks at the note where it can stop cleanly: before a cluster
starts, once one is up, while it waits for the chunks (a few times a
second), before its report. There :meth:`CtrlC.check` raises the
KeyboardInterrupt, and the batch ends by the one path that cancels its
chunks and closes its cluster.
"""

from __future__ import annotations

import contextlib
import signal
import threading
from typing import Any, Iterator, Optional

__all__ = ["CtrlC", "noted"]


class CtrlC:
    """Whether Ctrl+C (SIGINT) came while the batch ran."""

    # How long a wait for the cluster lasts at most before the note is looked
    # at again.
    POLL_SECONDS = 0.05

    def __init__(self) -> None:
        self._noted = threading.Event()

    def note(self, *_: Any) -> None:
        """The SIGINT handler: notes the signal, raises nothing."""
        self._noted.set()

    @property
    def noted(self) -> bool:
        return self._noted.is_set()

    def check(self) -> None:
        """Raises KeyboardInterrupt once Ctrl+C came."""
        if self._noted.is_set():
            raise KeyboardInterrupt

    @contextlib.contextmanager
    def raising(self) -> Iterator[None]:
        """A block that Ctrl+C may interrupt as Python usually does (a wait
        that nothing of the batch's depends on, such as connecting to a
        scheduler): the usual handler meanwhile, on the main thread, where
        this one was installed. A Ctrl+C noted before raises at once."""
        self.check()
        if threading.current_thread() is not threading.main_thread() or \
                signal.getsignal(signal.SIGINT) != self.note:
            yield
            return
        signal.signal(signal.SIGINT, signal.default_int_handler)
        try:
            yield
        finally:
            signal.signal(signal.SIGINT, self.note)


@contextlib.contextmanager
def noted(ctrl_c: Optional[CtrlC] = None, then: Any = signal.default_int_handler) -> Iterator[CtrlC]:
    """Ctrl+C noted by the CtrlC yielded while the block runs: on the main
    thread, where Python handles signals, when SIGINT has Python's usual
    handler (a program that handles it otherwise, or ignores it, keeps its
    own); after it the handler `then` (the usual one, by default), when the
    caller looks at the note once more (a Ctrl+C in the block's last steps).
    With `ctrl_c` (a caller's block already noting), that one, unchanged."""
    if ctrl_c is not None:
        yield ctrl_c
        return
    ctrl_c = CtrlC()
    if threading.current_thread() is not threading.main_thread() or \
            signal.getsignal(signal.SIGINT) is not signal.default_int_handler:
        yield ctrl_c
        return
    signal.signal(signal.SIGINT, ctrl_c.note)
    try:
        yield ctrl_c
    finally:
        signal.signal(signal.SIGINT, then)
