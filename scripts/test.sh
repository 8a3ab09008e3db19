#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test. The test build also
# compiles and links every fuzz target against the sanitized engine (with a replay main, so
# without clang); where clang is installed, the fuzz preset's configuration is checked too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset test
cmake --build --preset test
ctest --preset test -j "$(nproc)"
if command -v clang++ >/dev/null; then
    cmake --preset fuzz >/dev/null
fi
