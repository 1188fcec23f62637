#!/bin/sh
# Prepares a machine for the benchmarks: installs Debian's libdivsufsort-dev, the suffix array
# yardstick that sa_bench compares against (nothing of Velmor itself links it), and unpacks the
# bacterial genomes of Debian's ragout-examples package into DATA_DIR for make_texts.
#
# usage: bench/setup.sh [DATA_DIR]        (default DATA_DIR: ./bench-data)
# then:  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON
#        cmake --build build-bench --target sa_bench make_texts
#        build-bench/bench/make_texts DATA_DIR DATA_DIR/fasta/*.fasta
#        build-bench/bench/sa_bench DATA_DIR/dna50m.txt DATA_DIR/repeat20m.txt
# Needs root for apt-get install; the genomes are optional (make_texts falls back to random DNA).
set -eu

data_dir=${1:-bench-data}

if ! dpkg -s libdivsufsort-dev >/dev/null 2>&1; then
    if ! apt-cache show libdivsufsort-dev >/dev/null 2>&1; then
        apt-get update
    fi
    apt-get install -y -o DPkg::Lock::Timeout=600 libdivsufsort-dev
fi

mkdir -p "$data_dir/fasta"
if [ -z "$(ls "$data_dir/fasta")" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    if (cd "$work" && apt-get download ragout-examples) && dpkg-deb -x "$work"/ragout-examples_*.deb "$work/x"; then
        # ragout-examples: BSD-3-clause, see /usr/share/doc/ragout-examples/copyright inside it.
        for f in "$work"/x/usr/share/doc/ragout/examples/*/references/*.fasta.gz \
                 "$work"/x/usr/share/doc/ragout/examples/*/*_contigs.fasta.gz; do
            species=$(basename "$(dirname "$f")")
            [ "$species" = references ] && species=$(basename "$(dirname "$(dirname "$f")")")
            gzip -dc "$f" > "$data_dir/fasta/$species-$(basename "$f" .gz)"
        done
        dpkg-deb -f "$work"/ragout-examples_*.deb Package Version > "$data_dir/fasta/SOURCE"
    else
        echo "ragout-examples not available; make_texts will use random DNA" >&2
    fi
fi
ls -l "$data_dir/fasta"
