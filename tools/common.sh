# Shared by the set-up scripts: installs what the build needs with apt-get
# when it is missing, and configures and builds the project.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BRENLOW3_BUILD_DIR:-$ROOT/build}"
# How many jobs the builds and the test runs use: BRENLOW3_JOBS, or every
# core of the machine.
JOBS="${BRENLOW3_JOBS:-$(nproc)}"

# Debian packages the build and the tests need.
PACKAGES=(cmake ninja-build g++ pkg-config bc libgtest-dev libgmock-dev libbenchmark-dev
          libcli11-dev nlohmann-json3-dev libgmp-dev libflint-dev qt6-base-dev qt6-svg-dev
          # groff checks that the manual page brenlow3(1) formats cleanly
          groff-base
          # the Python module, its tests and the batches on Dask
          python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pytest
          python3-distributed python3-tqdm
          # the stubs checked against the runtime (stubtest)
          python3-mypy
          # the fuzz targets: clang, its sanitizer runtimes, llvm-symbolizer
          clang libclang-rt-14-dev llvm)

# The web page (tools/build-web, tools/run-web) and its tests: emscripten
# for the engine, GMP's source package unpacked by dpkg-dev, make for GMP's
# build, and Chromium for the page's tests.
WEB_PACKAGES=(emscripten dpkg-dev make chromium)
# npm comes with some builds of node (not a package of its own there).
command -v npm >/dev/null 2>&1 || WEB_PACKAGES+=(npm)

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

build_project() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@"
    cmake --build "$BUILD" -j "$JOBS"
}

# The web page into $BUILD/web/site: GMP for WebAssembly built once into
# $BUILD/web-gmp, the engine configured with emscripten in $BUILD/web, and
# the page's files beside the module. The emscripten tools run under
# Debian's Python and find Debian's node modules (acorn and the rest).
build_web() {
    export EMSDK_PYTHON=/usr/bin/python3
    export NODE_PATH=/usr/share/nodejs
    bash "$ROOT/web/build-gmp.sh" "$BUILD/web-gmp"
    if [ ! -f "$BUILD/web/CMakeCache.txt" ]; then
        PKG_CONFIG_LIBDIR="$BUILD/web-gmp/lib/pkgconfig" emcmake cmake -S "$ROOT" -B "$BUILD/web" -G Ninja \
            -DCMAKE_BUILD_TYPE=Release \
            -DBRENLOW3_BUILD_TESTS=OFF -DBRENLOW3_BUILD_CLI=OFF -DBRENLOW3_BUILD_FRONTEND=OFF \
            -DBRENLOW3_BUILD_BENCH=OFF -DBRENLOW3_BUILD_PYTHON=OFF \
            -DCMAKE_EXE_LINKER_FLAGS="-L$BUILD/web-gmp/lib"
    fi
    cmake --build "$BUILD/web" -j "$JOBS"
    # The page tests' tools from npm, as locked, outside the source tree;
    # playwright-core drives Debian's Chromium and downloads no browser.
    local tools="$BUILD/web-tools"
    if ! cmp -s "$ROOT/web/package-lock.json" "$tools/package-lock.json" || [ ! -d "$tools/node_modules" ]; then
        mkdir -p "$tools"
        cp "$ROOT/web/package.json" "$ROOT/web/package-lock.json" "$tools/"
        (cd "$tools" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    fi
}
