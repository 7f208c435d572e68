#!/bin/sh
# Fuzzes the XML reader for SECONDS (default 180) with libFuzzer and clang.
# Works on a copy of the seed corpus in build/fuzz; the repository's corpus is never written.
# Crashing inputs land in build/fuzz/xml-artifacts/.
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

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARL_FUZZ=ON -DQUARL_TESTS=ON -DQUARL_SANITIZE=ON
cmake --build build/fuzz --target xml_reader_fuzzer

work=build/fuzz/xml-corpus
artifacts=build/fuzz/xml-artifacts
rm -rf "$work"
mkdir -p "$work" "$artifacts"
cp tests/fuzz/corpus/xml_reader/* "$work"/

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec build/fuzz/tests/fuzz/xml_reader_fuzzer "$work" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$artifacts/"
