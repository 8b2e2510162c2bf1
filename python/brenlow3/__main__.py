"""``python3 -m brenlow3``: the batch commands of :mod:`brenlow3.cluster`."""

import sys

from .cluster import _program, main  # noqa: F401 - main: this module's entry for Python callers

if __name__ == "__main__":
    sys.exit(_program())
