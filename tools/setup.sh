#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, then configures, builds
# and tests out of tree, one CMake preset at a time. Sourced by run.sh, test.sh and .ci/run.
set -euo pipefail

# What building and running need: FLINT on GMP and MPFR for the exact results, pkg-config to
# find the latter two.
lumetra_build_packages=(cmake g++ make pkg-config qt6-base-dev libflint-dev libmpfr-dev)
# What the tests and benchmarks need beside: Google Benchmark; the packaging tests' desktop entry
# and metainfo validators, xmllint for the icon, and what CPack's DEB generator runs to read the
# dependencies off the binary; last, OpenBLAS and LAPACKE, which only the benchmarks link, as
# the product's and the LU's yardsticks.
lumetra_test_packages=(libbenchmark-dev desktop-file-utils appstream libxml2-utils dpkg-dev file
    libopenblas-dev liblapacke-dev)

# Installs those of the given packages that are missing; with no argument, the build's packages.
lumetra_install_missing() {
    local wanted=("$@")
    if [ "${#wanted[@]}" -eq 0 ]; then
        wanted=("${lumetra_build_packages[@]}")
    fi
    local missing=()
    local pkg
    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures and builds one preset (default, debug, asan, tsan, ci, clang) in its own build folder.
lumetra_build() {
    local preset="${1:-default}"
    cmake --preset "$preset"
    cmake --build --preset "$preset" --parallel "$(nproc)"
}

# Runs the test suite of a preset built by lumetra_build.
lumetra_test() {
    local preset="${1:-default}"
    ctest --preset "$preset" --parallel "$(nproc)"
}

# Fails when a tracked C++ source differs from what clang-format makes of it with .clang-format.
# The check runs clang-format 14, CI's version: another version formats some lines otherwise.
lumetra_check_format() {
    lumetra_install_missing clang-format-14
    local files=()
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
    if [ "${#files[@]}" -eq 0 ]; then
        echo "No tracked C++ sources to check" >&2
        return 1
    fi
    if command -v clang-format >/dev/null &&
        ! clang-format --version | grep -q ' version 14\.'; then
        echo "Note: clang-format on PATH is not version 14 ($(clang-format --version));" \
            "the check uses clang-format-14, as CI does." >&2
    fi
    clang-format-14 --version
    clang-format-14 --dry-run -Werror "${files[@]}"
    echo "Format check: ${#files[@]} sources as .clang-format says"
}
