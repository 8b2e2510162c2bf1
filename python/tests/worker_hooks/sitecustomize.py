"""Loaded by the worker processes of the cluster tests (this folder first on
their PYTHONPATH): with BRENLOW3_TEST_DIE_ONCE naming a file, the first
worker to finish a chunk (of solve runs, of probabilities or of games) takes
the file and dies before it reports the chunk, so that the scheduler must run
that chunk again elsewhere."""

import os

_marker = os.environ.get("BRENLOW3_TEST_DIE_ONCE")
if _marker:
    import brenlow3.cluster as _cluster

    def _dying(original):
        def run(*args, **kwargs):
            result = original(*args, **kwargs)
            try:
                os.rename(_marker, _marker + ".taken")
            except OSError:
                return result  # another worker died already
            os._exit(1)

        return run

    _cluster._solve_chunk = _dying(_cluster._solve_chunk)
    _cluster._probability_chunk = _dying(_cluster._probability_chunk)
    _cluster._play_chunk = _dying(_cluster._play_chunk)
