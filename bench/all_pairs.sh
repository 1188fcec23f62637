#!/usr/bin/env bash
# Whole runs of Velmor against phylonium and andi (Debian packages, yardsticks only) on sets of
# each shape: N related sequences from a common ancestor (make_related_set), the 47 MERS genomes
# of Debian's parsnp package and two E. coli genomes of ragout-examples. Velmor runs cold (no
# derived files) and warm; every tool on all CPUs and on one (taskset -c 0); runs alternate
# between the tools, REPEATS times each, and the medians and ratios are printed. Then N = 8, 16,
# 32, 64 sequences of 1 Mbp at 5 % with Velmor's peak memory. The machine may be shared: the
# figures are as noisy as its load.
# usage: bench/all_pairs.sh [REPEATS=3]        (needs root for apt-get install)
set -euo pipefail
repeats=${1:-3}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 8 --target velmor make_related_set >/dev/null
velmor="$build/src/velmor"
for tool in phylonium andi; do
    command -v "$tool" >/dev/null || apt-get install -y -o DPkg::Lock::Timeout=600 "$tool" >/dev/null
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpus=$(nproc)

# Sets: related ones from make_related_set, and the Debian genomes when they can be fetched.
related() {  # name count length rate
    mkdir -p "$work/$1" && "$build/bench/make_related_set" "$work/$1" "$2" "$3" "$4"
}
related n32x100k 32 100000 0.10
related n8x1m 8 1000000 0.05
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
# parsnp: 47 MERS coronavirus genomes; ragout-examples: E. coli references (BSD-3-clause).
debian_set mers parsnp 'usr/share/doc/parsnp/examples/mers_virus/genomes/*' || echo "no MERS set"
debian_set ecoli ragout-examples 'usr/share/doc/ragout/examples/E.Coli/references/*.fasta.gz' ||
    echo "no E. coli set"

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

printf "%-10s %-4s %9s %9s %9s %9s %9s %9s %9s %9s\n" set cpus cold warm phylonium andi \
    cold/phy warm/phy cold/andi warm/andi
for set in n32x100k mers n8x1m ecoli; do
    [ -s "$work/$set/list.txt" ] || continue
    cd "$work/$set"
    files=$(cat list.txt)
    for mode in all one; do
        if [ $mode = all ]; then pin=(); threads=$cpus; else pin=(taskset -c 0); threads=1; fi
        : >cold; : >warm; : >phy; : >andi
        for _ in $(seq "$repeats"); do
            rm -f ./*.cln ./*.cln.array
            seconds "${pin[@]}" "$velmor" -a list.txt | cut -d' ' -f1 >>cold
            seconds "${pin[@]}" "$velmor" -a list.txt | cut -d' ' -f1 >>warm
            seconds "${pin[@]}" phylonium -t "$threads" $files | cut -d' ' -f1 >>phy
            seconds "${pin[@]}" andi -t "$threads" $files | cut -d' ' -f1 >>andi
        done
        c=$(median <cold); w=$(median <warm); p=$(median <phy); a=$(median <andi)
        printf "%-10s %-4s %9s %9s %9s %9s %9.2f %9.2f %9.2f %9.2f\n" $set $mode $c $w $p $a \
            "$(echo "$c / $p" | bc -l)" "$(echo "$w / $p" | bc -l)" \
            "$(echo "$c / $a" | bc -l)" "$(echo "$w / $a" | bc -l)"
    done
done

echo
printf "%-4s %9s %9s %9s %9s %9s %12s %12s\n" N cold warm phylonium andi warm/phy peak_KB bytes/byte
for n in 8 16 32 64; do
    related "s$n" "$n" 1000000 0.05 >/dev/null
    cd "$work/s$n"
    c=$(seconds "$velmor" -a list.txt | cut -d' ' -f1)
    read -r w kb < <(seconds "$velmor" -a list.txt)
    p=$(seconds phylonium -t "$cpus" $(cat list.txt) | cut -d' ' -f1)
    a=$(seconds andi -t "$cpus" $(cat list.txt) | cut -d' ' -f1)
    total=$(cat ./*.cln | wc -c)
    printf "%-4s %9s %9s %9s %9s %9.2f %12s %12.1f\n" "$n" "$c" "$w" "$p" "$a" \
        "$(echo "$w / $p" | bc -l)" "$kb" "$(echo "$kb * 1024 / $total" | bc -l)"
done
