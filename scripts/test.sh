#!/bin/sh
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test (under a virtual X display for the tests that open windows).
set -e
cd "$(dirname "$0")/.."
root="$PWD"
# Each stage's wall time goes to the log, so a slow run shows where its time went.
start=$(date +%s); stage_start=$start
stage_done() {
  now=$(date +%s)
  echo "== stage: $1 took $((now - stage_start)) s (total $((now - start)) s)"
  stage_start=$now
}
./scripts/install-deps.sh
stage_done "install"

# A compiler cache, when there is one, shared by every clone on this machine: paths below the
# clone are hashed relative to it, so a clone in another folder hits what earlier ones compiled.
launcher=""
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
# Sanitized builds at -O1 with line tables only (what the sanitizers' reports need), the test
# programs' own sources unoptimised: most of the time here is compiling, not running.
flags="-O1 -g1 -DNDEBUG"

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARL_SANITIZE=ON -DQUARL_WERROR=ON -DQUARL_BENCH=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
  -DQUARL_TEST_COMPILE_OPTIONS=-O0 $launcher
cmake --build build/test
stage_done "sanitized build"

# The Direct3D 8 and 9 drivers, cross-built for Windows with mingw-w64 and run under Wine (whose
# Direct3D draws on Mesa) below; and the audio tests again under ThreadSanitizer: the OpenAL
# driver's update thread shares its stream lists and streams with the main thread. Both are
# built while the native tests run, at the lowest priority: the tests wait on windows, X servers
# and the clock, and the builds take the time the tests leave idle.
cmake -S . -B build/mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARL_WERROR=ON -DQUARL_SCENE_REFERENCE_DIR="$root/build/test/scene-references" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
  -DQUARL_TEST_COMPILE_OPTIONS=-O0 $launcher >/dev/null
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
  -DQUARL_TEST_COMPILE_OPTIONS=-O0 $launcher >/dev/null
# In a process group of its own, so that a failed test run can stop it whole.
setsid sh -c "nice -n 19 cmake --build build/mingw && nice -n 19 cmake --build build/tsan --target audio_tests" \
  >build/side-builds.log 2>&1 &
side_builds=$!

cd build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1366x768x24" ctest --output-on-failure -j "$(nproc)" --timeout 300 || {
  kill -- "-$side_builds" 2>/dev/null; exit 1; }
stage_done "native tests"

cd "$root"
if ! wait "$side_builds"; then
  cat build/side-builds.log
  echo "The Windows cross build or the ThreadSanitizer build failed"
  exit 1
fi
stage_done "rest of the Windows cross and ThreadSanitizer builds"
# A fresh Wine prefix per run; a crash must end the program, not wait on a debugger dialog.
wine=/usr/lib/wine/wine64
export WINEPREFIX="$(mktemp -d)" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'rm -rf "$WINEPREFIX"' EXIT
"$wine" wineboot --init >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# That server knew no display: it must be gone before the tests start one inside Xvfb.
/usr/lib/wine/wineserver -w
cd build/mingw
# The Wine services are started before ctest: a wine server started by a test would keep
# ctest's pipes open and the run would never end.
xvfb-run -a -s "-screen 0 1366x768x24" sh -c \
  "\"$wine\" wineboot >/dev/null 2>&1 && ctest --output-on-failure -j 3 --timeout 300; status=\$?; /usr/lib/wine/wineserver -k; exit \$status"
stage_done "Wine tests"

cd "$root/build/tsan/tests/audio"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp" ./audio_tests
stage_done "ThreadSanitizer tests"
