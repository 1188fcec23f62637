#!/usr/bin/env bash
# What a second run of velmor dist costs without and with --index-dir: without it every text is
# cleaned and sorted again in memory; with it the kept clean texts and suffix arrays are read
# and checked. Runs alternate (no index, index reused, index made afresh); the figures are the
# median wall times of ROUNDS rounds, and the size of the index folder.
# usage: bench/dist_second_run.sh [ROUNDS=5] [THREADS=6] [COUNT=8] [LENGTH=2000000] [RATE=0.01]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
rounds=${1:-5}
threads=${2:-6}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$threads" --target velmor make_related_set >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_related_set" "$work" "${3:-8}" "${4:-2000000}" "${5:-0.01}"
cd "$work"
velmor="$build/src/velmor"
seconds() { /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -n 1; }
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
"$velmor" dist -q -t "$threads" --index-dir=kept seq*.fa >/dev/null
none=() reused=() fresh=()
for ((r = 0; r < rounds; ++r)); do
    none+=("$(seconds "$velmor" dist -q -t "$threads" seq*.fa)")
    reused+=("$(seconds "$velmor" dist -q -t "$threads" --index-dir=kept seq*.fa)")
    rm -rf made
    fresh+=("$(seconds "$velmor" dist -q -t "$threads" --index-dir=made seq*.fa)")
done
echo "second run without --index-dir: $(printf '%s\n' "${none[@]}" | median) s"
echo "second run with --index-dir:    $(printf '%s\n' "${reused[@]}" | median) s"
echo "first run with --index-dir:     $(printf '%s\n' "${fresh[@]}" | median) s"
echo "index folder: $(du -sh kept | cut -f1) for $(du -ch seq*.fa | tail -n 1 | cut -f1) of FASTA"
