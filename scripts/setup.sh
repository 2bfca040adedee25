#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine (as root), once.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config libsdl2-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev libfreetype-dev fonts-dejavu-core xvfb xauth ccache espeak-ng)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
