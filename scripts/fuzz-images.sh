#!/bin/sh
# Fuzzes the image loaders (JPEG, JPGA, PNG, QIMG) for SECONDS (default 180) with libFuzzer and
# clang. Works on a copy of the seed corpus in build/fuzz-images; the repository's corpus is
# never written. Crashing inputs land in build/fuzz-images/image-artifacts/.
set -e
cd "$(dirname "$0")/.."
seconds="${1:-180}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 SECONDS" >&2; exit 2 ;;
esac
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is needed for libFuzzer (apt-get install clang)" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz-images -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARL_FUZZ=ON -DQUARL_TESTS=ON -DQUARL_SANITIZE=ON
cmake --build build/fuzz-images --target image_fuzzer

work=build/fuzz-images/image-corpus
artifacts=build/fuzz-images/image-artifacts
rm -rf "$work"
mkdir -p "$work" "$artifacts"
cp tests/fuzz/corpus/images/* "$work"/

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Images up to the engine's limit (256 MiB of pixels) are legitimate, so the allocation limit
# sits above it; libjpeg's own buffers are capped separately.
exec build/fuzz-images/tests/fuzz/image_fuzzer "$work" \
  -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=1024 \
  -print_final_stats=1 -artifact_prefix="$artifacts/"
