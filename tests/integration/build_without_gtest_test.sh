#!/usr/bin/env bash
# A machine without GoogleTest still builds the program: CMake says that the tests are skipped
# (instead of stopping), configures no test, and the program builds and runs.
# Usage: build_without_gtest_test.sh SOURCE_DIR CMAKE C_COMPILER CXX_COMPILER
# Exit status: 0 pass, 1 fail.
set -u

if [ $# -ne 4 ]; then
    echo "usage: $0 SOURCE_DIR CMAKE C_COMPILER CXX_COMPILER" >&2
    exit 1
fi
source_dir=$1 cmake=$2 cc=$3 cxx=$4

fail() {
    echo "FAIL: $*"
    exit 1
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmor-no-gtest.XXXXXX") ||
    fail "cannot make a scratch directory"
trap 'rm -rf "$scratch"' EXIT

# GoogleTest is hidden from CMake as if it were not installed.
"$cmake" -S "$source_dir" -B "$scratch" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    > "$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log"; fail "configuring without GoogleTest failed"; }
grep -q "GoogleTest not found (Debian: libgtest-dev): the tests are skipped" \
    "$scratch/configure.log" ||
    { cat "$scratch/configure.log"; fail "CMake did not say that the tests are skipped"; }
[ ! -e "$scratch/tests" ] || fail "tests were configured without GoogleTest"
"$cmake" --build "$scratch" --target velmor -j 2 > "$scratch/build.log" 2>&1 ||
    { tail -n 30 "$scratch/build.log"; fail "the program did not build without GoogleTest"; }
version=$("$scratch/src/velmor" --version) ||
    fail "the program built without GoogleTest does not run"
echo "PASS: without GoogleTest the tests are skipped and $version builds"
