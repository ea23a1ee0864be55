#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (its own folder; build/ stays as it is) and runs every test there. Any
# memory fault, undefined behaviour or leak fails the test that caused it.
#
#   scripts/sanitize.sh                 build and run every test
#   scripts/sanitize.sh -R engine       only the tests whose names match
#
# SANITIZE_BUILD_DIR and SANITIZE_JOBS change the folder and the number of build jobs;
# ccache is used when it is installed. Leak reports that belong to third-party
# libraries are suppressed in scripts/lsan.supp.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SANITIZE_BUILD_DIR:-$root/build-asan}

# Test discovery runs the test programs during the build, so the options apply there too.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen

. "$root/scripts/ccache-env.sh"
cmake -S "$root" -B "$build" -DKESTRUN_SANITIZE=ON -DKESTRUN_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "${SANITIZE_JOBS:-$(nproc)}"
cd "$build"
ctest --output-on-failure --timeout 600 --parallel "$(nproc)" "$@"
