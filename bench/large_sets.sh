#!/usr/bin/env bash
# Collections of thousands of genomes, and a matrix that grows, beside phylonium and andi
# (Debian packages, yardsticks only), each run once (the sets take minutes), on all CPUs:
#   outbreak  N genomes of 30 kbp at 2 % mean distance along a random tree (simulate_genomes,
#             indels 0.1 per substitution): velmor dist (its defaults, -m jc), velmor -r -d (the
#             ACS distance), "phylonium -t T" and "andi -j -t T"; wall time, CPU time, peak
#             resident set, and the normalised Robinson-Foulds distance of quicktree's NJ tree of
#             each matrix to the simulator's tree.
#   growth    velmor dist --state on the first GROW_FROM genomes of the outbreak, then on
#             GROW_FROM + 10: the growing run's time beside a whole run on the longer list, and
#             its matrix against the whole run's (they must be the same bytes); the state's size.
#   bacteria  (BACTERIA=yes) 200 related genomes of 5 Mbp (1 Gbp) through workflow/Snakefile on
#             local cores, each tile job within the --memory the dry run gives it; the merged
#             cells of 20 random pairs against those pairs run alone.
#
# usage: bench/large_sets.sh                    (needs root for apt-get install)
# settings, from the environment:
#   OUTBREAK   genomes of the outbreak collection (3000); GROW_FROM (1000)
#   WORK       folder to keep the sets in (default: a temporary folder, removed at the end)
#   BACTERIA   yes to run the bacterial collection too (an hour or more)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 8 --target velmor simulate_genomes make_related_set tree_score >/dev/null
velmor=$build/src/velmor
bin=$build/bench
for tool in phylonium andi quicktree; do
    command -v "$tool" >/dev/null || apt-get install -y -o DPkg::Lock::Timeout=600 "$tool" >/dev/null
done
outbreak=${OUTBREAK:-3000}
grow_from=${GROW_FROM:-1000}
cpus=$(nproc)
if [ -n "${WORK:-}" ]; then
    work=$WORK && mkdir -p "$work"
else
    work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT
fi

# timed LABEL COMMAND...: runs it with its standard output in $work/LABEL.out and prints the
# wall time, CPU time and peak resident set.
timed() {
    local label=$1
    shift
    /usr/bin/time -f "%e %U %S %M" -o "$work/$label.time" "$@" >"$work/$label.out" 2>"$work/$label.err" ||
        { echo "$label failed: $(tail -2 "$work/$label.err")"; return 1; }
    read -r wall user sys peak <"$work/$label.time"
    printf "%-28s %9.2f s %10.1f s CPU %8.0f MB" "$label" "$wall" "$(echo "$user + $sys" | bc)" \
        "$(echo "$peak / 1024" | bc)"
}

# rf MATRIX: the normalised RF distance of quicktree's NJ tree of MATRIX (scaled to a mean of 1,
# quicktree writes 5 decimals) to the simulator's tree.
rf() {
    local factor
    factor=$(awk -v m="$("$bin/tree_score" mean "$1")" 'BEGIN {printf "%.10g", 1 / m}')
    "$bin/tree_score" scale "$1" "$factor" >"$1.scaled"
    quicktree -in m -out t "$1.scaled" >"$1.nwk" 2>/dev/null
    "$bin/tree_score" tree "$set/tree.nwk" "$1.nwk" "$factor" | cut -d' ' -f1
}

set=$work/outbreak$outbreak
if [ ! -s "$set/list.txt" ]; then
    mkdir -p "$set"
    "$bin/simulate_genomes" "$set" --leaves "$outbreak" --length 30000 --distance 0.02 \
        --indels 0.1 --seed 3 >/dev/null
