#!/usr/bin/env bash
# Accuracy of Velmor's distances beside andi and phylonium (Debian packages, yardsticks only) on
# genome sets with a known tree (bench/simulate_genomes), on real sets of Debian packages, and
# on two E. coli strains damaged as draft assemblies are (bench/damage_genome).
#
# For each simulated set one table: every tool's mean relative error against the true distances
# (the path lengths of the true tree; a pair a tool leaves without a number, nan or inf, counts
# as 100 % and is also counted in the column nan), the normalised Robinson-Foulds distance of its
# quicktree NJ tree to the true tree (unrooted splits, RF / (2 (n - 3))) with the number of true
# splits it misses, the NJ tree's length over the true tree's, and the wall time. The row
# "alignment" scores the Jukes-Cantor distances of the true alignment (gaps left out): what a
# perfect aligner with the JC correction would get. Real sets: how far andi and phylonium are
# apart, and each tool against them (mean relative difference, Pearson's r of the distances,
# RF distance of the NJ trees). E. coli DH1 against MG1655: each tool's distance as given, with DH1 cut into 20 contigs
# (half reverse-complemented, shuffled) and with 5 % of DH1 in N runs of 1-2 kb, and the change.
#
# The sets: 8 x 1 Mbp at d = 0.001 to 0.3, 8 x 100 kbp at 0.05 and 0.2, 32 x 100 kbp at 0.1
# (branch lengths uniform in 0.2-1.8 times their mean, and again exponential: short inner
# branches), 8 x 1 Mbp at 0.1 with indels, with gene rates (gamma 0.5), with multi-copy
# elements, with 20 % unrelated sequence in t01 (the error of t01's pairs alone is shown too);
# MERS of parsnp, E. coli, H. pylori, S. aureus, V. cholerae of ragout-examples.
#
# usage: bench/accuracy.sh                 (about 3 minutes on 15 CPUs; needs root for apt-get)
# settings, from the environment:
#   SETS      "all" (default), "quick" (the 100 kbp sets of uniform branches, one 1 Mbp set
#             and the damaged E. coli, about a minute), or set names (the headings of the tables: s8x1M-d0.05,
#             s8x1M-indels, mers, ecoli-damage, ...)
#   VELMOR    Velmor's command before its thread option and the files; default
#             "BUILD/src/velmor -q -r -d -L -o -" (Velmor's time is a cold run: its derived
#             files are removed before each run)
#   VELMOR_JC the same for Velmor's Jukes-Cantor distance (tool velmor-jc); default VELMOR's
#             with "-M jc"
#   TOOLS     the tools to run, of velmor (the ACS distance), velmor-jc, andi and phylonium
#             (default all four)
#   THREADS   threads of every tool (default: every CPU)
#   REPEATS   runs of each tool per set, alternating between the tools; the time printed is
#             the median (default 3; the machine may be shared, so times are as noisy as its
#             load). The distances are the same on every run.
#   SEED      seed of every simulated set (default 1: sets of one size share their tree)
#   BUILD     build folder (default build-bench); WORK: sets and outputs (default BUILD/accuracy)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$root/build-bench}
work=${WORK:-$build/accuracy}
threads=${THREADS:-$(nproc)}
repeats=${REPEATS:-3}
seed=${SEED:-1}
tools=${TOOLS:-velmor velmor-jc andi phylonium}
velmor=${VELMOR:-$build/src/velmor -q -r -d -L -o -}
velmor_jc=${VELMOR_JC:-$velmor -M jc}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON \
    -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 6 --target velmor simulate_genomes damage_genome tree_score >/dev/null
bin="$build/bench"
for tool in phylonium andi quicktree; do
    command -v "$tool" >/dev/null || apt-get install -y -o DPkg::Lock::Timeout=600 "$tool" >/dev/null
done
"$bin/tree_score" self-check >&2
mkdir -p "$work"

simulated_sets="s8x1M-d0.001 s8x1M-d0.01 s8x1M-d0.05 s8x1M-d0.1 s8x1M-d0.2 s8x1M-d0.3
    s8x100k-d0.05 s8x100k-d0.2 s32x100k-d0.1 s32x100k-d0.1-exp
    s8x1M-indels s8x1M-gamma s8x1M-repeats s8x1M-unrelated"
