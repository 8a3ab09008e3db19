#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need; the one package list.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config lld clang libclang-rt-14-dev
    zlib1g-dev libtinyxml2-dev libjpeg62-turbo-dev libtiff-dev libopenjp2-7-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    liblcms2-dev liblcms2-utils
    colord-data icc-profiles-free libgs-common argyll-ref
    gzip python3 python3-numpy xxd file qpdf locales libxml2-utils
    poppler-utils mupdf-tools openssl
    imagemagick libimage-exiftool-perl
    argyll
    libjpeg-turbo-progs jpeginfo libtiff-tools libopenjp2-tools ghostscript fonts-urw-base35
    libwxgtk3.2-dev libgtk-3-dev libx11-dev xvfb xauth
    libxcb-randr0-dev x11-xserver-utils x11-utils
    libglu1-mesa-dev libgl1-mesa-dri libcurl4-openssl-dev xdg-utils
    libpdfbox2-java
    time linux-perf
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale, so tests can check that numbers stay in the C locale.
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
