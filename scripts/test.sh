#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test, then builds the fuzz
# targets where clang is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset test
cmake --build --preset test
ctest --preset test -j "$(nproc)"
# The fuzz targets and the engine built with clang's sanitizers are only built here, not run,
# so a change that breaks that build shows at once.
if command -v clang++ >/dev/null; then
    cmake --preset fuzz
    cmake --build --preset fuzz --target VhFuzzTargets
fi
