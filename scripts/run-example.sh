#!/usr/bin/env bash
# Builds Velmor (Release, into build/ at the repository root) and runs it on the bundled
# mitochondrial genomes, so that a newcomer sees a whole run with one command.
# Usage: scripts/run-example.sh   (from any directory)
# It needs a C++ compiler and CMake, and installs them when they are missing and it can; it
# never needs GoogleTest (the tests are configured only when it is there, and not built here).
# The derived files (*.cln, *.cln.array) and out.dist, out.acs are left in examples/; later
# runs reuse the derived files.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/environment.sh
source "$root/scripts/environment.sh"

# shellcheck disable=SC2046  # package names are single words
velmor_install run-example $(velmor_missing_build_tools)
# shellcheck disable=SC2046
velmor_require run-example "build Velmor" $(velmor_missing_build_tools)

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" -j "$(velmor_jobs)" --target velmor

cd "$root/examples"
echo
echo "\$ velmor -a list.txt -A out.acs   (in examples/)"
"$root/build/src/velmor" -a list.txt -A out.acs
echo
echo "\$ cat out.dist"
cat out.dist
echo
echo "\$ cat out.acs"
cat out.acs
