#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (windows on Qt's offscreen
# platform). Exits non-zero when anything fails.
#   ./test.sh           build/, the release build with debug info (preset default)
#   ./test.sh --asan    build-asan/, under AddressSanitizer and UndefinedBehaviorSanitizer
#   ./test.sh --tsan    build-tsan/, under ThreadSanitizer
#   ./test.sh --ci      build-ci/, with every compiler warning an error
#   ./test.sh --clang   build-clang/, built by Clang with every warning an error
#   ./test.sh --format  checks every tracked C++ source against .clang-format instead
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

if [ "$#" -gt 1 ]; then
    set -- --help
fi
case "${1:-}" in
    "") preset=default ;;
    --asan | --tsan | --ci | --clang) preset="${1#--}" ;;
    --format)
        lumetra_check_format
        exit 0
        ;;
    *)
        echo "usage: $0 [--asan | --tsan | --ci | --clang | --format]" >&2
        exit 2
        ;;
esac

lumetra_install_missing "${lumetra_build_packages[@]}" "${lumetra_test_packages[@]}"
if [ "$preset" = clang ]; then
    lumetra_install_missing clang
fi
lumetra_build "$preset"
export QT_QPA_PLATFORM=offscreen
lumetra_test "$preset"
