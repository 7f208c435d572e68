#!/bin/sh
# Installs what is missing, builds the release configuration and starts the game from its data folder.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARL_TESTS=OFF
cmake --build build/release
# The game program is started here once it exists; until then this builds the engine.
if [ -x build/release/game/app/rainholm ]; then
  cd data && exec ../build/release/game/app/rainholm
fi
echo "Built the engine libraries in build/release."
