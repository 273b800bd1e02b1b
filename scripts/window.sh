#!/usr/bin/env bash
# Sets up, builds and starts the player window on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target orvanel
exec build/src/app/orvanel samples/sample.swf
