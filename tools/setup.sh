#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, then configures and
# builds out of tree. Sourced by run.sh and test.sh.
set -euo pipefail

lumetra_packages=(cmake g++ make qt6-base-dev libbenchmark-dev)

lumetra_install_missing() {
    local missing=()
    local pkg
    for pkg in "${lumetra_packages[@]}"; do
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

lumetra_build() {
    cmake --preset default
    cmake --build --preset default --parallel "$(nproc)"
}
