#!/usr/bin/env bash
# Builds Velmor (Release, into build/ at the repository root) and runs it on the bundled
# mitochondrial genomes, so that a newcomer sees a whole run with one command.
# Usage: scripts/run-example.sh   (from any directory)
# The derived files (*.cln, *.cln.array) and out.dist, out.acs are left in examples/; later
# runs reuse the derived files.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" -j "$(nproc 2>/dev/null || echo 2)" --target velmor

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
