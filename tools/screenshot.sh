#!/usr/bin/env bash
# Regenerates docs/lumetra.png, the README's picture and the metainfo's screenshot: builds the
# screenshot tool, which multiplies two matrices in the real window on Qt's offscreen platform
# and grabs it with the chooser beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
lumetra_install_missing
cmake --preset default
cmake --build --preset default --target lumetra_screenshot --parallel "$(nproc)"
mkdir -p docs
QT_QPA_PLATFORM=offscreen ./build/tools/lumetra_screenshot docs/lumetra.png
echo "Wrote docs/lumetra.png"
