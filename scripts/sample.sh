#!/usr/bin/env bash
# Sets up, builds and runs the main job on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
# The main job: the bundled movie (samples/sample.swf, made by tools/make_sample) into a video.
build/src/cli/orvanel-cli convert samples/sample.swf -o build/sample.avi --overwrite
echo
echo "The video is $(pwd)/build/sample.avi (550x400, 300 frames at 25 frames per second)."
echo "Watch it with:  ffplay build/sample.avi    (or: mpv build/sample.avi, vlc build/sample.avi)"
