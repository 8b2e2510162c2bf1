"""``python3 -m brenlow3``: the batch commands of :mod:`brenlow3.cluster`."""

import sys

from .cluster import main

if __name__ == "__main__":
    sys.exit(main())
