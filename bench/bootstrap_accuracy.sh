#!/usr/bin/env bash
# Bootstrap support of a tool against the support that the true alignment gives, on the shape
# of the hard set of bench/accuracy.sh: 32 genomes of 100 kbp at a mean distance of 0.1, once
# with the branch lengths of accuracy.sh (uniform, 0.2-1.8 times their mean: every split has
# strong support in the data) and once with exponential ones (short inner branches whose
# support from the data falls below 100 %, so that a tool's support can be seen to follow it).
#
# The alignment's support: PHYLIP seqboot resamples its columns (REPLICATES weight sets),
# dnadist (F84) gives a matrix for each, neighbor a tree for each, consense their consensus.
# A tool's support: its replicate matrices, one after another in one file (as Velmor's
# --replicates writes them; andi and phylonium with -b, less their first matrix, which is the
# original), made symmetric, then neighbor and consense alike. Printed per set: for every split
# of the true tree and every other split that some source supports in at least 5 % of its
# trees, whether the true tree has it and the support from each source in %; then per source
# the mean support of the true splits, the wrong splits at 50 % and at 95 % or more, the
# Robinson-Foulds distance of its majority-rule consensus tree to the true tree (normalised,
# and in brackets the true splits it misses), and the seconds it took.
#
# Velmor's bootstrap (velmor-jc: --model jc --bootstrap) resamples blocks of each genome's
# matches; its sampling mode (velmor) resamples windows of each genome, whose replicates
# overlap, so that support is not a bootstrap of the data.
#
# usage: bench/bootstrap_accuracy.sh        (about 4 minutes on 15 CPUs; dnadist takes most)
# settings, from the environment:
#   VELMOR      Velmor's command before "--replicates FILE -t THREADS FILES"; default
#               "BUILD/src/velmor -q -r -d -s REPLICATES -P 0.8 --seed SEED -o -" (strict
#               labels, no -L: PHYLIP reads names of 10 characters)
#   VELMOR_JC   the same for velmor-jc; default
#               "BUILD/src/velmor -q -r -d -M jc -b REPLICATES --seed SEED -o /dev/null"
#   TOOLS       tools whose support is measured, of velmor-jc, velmor, andi and phylonium
#               (default all)
#   BRANCHES    branch length kinds of the sets (default "uniform exponential")
#   REPLICATES  (100); THREADS (every CPU); SEED (1, of the sets and of every resampling)
#   BUILD       build folder (default build-bench); WORK: outputs (default BUILD/bootstrap)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$root/build-bench}
work=${WORK:-$build/bootstrap}
threads=${THREADS:-$(nproc)}
replicates=${REPLICATES:-100}
seed=${SEED:-1}
tools=${TOOLS:-velmor-jc velmor andi phylonium}
odd_seed=$((2 * seed + 1))  # PHYLIP wants odd seeds

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON \
    -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 6 --target velmor simulate_genomes tree_score >/dev/null
bin="$build/bench"
for tool in phylonium andi phylip; do
    command -v "$tool" >/dev/null || apt-get install -y -o DPkg::Lock::Timeout=600 "$tool" >/dev/null
done
"$bin/tree_score" self-check >&2

velmor=${VELMOR:-$build/src/velmor -q -r -d -s $replicates -P 0.8 --seed $seed -o -}
velmor_jc=${VELMOR_JC:-$build/src/velmor -q -r -d -M jc -b $replicates --seed $seed -o /dev/null}
rm -rf "$work" && mkdir -p "$work"

# phylip PROGRAM DIR INPUT...: runs the program in DIR (fresh, so that it asks nothing about
# files it would overwrite) on the menu answers given, one a line.
phylip_run() {
    local program=$1 dir=$2
    shift 2
    printf '%s\n' "$@" | (cd "$dir" && phylip "$program" >"$program.log" 2>&1) ||
        { echo "PHYLIP $program failed, see $dir/$program.log" >&2; exit 1; }
}

