#!/usr/bin/env bash
# Installs what is missing, builds the optimised build and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
if [ -x build/release/bin/Pelto3 ]; then
    exec build/release/bin/Pelto3 "$@"
fi
echo "build/release/bin/Pelto3 was not built." >&2
exit 1