fi
mapfile -t files < <(sed "s|^|$set/|" "$set/list.txt")
letters=$(cat "${files[@]}" | grep -v '>' | tr -d '\n' | wc -c)
echo "outbreak: $outbreak genomes of 30 kbp, 2 %, $letters letters; $cpus CPUs"
timed "velmor dist (jc)" "$velmor" dist -q -t "$cpus" "${files[@]}" && echo "   RF $(rf "$work/velmor dist (jc).out")"
rm -f "$set"/*.cln "$set"/*.cln.*
timed "velmor -r -d cold" "$velmor" -q -r -d -L -t "$cpus" -o - "${files[@]}" && echo
timed "velmor -r -d warm" "$velmor" -q -r -d -L -t "$cpus" -o - "${files[@]}" &&
    echo "   RF $(rf "$work/velmor -r -d warm.out")"
timed "phylonium" phylonium -t "$cpus" "${files[@]}" && echo "   RF $(rf "$work/phylonium.out")"
timed "andi" andi -j -t "$cpus" "${files[@]}" && echo "   RF $(rf "$work/andi.out")"

echo
echo "growth: $grow_from genomes kept, 10 added"
state=$work/state
rm -rf "$state"
timed "dist --state, first $grow_from" "$velmor" dist -q -t "$cpus" --state "$state" "${files[@]:0:grow_from}" && echo
timed "dist --state, +10" "$velmor" dist -q -t "$cpus" --state "$state" "${files[@]:0:grow_from+10}" && echo
timed "dist, whole $((grow_from + 10))" "$velmor" dist -q -t "$cpus" "${files[@]:0:grow_from+10}" && echo
cmp -s "$work/dist --state, +10.out" "$work/dist, whole $((grow_from + 10)).out" &&
    echo "   the grown matrix is the whole run's, byte for byte" || echo "   MATRICES DIFFER"
echo "   state: $(du -b "$state/matrix.tile" | cut -f1) bytes"
for opts in "-r -d"; do
    rm -rf "$state"
    # shellcheck disable=SC2086
    timed "-r -d --extends, first $grow_from" "$velmor" -q $opts -L -t "$cpus" --blocks=1 --tile=0,0 \
        --tile-output="$state/kept.tile" "${files[@]:0:grow_from}" && echo
    # shellcheck disable=SC2086
    timed "-r -d --extends, +10" "$velmor" -q $opts -L -t "$cpus" --extends="$state/kept.tile" \
        --tile-output="$state/kept.tile" -o - "${files[@]:0:grow_from+10}" && echo
    # shellcheck disable=SC2086
    timed "-r -d, whole $((grow_from + 10))" "$velmor" -q $opts -L -t "$cpus" -o - "${files[@]:0:grow_from+10}" && echo
    cmp -s "$work/-r -d --extends, +10.out" "$work/-r -d, whole $((grow_from + 10)).out" &&
        echo "   the grown matrix is the whole run's, byte for byte" || echo "   MATRICES DIFFER"
done

[ "${BACTERIA:-no}" = yes ] || exit 0
command -v snakemake >/dev/null || apt-get install -y -o DPkg::Lock::Timeout=600 snakemake >/dev/null
echo
bacteria=$work/bacteria
blocks=8
threads=$((cpus / 4 > 0 ? cpus / 4 : 1))
if [ ! -s "$bacteria/list.txt" ]; then
    mkdir -p "$bacteria"
    "$bin/make_related_set" "$bacteria" 200 5000000 0.02 >/dev/null
fi
echo "bacteria: 200 genomes of 5 Mbp, $blocks blocks, jobs of $threads threads"
cd "$bacteria"
timed "snakemake, 1 Gbp" snakemake -s "$root/workflow/Snakefile" --cores "$cpus" --quiet \
    --config list=list.txt blocks=$blocks velmor="$velmor" threads=$threads options="-r -d" && echo
mapfile -t genomes <list.txt
for k in $(seq 20); do
    a=${genomes[RANDOM % ${#genomes[@]}]}
    b=${genomes[RANDOM % ${#genomes[@]}]}
    [ "$a" = "$b" ] && continue
    "$velmor" -q -r -d -o pair.dist "$a" "$b"
    merged=$("$bin/tree_score" cell out.dist "${a%.fa}" "${b%.fa}")
    alone=$("$bin/tree_score" cell pair.dist "${a%.fa}" "${b%.fa}")
    [ "$merged" = "$alone" ] || echo "   pair $a $b: merged $merged, alone $alone"
done
echo "   20 random pairs checked against runs of the pair alone"
