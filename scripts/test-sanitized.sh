#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of its
# own (without the plug-in formats and the benchmarks) and runs them. JUCE's library is built once,
# uninstrumented; every product library, tool and test is instrumented, and any report (memory
# error, leak, undefined behaviour) fails the test that caused it.
#
# usage: scripts/test-sanitized.sh [build folder, default build-asan] [test binary ...]
#   With test binaries named (for example frame_tests processor_tests), only they and what they
#   link are built, and only their tests run (each binary's tests carry its name as a CTest label).
#   JOBS=n limits the jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$top/build-asan}"
shift || true
jobs="${JOBS:-$(nproc)}"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTHUDRA3_BUILD_PLUGIN=OFF -DTHUDRA3_BUILD_BENCHMARKS=OFF -DTHUDRA3_SANITIZE=address,undefined

labels=()
if [[ $# -gt 0 ]]; then
    cmake --build "$build" -j "$jobs" --target "$@"
    pattern=$(IFS='|'; echo "$*")
    labels=(-L "^(${pattern})\$")
else
    cmake --build "$build" -j "$jobs"
fi

cd "$build"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --output-on-failure -j "$jobs" "${labels[@]}"
