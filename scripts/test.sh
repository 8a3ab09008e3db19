#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test. The test build also
# compiles and links every fuzz target against the sanitized engine (with a replay main), and
# every test run replays their seeds there. Then the fuzz preset builds the same targets with
# clang and replays each target's seeds once more: clang's UndefinedBehaviorSanitizer checks
# arithmetic that gcc narrows before its checks see it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset test
cmake --build --preset test
ctest --preset test -j "$(nproc)"
cmake --preset fuzz
cmake --build --preset fuzz --target VhFuzzTargets
RUNS=0 fuzz/run-all.sh 0
