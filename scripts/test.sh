#!/usr/bin/env bash
# Builds Velmor and runs every test twice: in a Release build and in an ASan+UBSan build.
# Usage: scripts/test.sh   (from anywhere; build trees go to build-test-*/ at the repository root)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

# Tools that only the tests use (tree programs for the downstream check); never fatal.
if [ -x "$root/scripts/install-test-deps.sh" ]; then
    "$root/scripts/install-test-deps.sh" || echo "test dependencies could not all be installed; dependent tests will be skipped"
fi

run_suite() {
    local name=$1
    shift
    local build="$root/build-test-$name"
    echo "=== $name build"
    cmake -S "$root" -B "$build" "$@" >/dev/null
    cmake --build "$build" -j "$jobs"
    ctest --test-dir "$build" -j "$jobs" --output-on-failure
}

run_suite release -DCMAKE_BUILD_TYPE=Release
run_suite sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_SANITIZE=ON
"$root/scripts/fuzz.sh" 5
