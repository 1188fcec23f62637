#!/usr/bin/env bash
# What --both-strands gives and costs: two simulated strains (one ancestor, point changes at
# RATE each), the second also stored on its opposite strand, as assemblies often are. Prints the
# distance of each pair without and with the option, and the wall time of first runs (cleaning
# and suffix sorting included) and of runs that reuse every derived file.
# usage: bench/both_strands.sh [LENGTH=2000000] [RATE=0.01]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
length=${1:-2000000}
rate=${2:-0.01}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 8 --target velmor make_related_set >/dev/null
velmor="$build/src/velmor"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_related_set" "$work" 2 "$length" "$rate"
cd "$work"
# The opposite strand of seq1, under a header of its own.
{
    echo ">seq1 opposite strand"
    tail -n +2 seq1.fa | tr -d '\n' | rev | tr ACGT TGCA | fold -w 80
    echo
} > seq1rc.fa
echo "seq0.fa seq1.fa" > same.txt
echo "seq0.fa seq1rc.fa" > opposite.txt

distance() { "$velmor" -a "$1" "${@:2}" | sed -n '/^Distance matrix:/{n;n;p;q}' | cut -d' ' -f2; }
seconds() {
    local start end
    start=$(date +%s.%N)
    "$velmor" -a "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
for list in same opposite; do
    echo "$list orientation: distance $(distance $list.txt), with --both-strands $(distance $list.txt -r)"
done
rm -f ./*.cln ./*.array
first=$(seconds same.txt)
rm -f ./*.cln ./*.array
firstBoth=$(seconds same.txt -r)
"$velmor" -a same.txt >/dev/null  # the forward files again
again=$(seconds same.txt)
againBoth=$(seconds same.txt -r)
echo "first run: $first s, with --both-strands $firstBoth s (cleaning and suffix sorting included)"
echo "derived files present: $again s, with --both-strands $againBoth s"
echo "time factor: first runs $(echo "scale=2; $firstBoth / $first" | bc), reusing runs $(echo "scale=2; $againBoth / $again" | bc)"
