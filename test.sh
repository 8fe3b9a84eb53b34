#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (windows on Qt's offscreen
# platform). Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
lumetra_install_missing
lumetra_build
export QT_QPA_PLATFORM=offscreen
ctest --preset default --parallel "$(nproc)"
