#!/usr/bin/env bash
# Builds GMP for WebAssembly from Debian's source package, into PREFIX
# (include/gmp.h, include/gmpxx.h, lib/libgmp.a, lib/libgmpxx.a and their
# pkg-config files). A PREFIX that already holds this version's build is
# left as it is, so the build folder keeps it from one run to the next.
#
#   web/build-gmp.sh PREFIX
#
# The generic C host (no assembly) with 64-bit limbs (limb=longlong: the
# engine's exact texts need 64-bit limbs, and wasm32's unsigned long has 32
# bits), its C++ classes compiled with WebAssembly exceptions, as the
# engine is. Needs the source list (deb-src) of Debian's archive, which it
# adds when none is there, emscripten, and make.
set -euo pipefail

PREFIX="$(mkdir -p "$1" && cd "$1" && pwd)"
WORK="$PREFIX.work"
STAMP="$PREFIX/gmp-wasm.stamp"
# The build's settings: a change to them makes the build run again.
SETTINGS="gmp-wasm 1: host=none limb=longlong --disable-assembly --enable-cxx -O2 -fwasm-exceptions"

if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$SETTINGS" ] && [ -f "$PREFIX/lib/libgmpxx.a" ]; then
    exit 0
fi

export EMSDK_PYTHON="${EMSDK_PYTHON:-/usr/bin/python3}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# The source list of Debian's archive, beside the binary one.
ensure_deb_src() {
    if grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return
    fi
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Adding Debian's source list (deb-src) for GMP's source package"
    $sudo tee /etc/apt/sources.list.d/brenlow3-deb-src.sources >/dev/null <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
    $sudo apt-get update -qq
}

rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"
ensure_deb_src
if ! apt-get source --download-only gmp >download.log 2>&1; then
    # A source list added a while ago may need its index fetched again.
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    apt-get source --download-only gmp >download.log 2>&1 || { cat download.log >&2; exit 1; }
fi
dpkg-source -x gmp_*.dsc src >unpack.log 2>&1 || { cat unpack.log >&2; exit 1; }
cd src

# Debian's package leaves the manual out of its source (and its build
# regenerates configure without it); the generated files are edited to match.
sed -i 's| doc/Makefile||; s|"doc/Makefile") CONFIG_FILES=.*||' configure
sed -i 's|^SUBDIRS = \(.*\) doc$|SUBDIRS = \1|' Makefile.in

echo "Building GMP for WebAssembly in $WORK (once; kept in $PREFIX)"
if ! limb=longlong emconfigure ./configure --host=none --build="$(./config.guess)" \
        --disable-assembly --enable-cxx --disable-shared --enable-static \
        CC_FOR_BUILD=gcc CFLAGS="-O2" CXXFLAGS="-O2 -fwasm-exceptions" \
        --prefix="$PREFIX" >../configure.log 2>&1; then
    tail -30 ../configure.log >&2
    exit 1
fi
grep -q '^#define GMP_LIMB_BITS *64' gmp.h || { echo "GMP for WebAssembly: the limbs are not 64 bits" >&2; exit 1; }
jobs="${BRENLOW3_JOBS:-$(nproc)}"
if ! { emmake make -j"$jobs" && emmake make install; } >../make.log 2>&1; then
    tail -30 ../make.log >&2
    exit 1
fi
cd "$PREFIX"
rm -rf "$WORK"
echo "$SETTINGS" >"$STAMP"
