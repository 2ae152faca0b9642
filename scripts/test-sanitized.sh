#!/usr/bin/env bash
# Builds the engine's tests with AddressSanitizer and UndefinedBehaviorSanitizer in a build folder
# of its own (without the plug-in formats and the benchmarks) and runs them. JUCE's library is
# built once, uninstrumented; every product library, tool and test is instrumented, and any report
# (memory error, leak, undefined behaviour) fails the test that caused it.
#
# usage: scripts/test-sanitized.sh [build folder, default build-asan]   (JOBS=n to limit the jobs)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$top/build-asan}"
jobs="${JOBS:-$(nproc)}"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTHUDRA3_BUILD_PLUGIN=OFF -DTHUDRA3_BUILD_BENCHMARKS=OFF -DTHUDRA3_SANITIZE=address,undefined
cmake --build "$build" -j "$jobs"

cd "$build"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --output-on-failure -j "$jobs"
