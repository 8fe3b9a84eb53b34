#!/usr/bin/env bash
# Installs what is missing, builds, and starts the calculator.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
lumetra_install_missing
lumetra_build
exec ./build/ui/lumetra "$@"
