#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer) in build-fuzz/ and runs each for SECONDS (default 60) on its seeds.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 600 gtp_framing
#
# What the fuzzer learns is kept in build-fuzz/corpus/<target>; a crash, leak, time-out
# or sanitizer report is saved as build-fuzz/findings/<target>-* and fails the script.
# FUZZ_BUILD_DIR, FUZZ_CC, FUZZ_CXX and FUZZ_JOBS change the folder, compilers and the
# number of build jobs. ccache is used when it is installed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

. "$root/scripts/ccache-env.sh"
cmake -S "$root" -B "$build" -DKESTRUN_FUZZ=ON -DKESTRUN_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="${FUZZ_CC:-clang-14}" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++-14}" \
    "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "${FUZZ_JOBS:-$(nproc)}" --target kestrun_fuzz

if [ $# -eq 0 ]; then
    set -- $(cd "$root/tests/fuzz/seeds" && ls)
fi
mkdir -p "$build/findings"
failed=()
for target in "$@"; do
    corpus=$build/corpus/$target
    mkdir -p "$corpus"
    log=$build/findings/$target.log
    echo "fuzz: $target for ${seconds}s"
    if ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$corpus" "$root/tests/fuzz/seeds/$target" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz: $target: ${runs:-?} executions, nothing found"
    else
        echo "fuzz: $target FAILED, see $log" >&2
        tail -n 40 "$log" >&2
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]} (inputs in $build/findings)" >&2
    exit 1
fi
