#!/bin/sh
# Fuzzes the zip and packed-archive readers for SECONDS (default 180) with libFuzzer and clang.
# Works on a copy of the seed corpus in build/fuzz-archives; the repository's corpus is never
# written. Crashing inputs land in build/fuzz-archives/archive-artifacts/.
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

CC=clang CXX=clang++ cmake -S . -B build/fuzz-archives -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARL_FUZZ=ON -DQUARL_TESTS=ON -DQUARL_SANITIZE=ON
cmake --build build/fuzz-archives --target archive_fuzzer

work=build/fuzz-archives/archive-corpus
artifacts=build/fuzz-archives/archive-artifacts
rm -rf "$work"
mkdir -p "$work" "$artifacts"
cp tests/fuzz/corpus/archives/* "$work"/

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# -malloc_limit_mb turns any allocation far beyond the input's size into a reported failure.
exec build/fuzz-archives/tests/fuzz/archive_fuzzer "$work" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 \
  -print_final_stats=1 -artifact_prefix="$artifacts/"
