#!/usr/bin/env bash
# Configures and builds every target in Release into build/. Options given here (-DZINDO_LTO=ON,
# ...) reach CMake every time, also when build/ is already configured; without options a
# configured build/ keeps the options it has.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/build.ninja ] || [ $# -gt 0 ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
fi
cmake --build build --parallel "$(nproc)"