real_sets="mers ecoli hpylori saureus vcholerae"
case ${SETS:-all} in
    all) chosen="$simulated_sets $real_sets ecoli-damage" ;;
    quick) chosen="s8x100k-d0.05 s8x100k-d0.2 s32x100k-d0.1 s8x1M-d0.1 ecoli-damage" ;;
    *) chosen=$SETS ;;
esac

# The simulator's settings of each set.
simulation() {
    case $1 in
        s32x100k-d0.1-exp)  # exponential branch lengths: short inner branches
            echo "--leaves 32 --length 100000 --distance 0.1 --branch-lengths exponential" ;;
        s8x1M-d*) echo "--leaves 8 --length 1000000 --distance ${1#s8x1M-d}" ;;
        s8x100k-d*) echo "--leaves 8 --length 100000 --distance ${1#s8x100k-d}" ;;
        s32x100k-d*) echo "--leaves 32 --length 100000 --distance ${1#s32x100k-d}" ;;
        s8x1M-indels) echo "--leaves 8 --length 1000000 --distance 0.1 --indels 0.1" ;;
        s8x1M-gamma) echo "--leaves 8 --length 1000000 --distance 0.1 --gene-gamma 0.5" ;;
        s8x1M-repeats) echo "--leaves 8 --length 1000000 --distance 0.1 --elements" ;;
        s8x1M-unrelated) echo "--leaves 8 --length 1000000 --distance 0.1 --unrelated 0.2" ;;
        *) return 1 ;;
    esac
}

