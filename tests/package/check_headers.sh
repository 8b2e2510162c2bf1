#!/usr/bin/env bash
# The public headers as a user meets them: each compiles on its own, warnings
# as errors, and each but the probability engine's compiles without GMP (a
# gmp.h and a gmpxx.h that stop the compiler stand first on the include path),
# so that the solver's and the player's users need no GMP headers.
#   check_headers.sh COMPILER SOURCE_INCLUDE_DIR GENERATED_INCLUDE_DIR
set -euo pipefail
compiler="$1"
source_include="$2"
generated_include="$3"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/brenlow3-headers.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/no-gmp"
for name in gmp.h gmpxx.h; do
    echo '#error "a header that should not need GMP includes it"' > "$scratch/no-gmp/$name"
done

status=0
checked=0
for header in "$source_include"/brenlow3/*.hpp "$generated_include"/brenlow3/*.hpp; do
    name="brenlow3/$(basename "$header")"
    printf '#include "%s"\n' "$name" > "$scratch/one.cpp"
    no_gmp=(-I"$scratch/no-gmp")
    [ "$name" = brenlow3/probability.hpp ] && no_gmp=()
    if ! "$compiler" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only "${no_gmp[@]}" \
            -I"$source_include" -I"$generated_include" "$scratch/one.cpp" 2> "$scratch/errors"; then
        echo "$name does not compile on its own${no_gmp[*]:+ without GMP}:"
        cat "$scratch/errors"
        status=1
    fi
    checked=$((checked + 1))
done
[ "$checked" -gt 10 ] || { echo "only $checked headers found under $source_include"; exit 1; }
exit "$status"
