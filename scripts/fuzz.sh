#!/bin/sh
# Fuzzes one reader for SECONDS (default 180) with libFuzzer and clang:
#   xml            the XML reader
#   archives       the zip and packed-archive readers
#   images         the image loaders (JPEG, JPGA, PNG, QIMG)
#   configuration  the game configuration and level configuration readers
#   profile        the player profile store (load, save, load again)
#   level-table    levelgen's level design table
#   level-script   the level scripts the headless player follows
#   level          a level opened from a replaced scene, level or game configuration file in
#                  the game started on the null drivers (its window needs an X display: the
#                  target starts its own Xvfb)
#   contentcheck   contentcheck's rules, the game's own included, over a small data folder whose
#                  interface scene, level scene, level or game configuration, atlas or part file
#                  the input replaces
# Builds in build/fuzz and works on a copy of the seed corpus there; the repository's corpus
# is never written. Crashing inputs land in build/fuzz/<name>-artifacts/.
set -e
cd "$(dirname "$0")/.."
usage="usage: $0 xml|archives|images|configuration|profile|level-table|level-script|level|contentcheck [SECONDS]"
seconds="${2:-180}"
case "$seconds" in
  ''|*[!0-9]*) echo "$usage" >&2; exit 2 ;;
esac

# -malloc_limit_mb turns any allocation far beyond the input's size into a reported failure.
# Images up to the engine's limit (256 MiB of pixels) are legitimate, so their allocation limit
# sits above it; libjpeg's own buffers are capped separately.
case "$1" in
  xml) fuzzer=xml_reader_fuzzer; corpus=xml_reader; name=xml; limits="-max_len=4096" ;;
  archives) fuzzer=archive_fuzzer; corpus=archives; name=archive
    limits="-max_len=8192 -rss_limit_mb=1024 -malloc_limit_mb=64" ;;
  images) fuzzer=image_fuzzer; corpus=images; name=image
    limits="-max_len=16384 -rss_limit_mb=2560 -malloc_limit_mb=1024" ;;
  configuration) fuzzer=configuration_fuzzer; corpus=configuration; name=configuration; limits="-max_len=16384" ;;
  profile) fuzzer=profile_fuzzer; corpus=profile; name=profile; limits="-max_len=8192" ;;
  level-table) fuzzer=level_table_fuzzer; corpus=level_table; name=level-table; limits="-max_len=16384" ;;
  level-script) fuzzer=level_script_fuzzer; corpus=level_script; name=level-script; limits="-max_len=4096" ;;
  # A level opening takes a good part of a second: a longer timeout, and the game's memory.
  level) fuzzer=level_fuzzer; corpus=level; name=level; limits="-max_len=16384 -rss_limit_mb=4096 -timeout=60" ;;
  # Each input checks the whole small folder: a longer timeout.
  contentcheck) fuzzer=contentcheck_fuzzer; corpus=contentcheck; name=contentcheck; limits="-max_len=16384 -timeout=30" ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is needed for libFuzzer (apt-get install clang)" >&2
  exit 1
fi

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARL_FUZZ=ON -DQUARL_TESTS=ON -DQUARL_SANITIZE=ON
cmake --build "$build" --target "$fuzzer"

# Absolute: the level target moves into its own copy of the game's data folder on its first
# input, and libFuzzer reads the corpus and writes its findings after that.
work="$PWD/$build/$name-corpus"
artifacts="$PWD/$build/$name-artifacts"
rm -rf "$work"
mkdir -p "$work" "$artifacts"
# Only the corpus's own files: a subfolder holds reproducers kept out of the test suite.
find tests/fuzz/corpus/"$corpus" -maxdepth 1 -type f -exec cp {} "$work"/ \;

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
# The window system's D-Bus library keeps blocks it never frees while the game runs.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-fuzz.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# $limits is split into its options on purpose.
# shellcheck disable=SC2086
exec "$build/tests/fuzz/$fuzzer" "$work" \
  -max_total_time="$seconds" -timeout=10 $limits -print_final_stats=1 -artifact_prefix="$artifacts/"
