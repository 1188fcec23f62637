#!/usr/bin/env bash
# Builds Velmor and runs every test twice, in a Release build and in an ASan+UBSan build (but the
# build without GoogleTest, a Release build of its own, run once), then runs each fuzz target
# for a few seconds.
# Usage: scripts/test.sh   (from anywhere; build trees go to build-test-*/ and build-fuzz/ at the
# repository root; VELMOR_JOBS sets the parallel jobs, by default one per CPU within the memory)
# It first installs what is missing when it can: a C++ compiler, CMake and GoogleTest, which it
# cannot do without (it fails naming them), and clang (fuzz targets), quicktree and phylip (tree
# tests), R's phangorn (long-labels test) and snakemake (workflow test), without which the parts
# that need them are skipped; xxHash and zlib headers are needed to build at all.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/environment.sh
source "$root/scripts/environment.sh"

jobs=$(velmor_jobs)
begun=$SECONDS

# GoogleTest may sit where CMake finds it and this look does not: CMake judges it below.
wanted() {
    velmor_have_header gtest/gtest.h || echo libgtest-dev
    velmor_have_clang || echo clang
    velmor_have_quicktree || echo quicktree
    velmor_have_neighbor || echo phylip
    velmor_have_phangorn || echo r-cran-phangorn
    command -v snakemake >/dev/null 2>&1 || echo snakemake
}

# shellcheck disable=SC2046  # package names are single words
velmor_install test $(velmor_missing_build_tools) $(wanted)
# shellcheck disable=SC2046
velmor_require test "build and run the tests" $(velmor_missing_build_tools)
for package in $(wanted); do
    case $package in
        libgtest-dev) ;;
        clang) echo "test: clang is missing: the fuzz targets will be skipped" ;;
        quicktree | phylip) echo "test: $package is missing: the tree tests will be skipped" ;;
        r-cran-phangorn) echo "test: $package is missing: the long-labels test will be skipped" ;;
        snakemake) echo "test: snakemake is missing: the workflow test will be skipped" ;;
        *) echo "test: $package is missing (not used by the tests yet)" ;;
    esac
done
# Everything that could be installed is; the fuzz script need not try again.
export VELMOR_NO_INSTALL=1

# Unformatted sources fail at once, before anything is built.
"$root/scripts/format.sh" --check

# run_suite NAME EXCLUDED CMAKE_ARGS...: EXCLUDED, a ctest pattern of tests not run (or "").
run_suite() {
    local name=$1 excluded=$2
    shift 2
    local build="$root/build-test-$name" started=$SECONDS
    echo "=== $name build"
    cmake -S "$root" -B "$build" "$@" >/dev/null
    if [ ! -f "$build/tests/CTestTestfile.cmake" ]; then
        velmor_require test "build and run the tests" libgtest-dev
    fi
    cmake --build "$build" -j "$jobs"
    ctest --test-dir "$build" -j "$jobs" --output-on-failure ${excluded:+-E "$excluded"}
    echo "=== $name: $((SECONDS - started)) s"
}

run_suite release "" -DCMAKE_BUILD_TYPE=Release
# The build without GoogleTest is a Release build of its own whatever the suite: run once above.
run_suite sanitize '^integration_build_without_gtest$' -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMOR_SANITIZE=ON
started=$SECONDS
"$root/scripts/fuzz.sh" 5
echo "=== fuzz: $((SECONDS - started)) s"
echo "=== all: $((SECONDS - begun)) s"
