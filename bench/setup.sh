#!/bin/sh
# Prepares a machine for the benchmarks: installs Debian's libdivsufsort-dev, the suffix array
# yardstick that sa_bench compares against (nothing of Velmor itself links it), unpacks the
# bacterial genomes of Debian's ragout-examples package into DATA_DIR for make_texts, and writes
# the texts of sa_bench: DATA_DIR/bacteria.txt, the 16 complete reference genomes (48 Mbp, no
# contigs) cleaned as Velmor cleans them, and DATA_DIR/english.txt, the Jargon File and the
# fortune cookies of Debian's jargon-text and fortunes packages (4 MB).
#
# usage: bench/setup.sh [DATA_DIR]        (default DATA_DIR: ./bench-data)
# then:  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_BENCH=ON
#        cmake --build build-bench --target sa_bench make_texts
#        build-bench/bench/make_texts DATA_DIR DATA_DIR/fasta/*.fasta
#        build-bench/bench/sa_bench DATA_DIR/bacteria.txt DATA_DIR/repeat20m.txt DATA_DIR/english.txt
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

# Letters upper-cased, "#" at the start of every file and between records, as the cleaner does.
if [ ! -s "$data_dir/bacteria.txt" ] && ls "$data_dir"/fasta/*.fasta >/dev/null 2>&1; then
    for f in "$data_dir"/fasta/*.fasta; do
        case $f in *contigs*) ;; *) printf '%s\n' "$f" ;; esac
    done | xargs awk 'FNR == 1 { printf "#" }
        /^>/ { if (seen[FILENAME]++) printf "#"; next }
        { gsub(/[^A-Za-z]/, ""); printf "%s", toupper($0) }
        END { printf "#" }' > "$data_dir/bacteria.txt"
fi

if [ ! -s "$data_dir/english.txt" ]; then
    texts=$(mktemp -d)
    trap 'rm -rf "${work:-}" "$texts"' EXIT
    if (cd "$texts" && apt-get download jargon-text fortunes); then
        for deb in "$texts"/*.deb; do dpkg-deb -x "$deb" "$texts/x"; done
        # jargon-text: public domain; fortunes: BSD (see their copyright files inside them).
        {
            gzip -dc "$texts"/x/usr/share/doc/jargon-text/jargon.txt.gz
            for f in "$texts"/x/usr/share/games/fortunes/*; do
                case $f in *.dat | *.u8) ;; *) [ -f "$f" ] && [ ! -L "$f" ] && cat "$f" ;; esac
            done
        } > "$data_dir/english.txt"
    else
        echo "jargon-text or fortunes not available: no English text" >&2
    fi
fi
ls -l "$data_dir"
