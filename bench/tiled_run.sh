#!/usr/bin/env bash
# Times a set of related sequences run as a whole and as K tiles through the Snakemake
# workflow on all CPUs: checks that the merged matrix is the whole run's, and prints the
# overhead of the tiled run and the peak memory of its largest tile against the whole run's.
# Both start cold (no derived files); the tiled run's time includes Snakemake's own.
# usage: bench/tiled_run.sh [COUNT=64] [LENGTH=1000000] [RATE=0.025] [BLOCKS=4]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count=${1:-64}
length=${2:-1000000}
rate=${3:-0.025}
blocks=${4:-4}
cpus=$(nproc)
# The K diagonal tiles run first, side by side: each gets a K-th of the CPUs.
threads=$(( cpus / blocks > 0 ? cpus / blocks : 1 ))
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 8 --target velmor make_related_set >/dev/null
command -v snakemake >/dev/null || { echo "snakemake is not installed (scripts/test.sh installs it)"; exit 1; }
velmor="$build/src/velmor"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/whole" "$work/tiled"
"$build/bench/make_related_set" "$work/whole" "$count" "$length" "$rate"
cp "$work"/whole/* "$work/tiled/"
export XDG_CACHE_HOME=$work/.cache

echo "set: $count sequences of $length bytes, rate $rate; $blocks blocks; $cpus CPUs"
cd "$work/whole"
/usr/bin/time -f "%e %M" -o time.txt "$velmor" -a list.txt >/dev/null
read -r whole_seconds whole_kb <time.txt
echo "whole run: $whole_seconds s wall, $whole_kb KB peak"

cd "$work/tiled"
"$velmor" -a list.txt --blocks="$blocks" --threads="$threads" --dry-run | sed 's/^/  estimate /'
# Every velmor the workflow starts records its peak memory; the largest is the largest tile's.
mkdir peaks
cat >timed-velmor <<WRAPPER
#!/bin/sh
exec /usr/bin/time -f %M -o "\$(mktemp -p $work/tiled/peaks)" "$velmor" "\$@"
WRAPPER
chmod +x timed-velmor
start=$(date +%s.%N)
snakemake -s "$root/workflow/Snakefile" --cores "$cpus" --quiet \
    --config list=list.txt blocks="$blocks" velmor="$work/tiled/timed-velmor" threads="$threads" \
    >snakemake.log 2>&1 || { cat snakemake.log; exit 1; }
end=$(date +%s.%N)
tiled_seconds=$(echo "$end - $start" | bc)
largest_kb=$(cat peaks/* | sort -n | tail -1)
echo "tiled run: $tiled_seconds s wall through Snakemake on $cpus cores, $threads threads a job;" \
    "largest tile $largest_kb KB peak"
if cmp -s out.dist "$work/whole/out.dist"; then
    echo "merged out.dist: identical to the whole run's"
else
    echo "merged out.dist: DIFFERS from the whole run's"
    exit 1
fi
echo "overhead: $(echo "scale=2; $tiled_seconds / $whole_seconds" | bc) x the whole run's time;" \
    "largest tile's memory: $(echo "scale=2; $largest_kb / $whole_kb" | bc) x the whole run's"
