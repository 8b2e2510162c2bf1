# Shared by the set-up scripts: installs what the build needs with apt-get
# when it is missing, and configures and builds the project.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BRENLOW3_BUILD_DIR:-$ROOT/build}"

# Debian packages the build and the tests need.
PACKAGES=(cmake ninja-build g++ pkg-config bc libgtest-dev libgmock-dev libbenchmark-dev
          libcli11-dev nlohmann-json3-dev libgmp-dev libflint-dev qt6-base-dev
          # groff checks that the manual page brenlow3(1) formats cleanly
          groff-base
          # the Python module, its tests and the batches on Dask
          python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pytest
          python3-distributed python3-tqdm
          # the fuzz targets: clang, its sanitizer runtimes, llvm-symbolizer
          clang libclang-rt-14-dev llvm)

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
    cmake --build "$BUILD"
}
