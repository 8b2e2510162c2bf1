#!/usr/bin/env bash
# Checks the dynamic symbols a shared library defines: the only plain (C)
# names are the two entries of the component layer, and nothing of the
# layer's own classes is exported.
set -euo pipefail
library="$1"
symbols="$(nm -D --defined-only "$library" | awk '{print $3}')"

plain="$(grep -v '^_Z' <<<"$symbols" | sort || true)"
expected="$(printf '%s\n' Brenlow3CanUnloadNow Brenlow3CreateObject)"
if [ "$plain" != "$expected" ]; then
    echo "plain exports differ from the two entries:" >&2
    diff <(echo "$expected") <(echo "$plain") >&2 || true
    exit 1
fi

leaked="$(grep '^_Z' <<<"$symbols" | c++filt | grep 'component::' || true)"
if [ -n "$leaked" ]; then
    echo "the component layer's classes are exported:" >&2
    echo "$leaked" >&2
    exit 1
fi

# The C++ API is still there.
# (Demangled first: grep -q ending a pipe early would fail it under pipefail.)
demangled="$(c++filt <<<"$symbols")"
grep -q '^brenlow3::Solver::SolveBoard' <<<"$demangled" || {
    echo "brenlow3::Solver::SolveBoard is not exported" >&2
    exit 1
}
echo "exports check passed"
