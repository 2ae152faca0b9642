#!/usr/bin/env bash
# Builds the block-settings stress test (one thread edits the data tree while another processes
# blocks) with ThreadSanitizer in a build folder of its own, and runs it. Everything, JUCE
# included, is compiled with -fsanitize=thread; the first build takes a few minutes.
#
# usage: tests/processor/run-tsan-stress.sh [build folder, default build-tsan]
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-tsan}"
flags="-fsanitize=thread -fno-omit-frame-pointer"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTHUDRA3_BUILD_PLUGIN=OFF -DTHUDRA3_BUILD_BENCHMARKS=OFF -DTHUDRA3_TSAN_STRESS=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target processor_tsan_stress

# A report ends the run with a non-zero exit.
TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" "$build/tests/processor_tsan_stress"
