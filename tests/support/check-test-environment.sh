#!/usr/bin/env bash
# Checks that every test case that CTest discovered in the GoogleTest binaries gets the build's
# private home folder: HOME and the three XDG folders, each pointing into build/test-home.
#
# usage: check-test-environment.sh <ctest> <build folder>
set -euo pipefail
ctest="$1"
build="$2"
# Listed from a scratch folder that includes the build's tests, so that this listing's log files
# do not overwrite those of the ctest run that may be running this check.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "subdirs(\"$build\")" > "$scratch/CTestTestfile.cmake"
listing=$("$ctest" --test-dir "$scratch" -N -V)
cases=$(grep -cE '^[0-9]+: Test command: .*"--gtest_filter=' <<< "$listing" || true)
if [[ "$cases" -eq 0 ]]; then
    echo "no discovered test cases in $build" >&2
    exit 1
fi
status=0
for variable in HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME; do
    reached=$(grep -E '^[0-9]+:  [A-Z_]+=' <<< "$listing" | grep -cF ":  $variable=$build/test-home" || true)
    if [[ "$reached" -ne "$cases" ]]; then
        echo "$variable reaches $reached of $cases test cases" >&2
        status=1
    fi
done
exit "$status"