# Genomes of Debian packages, unpacked once into WORK/debian. Files are named NAME.fa with no
# other dot: andi and phylonium label a matrix row with the file name less ".fa" (andi cuts at
# the first dot), as Velmor does with -L.
debian_package() {  # package
    local dir="$work/debian/$1"
    if [ ! -d "$dir/x" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        (cd "$dir" && apt-get download "$1" >/dev/null 2>&1 && dpkg-deb -x ./*.deb x) || return 1
    fi
    echo "$dir/x"
}
fetch_real_set() {  # set folder
    local x files=() f name
    case $1 in
        mers) x=$(debian_package parsnp) || return 1
            # 46 genomes; the reference folder holds one of them again.
            files=("$x"/usr/share/doc/parsnp/examples/mers_virus/genomes/*.fna) ;;
        ecoli | ecoli-damage) species=E.Coli ;;&
        hpylori) species=H.Pylori ;;&
        saureus) species=S.Aureus ;;&
        vcholerae) species=V.Cholerae ;;&
        ecoli | ecoli-damage | hpylori | saureus | vcholerae)
            x=$(debian_package ragout-examples) || return 1
            files=("$x/usr/share/doc/ragout/examples/$species/references/"*.fasta.gz) ;;
    esac
    for f in "${files[@]}"; do
        name=$(basename "$f"); name=${name%.gz}; name=${name%.fasta}; name=${name%.fna}
        name=${name//./_}  # andi cuts a label at its first dot
        case $f in *.gz) gzip -dc "$f" >"$2/$name.fa" ;; *) cp "$f" "$2/$name.fa" ;; esac
    done
}

now() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# run_tools DIR FILE...: every tool on the files, REPEATS times alternating; DIR/TOOL.dist holds
# its matrix and DIR/TOOL.log its messages, DIR/TOOL.seconds the median wall time. andi and
# phylonium exit with 1 when they warn about little homology but still print a matrix, so a
# tool counts as failed only when its output is no matrix.
run_tools() {
    local dir=$1 tool start end k
    shift
    for tool in $tools; do : >"$dir/$tool.times"; done
    for ((k = 0; k < repeats; k++)); do
        for tool in $tools; do
            rm -f "$dir"/*.cln "$dir"/*.cln.*
            start=$(now)
            case $tool in
                velmor) $velmor -t "$threads" "$@" ;;
                velmor-jc) $velmor_jc -t "$threads" "$@" ;;
                andi) andi -j -t "$threads" "$@" ;;
                phylonium) phylonium -t "$threads" "$@" ;;
            esac >"$dir/$tool.dist" 2>"$dir/$tool.log" || echo "exit status $?" >>"$dir/$tool.log"
            end=$(now)
            awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f\n", (b - a) / 1e9}' >>"$dir/$tool.times"
        done
    done
    rm -f "$dir"/*.cln "$dir"/*.cln.*
    for tool in $tools; do median <"$dir/$tool.times" >"$dir/$tool.seconds"; done
}

# nj_tree MATRIX TREE: quicktree's NJ tree of the matrix scaled to a mean of 1 (quicktree writes
# 5 decimals); prints the factor, or fails when the matrix has a pair without a number or fewer
# than 4 rows (quicktree never ends on 2).
nj_tree() {
    local mean factor
    [ "$(head -1 "$1" | tr -d ' \t')" -ge 4 ] || return 1
    mean=$("$bin/tree_score" mean "$1")
    case $mean in *nan* | *inf* | 0) return 1 ;; esac
    factor=$(awk -v m="$mean" 'BEGIN {printf "%.10g", 1 / m}')
    "$bin/tree_score" scale "$1" "$factor" >"$1.scaled"
    timeout 300 quicktree -in m -out t "$1.scaled" >"$2" 2>/dev/null || return 1
    echo "$factor"
}

# One table for a simulated set.
simulated_table() {
    local set=$1 dir="$work/$1" files tool matrix error nan tree factor only seconds focus=""
    rm -rf "$dir" && mkdir -p "$dir"
    # shellcheck disable=SC2046
    "$bin/simulate_genomes" "$dir" $(simulation "$set") --seed "$seed" >/dev/null
    case $set in *unrelated) focus=t01 ;; esac
    mapfile -t files < <(sed "s|^|$dir/|" "$dir/list.txt")
    run_tools "$dir" "${files[@]}"
    printf "\n== %s: %s genomes of %s letters, true d (mean) %s, true tree length %s ==\n" \
        "$set" "${#files[@]}" "$(sed -n 's/^mean genome length: //p' "$dir/settings.txt")" \
        "$("$bin/tree_score" mean "$dir/true.dist")" \
        "$(sed -n 's/^true tree length: //p' "$dir/settings.txt")"
    printf "%-10s %8s %5s %6s %6s %7s %8s" tool "error%" nan RF missed length seconds
    [ -n "$focus" ] && printf " %9s" "$focus-error%"
    printf "\n"
    for tool in alignment $tools; do
        matrix="$dir/$tool.dist"
        if [ ! -s "$matrix" ] || ! read -r error nan _ < <("$bin/tree_score" error "$dir/true.dist" "$matrix"); then
            printf "%-10s %8s\n" "$tool" failed
            continue
        fi
        tree="- - - -"
        if factor=$(nj_tree "$matrix" "$dir/$tool.nwk"); then
            tree=$("$bin/tree_score" tree "$dir/tree.nwk" "$dir/$tool.nwk" "$factor")
        fi
        read -r rf missed _ length <<<"$tree"
        seconds=-
        [ -s "$dir/$tool.seconds" ] && seconds=$(printf %.2f "$(cat "$dir/$tool.seconds")")
        printf "%-10s %8s %5s %6s %6s %7s %8s" "$tool" "$error" "$nan" "$rf" "$missed" "$length" \
            "$seconds"
        if [ -n "$focus" ]; then
            read -r only _ < <("$bin/tree_score" error "$dir/true.dist" "$matrix" "$focus")
            printf " %9s" "$only"
        fi
        printf "\n"
    done
}

# One table for a real set: agreement of andi and phylonium, each tool against them.
real_table() {
    local set=$1 dir="$work/$1" files tool peer difference nan r rf row
    rm -rf "$dir" && mkdir -p "$dir"
    if ! fetch_real_set "$set" "$dir"; then
        printf "\n== %s: not available (Debian package not fetched) ==\n" "$set"
        return
    fi
    files=("$dir"/*.fa)
    run_tools "$dir" "${files[@]}"
    for tool in $tools; do
        if [ ! -s "$dir/$tool.dist" ] || ! nj_tree "$dir/$tool.dist" "$dir/$tool.nwk" >/dev/null; then
            rm -f "$dir/$tool.nwk"
        fi
    done
    printf "\n== %s: %s genomes, mean letters %s ==\n" "$set" "${#files[@]}" \
        "$(cat "${files[@]}" | grep -v '>' | tr -d '\n' | wc -c | awk -v n=${#files[@]} '{printf "%.0f", $1 / n}')"
    if [ -s "$dir/andi.dist" ] && [ -s "$dir/phylonium.dist" ]; then
        read -r difference nan _ < <("$bin/tree_score" compare "$dir/andi.dist" "$dir/phylonium.dist")
        printf "andi vs phylonium: mean relative difference %s %%, %s pairs without a number in one\n" \
            "$difference" "$nan"
    fi
    printf "%31s | %-27s | %-27s\n" "" "against andi" "against phylonium"
    printf "%-10s %11s %8s" tool "mean d" seconds
    for peer in andi phylonium; do printf " | %7s %4s %6s %6s" "diff%" nan r RF; done
    printf "\n"
    for tool in $tools; do
        if [ ! -s "$dir/$tool.dist" ]; then
            printf "%-10s %11s\n" "$tool" failed
            continue
        fi
        row=$(printf "%-10s %11s %8.2f" "$tool" "$("$bin/tree_score" mean "$dir/$tool.dist")" \
            "$(cat "$dir/$tool.seconds")")
        for peer in andi phylonium; do
            if [ "$peer" = "$tool" ] || [ ! -s "$dir/$peer.dist" ]; then
                row+=$(printf " | %7s %4s %6s %6s" - - - -)
                continue
            fi
            read -r difference nan _ r < <("$bin/tree_score" compare "$dir/$peer.dist" "$dir/$tool.dist")
            rf=-
            if [ -s "$dir/$tool.nwk" ] && [ -s "$dir/$peer.nwk" ]; then
                rf=$("$bin/tree_score" tree "$dir/$peer.nwk" "$dir/$tool.nwk" | cut -d' ' -f1)
            fi
            case $r in *nan*) r=- ;; *) r=$(printf %.3f "$r") ;; esac
            row+=$(printf " | %7s %4s %6s %6s" "$difference" "$nan" "$r" "$rf")
        done
        echo "$row"
    done
}

# E. coli DH1 against MG1655: as given, DH1 in 20 contigs, DH1 with 5 % N in runs of 1-2 kb.
damage_table() {
    local dir="$work/ecoli-damage" form tool value base
    rm -rf "$dir" && mkdir -p "$dir/given"
    if ! fetch_real_set ecoli "$dir/given"; then
        printf "\n== ecoli-damage: not available (Debian package not fetched) ==\n"
        return
    fi
    mkdir -p "$dir/contigs" "$dir/nruns"
    cp "$dir/given/MG1655-K12.fa" "$dir/contigs/" && cp "$dir/given/MG1655-K12.fa" "$dir/nruns/"
    "$bin/damage_genome" contigs "$dir/given/DH1.fa" "$dir/contigs/DH1.fa" 20 "$seed"
    "$bin/damage_genome" nruns "$dir/given/DH1.fa" "$dir/nruns/DH1.fa" 0.05 "$seed"
    for form in given contigs nruns; do
        run_tools "$dir/$form" "$dir/$form/DH1.fa" "$dir/$form/MG1655-K12.fa"
    done
    printf "\n== ecoli-damage: E. coli DH1 against MG1655 (DH1 damaged) ==\n"
    printf "%-10s %12s %12s %9s %12s %9s\n" tool given "20 contigs" change% "5% N runs" change%
    for tool in $tools; do
        printf "%-10s" "$tool"
        base=
        for form in given contigs nruns; do
            value=$("$bin/tree_score" cell "$dir/$form/$tool.dist" DH1 MG1655-K12 2>/dev/null || echo failed)
            printf " %12s" "$value"
            if [ "$form" = given ]; then
                base=$value
            elif [ "$value" != failed ] && [ "$base" != failed ]; then
                printf " %9s" "$(awk -v a="$value" -v b="$base" 'BEGIN {printf "%+.1f", 100 * (a - b) / b}')"
            else
                printf " %9s" -
            fi
        done
        printf "\n"
    done
}

echo "Velmor: $velmor; andi $(andi --version 2>&1 | head -1 | cut -d' ' -f2)," \
    "phylonium $(phylonium --version 2>&1 | head -1 | cut -d' ' -f2); $threads threads," \
    "times: median of $repeats run(s); seed $seed"
for set in $chosen; do
    echo "set $set" >&2
    if simulation "$set" >/dev/null; then
        simulated_table "$set"
    elif [ "$set" = ecoli-damage ]; then
        damage_table
    elif [[ " $real_sets " == *" $set "* ]]; then
        real_table "$set"
    else
        echo "unknown set $set" >&2
        exit 2
    fi
done
