#!/bin/sh
# Installs what a fresh Debian 12 machine lacks to build, run and test the project.
set -e
PKGS="cmake g++ ninja-build pkg-config libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri \
libopenal-dev libvorbis-dev libogg-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libfreetype-dev \
xvfb xauth xdotool jwm zip unzip vorbis-tools sox imagemagick librsvg2-bin fonts-dejavu-core \
libgtest-dev libgmock-dev libbenchmark-dev ccache clang libclang-rt-14-dev lld libxml2-dev libx11-dev libxfixes-dev \
wine64 g++-mingw-w64-x86-64-posix"
missing=""
for p in $PKGS; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends $missing
fi
