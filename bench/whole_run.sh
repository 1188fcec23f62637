#!/usr/bin/env bash
# Times whole velmor runs over a set of related sequences: the first run (cleaning and suffix
# sorting included), a second run that reuses every derived file, and the same on one CPU.
# usage: bench/whole_run.sh [COUNT=8] [LENGTH=1000000] [RATE=0.01]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target velmor make_related_set >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_related_set" "$work" "$@"
cd "$work"
measure() {
    local label=$1
    shift
    /usr/bin/time -f "$label: %e s wall, %M KB peak" "$@" -a list.txt >/dev/null
}
measure "first run, all CPUs ($(nproc))" "$build/src/velmor"
measure "second run, all CPUs" "$build/src/velmor"
measure "second run, one CPU" taskset -c 0 "$build/src/velmor"
rm -f ./*.cln ./*.cln.array
measure "first run, one CPU" taskset -c 0 "$build/src/velmor"
