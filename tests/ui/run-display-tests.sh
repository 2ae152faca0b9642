#!/usr/bin/env bash
# Runs the editor's display tests (the suites named Display*) in a virtual X server of their own.
# Exit code 77 marks them skipped where xvfb-run is not installed; CI installs it (xvfb).
#
# usage: run-display-tests.sh <ui_tests binary>
set -euo pipefail
binary="$1"
if ! command -v xvfb-run > /dev/null; then
    echo "xvfb-run not found: the display tests are skipped"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$binary" --gtest_filter='Display*'
