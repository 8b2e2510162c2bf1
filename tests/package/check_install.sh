#!/usr/bin/env bash
# Installs the build into a scratch prefix, then builds small programs against
# it: with find_package(Brenlow3) (the solver library and the probability
# engine) and with pkg-config, whose files must name that prefix.
set -euo pipefail
build_dir="$1"
source_dir="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

fail() { echo "install check failed: $*" >&2; exit 1; }

# The consumers are compiled as the build was (a sanitizer build installs a
# static library whose code needs the sanitizer's run time at link time).
cxx_flags="$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$build_dir/CMakeCache.txt")"
read -r -a cxx_flag_words <<<"$cxx_flags"

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
printf '1,?\r\n?,M\r\n' >"$scratch/board.csv"
printf '1,?\r\n?,?\r\n' >"$scratch/open.csv"
[ -f "$prefix/include/brenlow3/probability.hpp" ] || fail "probability.hpp is not installed"
[ -f "$prefix/include/brenlow3/version.hpp" ] || fail "the generated version.hpp is not installed"
# The manual page comes with the command line.
if [ -x "$build_dir/bin/brenlow3" ]; then
    grep -q '^\.TH BRENLOW3 1 ' "$prefix/share/man/man1/brenlow3.1" 2>/dev/null ||
        fail "the manual page brenlow3(1) is not installed under share/man/man1"
fi

cmake -S "$source_dir/consumer" -B "$scratch/consumer" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$cxx_flags" >/dev/null
cmake --build "$scratch/consumer" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log" >&2; fail "the consumer does not build"; }
libdir="$(dirname "$(find "$prefix" -name 'libbrenlow3.so' | head -n 1)")"
LD_LIBRARY_PATH="$libdir" "$scratch/consumer/consumer" "$scratch/board.csv" \
    "$scratch/out.csv" "$scratch/prob.csv" | grep -qx "combos 0 messages 0"
[ "$(cat "$scratch/out.csv")" = "$(printf '1,N\r\nN,M\r')" ]
LD_LIBRARY_PATH="$libdir" "$scratch/consumer/probability_consumer" "$scratch/open.csv" |
    grep -qx "placements 3 0.333 0.333 0.333" || fail "the probability consumer's result"
LD_LIBRARY_PATH="$libdir" "$scratch/consumer/play_consumer" |
    grep -qx "mines 1 12 16 34 35 43 47 49 57 71" || fail "the play consumer's game"

# The pkg-config files name the prefix installed to, not the one configured.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
for module in brenlow3 brenlow3-probability; do
    cflags="$(pkg-config --cflags "$module")"
    case " $cflags " in
        *" -I$prefix/include "*) ;;
        *) fail "pkg-config --cflags $module gives '$cflags', not -I$prefix/include" ;;
    esac
    libs="$(pkg-config --libs "$module")"
    case " $libs " in
        *" -L$libdir "*) ;;
        *) fail "pkg-config --libs $module gives '$libs', not -L$libdir" ;;
    esac
done
# shellcheck disable=SC2046
g++ "${cxx_flag_words[@]}" -o "$scratch/pc-consumer" "$source_dir/consumer/main.cpp" $(pkg-config --cflags --libs brenlow3)
LD_LIBRARY_PATH="$libdir" "$scratch/pc-consumer" "$scratch/board.csv" \
    "$scratch/out2.csv" "$scratch/prob2.csv" | grep -qx "combos 0 messages 0"
# shellcheck disable=SC2046
g++ "${cxx_flag_words[@]}" -std=c++20 -o "$scratch/pc-probability-consumer" "$source_dir/consumer/probability_main.cpp" \
    $(pkg-config --cflags --libs brenlow3-probability)
LD_LIBRARY_PATH="$libdir" "$scratch/pc-probability-consumer" "$scratch/open.csv" |
    grep -qx "placements 3 0.333 0.333 0.333" || fail "the pkg-config probability consumer's result"

# The installed command line, when it was built, runs against the installed library.
if [ -x "$prefix/bin/brenlow3" ]; then
    "$prefix/bin/brenlow3" --version | grep -q "3.13"
fi
# The installed window, when it was built: it finds the installed library
# beside it, and comes with its desktop entry and icon.
if [ -x "$scratch/prefix/bin/Interface" ]; then
    QT_QPA_PLATFORM=offscreen "$scratch/prefix/bin/Interface" --print-library | grep -q "^$scratch/prefix/lib"
    [ -f "$scratch/prefix/share/applications/brenlow3-interface.desktop" ]
    [ -f "$scratch/prefix/share/icons/hicolor/scalable/apps/brenlow3-interface.svg" ]
    [ -f "$libdir/libbrenlow3probability.so" ]
fi
# The Python package, when it was built, imports from the prefix's Python
# path and runs against the installed library (found by the module's run
# path, without LD_LIBRARY_PATH).
native="$(find "$prefix" -path '*/brenlow3/_native*.so' | head -n 1)"
if [ -n "$native" ]; then
    python="$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")"
    (cd "$scratch" && env -u LD_LIBRARY_PATH PYTHONPATH="$(dirname "$(dirname "$native")")" \
        "${python:-/usr/bin/python3}" -c '
import brenlow3, sys
assert brenlow3.__file__.startswith(sys.argv[1]), brenlow3.__file__
result = brenlow3.solve(brenlow3.Board.read("board.csv"))
assert result.board.to_csv() == "1,N\r\nN,M\r\n", result.board.to_csv()
' "$prefix") || fail "the installed Python package"
fi
echo "install check passed"
