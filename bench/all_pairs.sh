#!/usr/bin/env bash
# Whole runs of Velmor against phylonium and andi (Debian packages, yardsticks only), side by
# side in one run, on sets of each shape: N related sequences from a common ancestor
# (make_related_set), the 47 MERS genomes of Debian's parsnp package and two E. coli genomes of
# ragout-examples. Velmor runs warm (derived files present) without options and with -r -d, and
# cold (no derived files) with -r -d; phylonium as "phylonium -t T FILES", andi as
# "andi -j -t T FILES"; on all CPUs and on one (taskset). Runs alternate between the tools,
# REPEATS times each, and the medians and their ratios to phylonium are printed, with Velmor's
# peak resident set of the warm -r -d run in bytes per letter of total text (the sum of the
# forward clean texts). Then the engine's stages (engine_stages: sort, LCP and text ids, sweep)
# on each set with -r -d. The machine may be shared: the figures are as noisy as its load.
#
# usage: bench/all_pairs.sh [REPEATS=3]        (needs root for apt-get install)
# settings, from the environment:
#   VELMOR   the velmor binary (default BUILD/src/velmor); BUILD: build folder (build-bench)
#   SETS     sets to run, of n32x100k mers n8x1m ecoli n64x1m n300x20k n1000x30k (default all);
#            n1000x30k runs on 8 CPUs, as it was measured
#   ONE_CPU  "no" to skip the one-CPU rows (default yes, for the sets of up to 64 genomes)
set -euo pipefail
repeats=${1:-3}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 8 --target velmor make_related_set engine_stages >/dev/null
velmor=${VELMOR:-$build/src/velmor}
sets=${SETS:-n32x100k mers n8x1m ecoli n64x1m n300x20k n1000x30k}
one_cpu=${ONE_CPU:-yes}
for tool in phylonium andi; do
    command -v "$tool" >/dev/null || apt-get install -y -o DPkg::Lock::Timeout=600 "$tool" >/dev/null
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpus=$(nproc)

# Sets: related ones from make_related_set, and the Debian genomes when they can be fetched.
related() {  # name count length rate
    mkdir -p "$work/$1" && "$build/bench/make_related_set" "$work/$1" "$2" "$3" "$4" >/dev/null
}
debian_set() {  # name package glob
    local dir="$work/$1"
    mkdir -p "$dir/pkg"
    (cd "$dir/pkg" && apt-get download "$2" >/dev/null 2>&1 && dpkg-deb -x ./*.deb x) || return 1
    local k=0
    for f in $dir/pkg/x/$3; do
        case $f in *.gz) gzip -dc "$f" >"$dir/g$k.fa" ;; *) cp "$f" "$dir/g$k.fa" ;; esac
        k=$((k + 1))
    done
    ls "$dir"/g*.fa | xargs -n1 basename >"$dir/list.txt"
}
make_set() {
    case $1 in
    # Rates of change from the ancestor, as the sets were named when first measured.
    n32x100k) related "$1" 32 100000 0.10 ;;
    n8x1m) related "$1" 8 1000000 0.05 ;;
    n64x1m) related "$1" 64 1000000 0.05 ;;
    n300x20k) related "$1" 300 20000 0.02 ;;
    n1000x30k) related "$1" 1000 30000 0.02 ;;
    # parsnp: 47 MERS coronavirus genomes; ragout-examples: E. coli references (BSD-3-clause).
    mers) debian_set mers parsnp 'usr/share/doc/parsnp/examples/mers_virus/genomes/*' ;;
    ecoli) debian_set ecoli ragout-examples 'usr/share/doc/ragout/examples/E.Coli/references/*.fasta.gz' ;;
    esac
}

# Wall seconds to the millisecond (time's own figure has 10 ms steps, a third of some runs)
# and peak resident KB.
seconds() {
    local start end kb
    start=$(date +%s%N)
    kb=$(/usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1)
    end=$(date +%s%N)
    printf "%.3f %s\n" "$(echo "($end - $start) / 1000000000" | bc -l)" "$kb"
}
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { printf "%.2f" "$(echo "$1 / $2" | bc -l)"; }
cpu_list() { taskset -cp $$ | sed 's/.*: //'; }
first_cpus() {  # the first $1 CPUs of this process's affinity mask, as taskset -c takes them
    python3 -c "import os,sys; c=sorted(os.sched_getaffinity(0))[:int(sys.argv[1])]; print(','.join(map(str,c)))" "$1"
}

echo "Velmor: $velmor; $(phylonium --version 2>&1 | head -1); $(andi --version 2>&1 | head -1); CPUs $(cpu_list); medians of $repeats"
printf "%-10s %-4s %8s %8s %8s %8s %8s | %7s %7s %7s %7s | %9s\n" set cpus warm warm-rd cold-rd \
    phylonium andi warm/p rd/p cold/p andi/p "bytes/ltr"
for set in $sets; do
    make_set "$set" || { echo "$set: not available"; continue; }
    cd "$work/$set"
    files=$(cat list.txt)
    modes="all"
    case $set in n300x20k | n1000x30k) ;; *) [ "$one_cpu" = yes ] && modes="all one" ;; esac
    for mode in $modes; do
        threads=$cpus
        [ "$set" = n1000x30k ] && threads=$((cpus < 8 ? cpus : 8))
        [ "$mode" = one ] && threads=1
        pin=(taskset -c "$(first_cpus "$threads")")
        : >warm; : >rd; : >cold; : >phy; : >andi; : >kb
        "${pin[@]}" "$velmor" -q -a list.txt -o /dev/null >/dev/null 2>&1
        for _ in $(seq "$repeats"); do
            seconds "${pin[@]}" "$velmor" -q -a list.txt -o /dev/null | cut -d' ' -f1 >>warm
            rm -f ./*.cln ./*.cln.*
            seconds "${pin[@]}" "$velmor" -q -r -d -a list.txt -o /dev/null | cut -d' ' -f1 >>cold
            read -r s k < <(seconds "${pin[@]}" "$velmor" -q -r -d -a list.txt -o /dev/null)
            echo "$s" >>rd; echo "$k" >>kb
            seconds "${pin[@]}" phylonium -t "$threads" $files | cut -d' ' -f1 >>phy
            seconds "${pin[@]}" andi -j -t "$threads" $files | cut -d' ' -f1 >>andi
            "${pin[@]}" "$velmor" -q -a list.txt -o /dev/null >/dev/null 2>&1
        done
        w=$(median <warm); r=$(median <rd); c=$(median <cold); p=$(median <phy); a=$(median <andi)
        total=$(for f in $files; do cat "$f.cln"; done | wc -c)
        bpl=$(printf "%.1f" "$(echo "$(median <kb) * 1024 / $total" | bc -l)")
        printf "%-10s %-4s %8s %8s %8s %8s %8s | %7s %7s %7s %7s | %9s\n" "$set" "$threads" \
            "$w" "$r" "$c" "$p" "$a" "$(ratio "$w" "$p")" "$(ratio "$r" "$p")" \
            "$(ratio "$c" "$p")" "$(ratio "$a" "$p")" "$bpl"
    done
done

echo
echo "The engine's stages with -r -d on all CPUs (seconds; engine_stages over the clean texts):"
for set in $sets; do
    [ -s "$work/$set/list.txt" ] || continue
    cd "$work/$set"
    threads=$cpus
    [ "$set" = n1000x30k ] && threads=$((cpus < 8 ? cpus : 8))
    printf "%-10s " "$set"
    taskset -c "$(first_cpus "$threads")" "$build/bench/engine_stages" -r -d -t "$threads" \
        $(sed 's/$/.cln/' list.txt)
done
