#!/usr/bin/env bash
# Installs the build into a scratch prefix, then builds a small program
# against it twice: with find_package(Brenlow3) and with pkg-config.
set -euo pipefail
build_dir="$1"
source_dir="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
printf '1,?\r\n?,M\r\n' >"$scratch/board.csv"

cmake -S "$source_dir/consumer" -B "$scratch/consumer" -G Ninja \
    -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
libdir="$(dirname "$(find "$scratch/prefix" -name 'libbrenlow3.so' | head -n 1)")"
LD_LIBRARY_PATH="$libdir" "$scratch/consumer/consumer" "$scratch/board.csv" \
    "$scratch/out.csv" "$scratch/prob.csv" | grep -qx "combos 0 messages 0"
[ "$(cat "$scratch/out.csv")" = "$(printf '1,N\r\nN,M\r')" ]

export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046
g++ -o "$scratch/pc-consumer" "$source_dir/consumer/main.cpp" $(pkg-config --define-prefix --cflags --libs brenlow3)
LD_LIBRARY_PATH="$libdir" "$scratch/pc-consumer" "$scratch/board.csv" \
    "$scratch/out2.csv" "$scratch/prob2.csv" | grep -qx "combos 0 messages 0"

# The installed command line, when it was built, runs against the installed library.
if [ -x "$scratch/prefix/bin/brenlow3" ]; then
    "$scratch/prefix/bin/brenlow3" --version | grep -q "3.13"
fi
# The installed window, when it was built: it finds the installed library
# beside it, and comes with its desktop entry and icon.
if [ -x "$scratch/prefix/bin/Interface" ]; then
    QT_QPA_PLATFORM=offscreen "$scratch/prefix/bin/Interface" --print-library | grep -q "^$scratch/prefix/lib"
    [ -f "$scratch/prefix/share/applications/brenlow3-interface.desktop" ]
    [ -f "$scratch/prefix/share/icons/hicolor/scalable/apps/brenlow3-interface.svg" ]
    [ -f "$libdir/libbrenlow3probability.so" ]
fi
echo "install check passed"
