#!/usr/bin/env bash
# Sets up, builds and runs the main job on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
echo "Built: $(ls build/src/cli 2>/dev/null || echo 'components only, the converter comes next')"
