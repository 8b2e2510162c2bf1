#!/usr/bin/env bash
# The front end loads the solver library at run time only: the program must
# neither need libbrenlow3 nor refer to any of its symbols.
set -euo pipefail
program="$1"
needed="$(readelf -d "$program" | grep -i 'NEEDED' || true)"
if grep -q 'brenlow3' <<<"$needed"; then
    echo "$program links the solver library" >&2
    exit 1
fi
undefined="$(nm -D --undefined-only "$program")"
if grep -E 'brenlow3|Brenlow3' <<<"$undefined" >&2; then
    echo "$program refers to symbols of the solver library" >&2
    exit 1
fi
echo "not linked: passed"