# trees_of MATRICES DIR: neighbor's trees of every matrix of the file into DIR/outtree, and
# consense's majority-rule tree of them into DIR/consensus.tre.
trees_of() {
    local dir=$2 count
    mkdir -p "$dir/nj" "$dir/consense"
    "$bin/tree_score" symmetric "$1" >"$dir/nj/infile"
    count=$(grep -c '^[0-9]' "$dir/nj/infile")
    [ "$count" = "$replicates" ] || { echo "$1: $count matrices, not $replicates" >&2; exit 1; }
    phylip_run neighbor "$dir/nj" M "$replicates" "$odd_seed" Y
    cp "$dir/nj/outtree" "$dir/trees.tre"
    cp "$dir/nj/outtree" "$dir/consense/intree"
    phylip_run consense "$dir/consense" Y
    cp "$dir/consense/outtree" "$dir/consensus.tre"
}

now() { date +%s%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN {printf "%.1f", (b - a) / 1e9}'; }

# support_table BRANCH_LENGTHS: the set with branch lengths of that kind, its sources, the table.
support_table() {
    local dir="$work/$1" files start tool source rf missed extra
    local -a sources arguments
    local -A took
    "$bin/simulate_genomes" "$dir/set" --leaves 32 --length 100000 --distance 0.1 --alignment \
        --branch-lengths "$1" --seed "$seed" >/dev/null
    mapfile -t files < <(sed "s|^|$dir/set/|" "$dir/set/list.txt")

    # The alignment: seqboot writes weights (far smaller than the resampled alignments), dnadist
    # reads them as multiple weight sets.
    start=$(now)
    mkdir -p "$dir/alignment/seqboot" "$dir/alignment/dnadist"
    cp "$dir/set/alignment.phy" "$dir/alignment/seqboot/infile"
    phylip_run seqboot "$dir/alignment/seqboot" R "$replicates" S Y "$odd_seed"
    cp "$dir/set/alignment.phy" "$dir/alignment/dnadist/infile"
    cp "$dir/alignment/seqboot/outweights" "$dir/alignment/dnadist/weights"
    phylip_run dnadist "$dir/alignment/dnadist" M W "$replicates" Y
    trees_of "$dir/alignment/dnadist/outfile" "$dir/alignment"
    took[alignment]=$(seconds_since "$start")

    for tool in $tools; do
        start=$(now)
        mkdir -p "$dir/$tool"
        case $tool in
            velmor) $velmor --replicates "$dir/velmor/replicates.dist" -t "$threads" "${files[@]}" \
                        >"$dir/velmor/log" 2>&1 ;;
            velmor-jc) $velmor_jc --replicates "$dir/velmor-jc/replicates.dist" -t "$threads" \
                           "${files[@]}" >"$dir/velmor-jc/log" 2>&1 ;;
            andi | phylonium)
                extra=(); [ "$tool" = andi ] && extra=(-j)
                "$tool" "${extra[@]}" -b $((replicates + 1)) -t "$threads" "${files[@]}" \
                    >"$dir/$tool/all.dist" 2>"$dir/$tool/log" || true
                # The first matrix is the one of the data as given.
                awk -v n=${#files[@]} 'NR > n + 1' "$dir/$tool/all.dist" >"$dir/$tool/replicates.dist" ;;
            *) echo "unknown tool $tool" >&2; exit 2 ;;
        esac
        rm -f "$dir"/set/*.cln "$dir"/set/*.cln.*
        trees_of "$dir/$tool/replicates.dist" "$dir/$tool"
        took[$tool]=$(seconds_since "$start")
    done

    read -r -a sources <<<"alignment $tools"
    arguments=()
    for source in "${sources[@]}"; do arguments+=("$source=$dir/$source/trees.tre"); done
    printf "\n== 32 x 100 kbp at d = 0.1, %s branch lengths (seed %s), %s replicates ==\n" \
        "$1" "$seed" "$replicates"
    "$bin/tree_score" support "$dir/set/tree.nwk" "${arguments[@]}"
    printf "%-28s" "consensus RF (missed)"
    for source in "${sources[@]}"; do
        read -r rf missed _ < <("$bin/tree_score" tree "$dir/set/tree.nwk" "$dir/$source/consensus.tre")
        printf " %10s" "$rf($missed)"
    done
    printf "\n%-28s" "seconds"
    for source in "${sources[@]}"; do printf " %10s" "${took[$source]}"; done
    printf "\n"
}

echo "Velmor: $velmor"
echo "Velmor's bootstrap: $velmor_jc"
for branches in ${BRANCHES:-uniform exponential}; do support_table "$branches"; done
