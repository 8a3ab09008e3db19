#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need; the one package list.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    gzip python3 python3-numpy xxd file qpdf
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
