#!/bin/sh
# Installs what is missing, builds the release configuration and starts the game. The program
# finds its data itself (RAINHOLM_DATA, else data/ beside it); this points it at the source
# tree's data/ and it reports clearly when the game's content is missing.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARL_TESTS=OFF
cmake --build build/release
RAINHOLM_DATA="${RAINHOLM_DATA:-$PWD/data}" exec ./build/release/game/app/rainholm "$@"
