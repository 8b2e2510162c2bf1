#!/usr/bin/env bash
# Checks the run paths (DT_RUNPATH and DT_RPATH) of the programs and shared
# objects, those of the build tree and those the install puts in a scratch
# prefix. The dynamic loader reads an empty entry, and any relative entry, as
# a folder below the current directory, so that a program started from a
# folder holding, say, a libm.so.6 of someone else's would load it: every
# entry must be an absolute path or begin with $ORIGIN. Each file must still
# find every library it needs (ldd, without LD_LIBRARY_PATH).
#
# Usage: check_run_paths.sh BUILD_DIR FILE...  (the FILEs are the build
# tree's files that must be there, and be installed under the same names)
set -euo pipefail
build_dir="$1"
shift
expected=("$@")
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
faults=0

fault() {
    echo "run path check: $*" >&2
    faults=$((faults + 1))
}

is_elf() { readelf -h "$1" >/dev/null 2>&1; }

# One file: each of its run path entries, then the libraries it needs.
check_file() {
    local file="$1" kind value entry
    while read -r kind value; do
        # awk's split keeps the empty fields, at either end too; an empty
        # run path is one empty entry.
        while IFS= read -r entry; do
            case "$entry" in
                "") fault "$file: $kind [$value] has an empty entry" ;;
                /*) ;;
                '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
                *) fault "$file: $kind [$value] has the relative entry '$entry'" ;;
            esac
        done < <(awk -v s="$value" 'BEGIN { n = split(s, a, ":"); if (n == 0) print ""; for (i = 1; i <= n; i++) print a[i] }')
    done < <(readelf -dW "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*: \[\(.*\)\]$/\1 \2/p')
    local missing
    missing="$(env -u LD_LIBRARY_PATH ldd "$file" 2>&1 | grep 'not found' || true)"
    [ -z "$missing" ] || fault "$file does not find its libraries: $missing"
    return 0
}

# The ELF files below a folder (the build tree's object files and test
# programs left out: they are never installed nor run from elsewhere).
elf_files() {
    find "$@" -type f -not -path '*/CMakeFiles/*' -not -name '*.o' -print | sort | while IFS= read -r file; do
        if is_elf "$file"; then echo "$file"; fi
    done
}

for file in "${expected[@]}"; do
    [ -f "$file" ] || fault "$file was not built"
done

# The build tree's programs and modules (those made for the install alone,
# below python-install, are checked where they are installed).
checked=0
build_folders=()
for folder in bin python; do
    [ -d "$build_dir/$folder" ] && build_folders+=("$build_dir/$folder")
done
while IFS= read -r file; do
    check_file "$file"
    checked=$((checked + 1))
done < <(elf_files "${build_folders[@]}")
[ "$checked" -gt 0 ] || fault "no program or shared object in $build_dir"

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
installed="$(elf_files "$prefix")"
while IFS= read -r file; do
    [ -n "$file" ] && check_file "$file"
done <<<"$installed"
for file in "${expected[@]}"; do
    grep -q "/$(basename "$file")\$" <<<"$installed" || fault "$(basename "$file") is not installed"
done

if [ "$faults" -gt 0 ]; then
    echo "run path check failed: $faults fault(s)" >&2
    exit 1
fi
echo "run path check passed"
