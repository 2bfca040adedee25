#!/usr/bin/env bash
# Builds the game and its demo data, then runs it: in a window when a display
# is there, headless (for a fixed number of frames) otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cd build/demo
exec ../game @demo.rsp
