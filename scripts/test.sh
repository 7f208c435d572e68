#!/bin/sh
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test (under a virtual X display for the tests that open windows).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARL_SANITIZE=ON -DQUARL_WERROR=ON -DQUARL_BENCH=ON
cmake --build build/test
cd build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1366x768x24" ctest --output-on-failure -j "$(nproc)" --timeout 300
