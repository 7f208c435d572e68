#!/bin/sh
# Installs what is missing, builds the release configuration with the game's content and starts
# the game. The content is built beside the program (build/release/game/app/data), where the
# program finds it; RAINHOLM_DATA, when set, points it at another data folder.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARL_TESTS=OFF
cmake --build build/release
exec ./build/release/game/app/rainholm "$@"
