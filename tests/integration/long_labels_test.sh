#!/usr/bin/env bash
# Downstream check of --long-labels: the relaxed PHYLIP matrix, whose whole labels would clash
# at ten characters, is read by quicktree and by R's phangorn (readDist), and each tree has
# exactly the whole labels as its leaves.
# Usage: long_labels_test.sh VELMOR_BINARY EXAMPLES_DIR
# Exit status: 0 pass, 1 fail, 77 skip (a reader is not installed; the others still ran).
set -u

# shellcheck source=tests/integration/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
velmor_arguments velmor examples -- "$@"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmor-labels.XXXXXX") || fail "cannot make a scratch directory"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || fail "cannot enter $scratch"

# Four names that share their first ten characters.
labels="mitochondrion_human mitochondrion_mouse mitochondrion_chicken mitochondrion_fugu"
for species in human mouse chicken fugu; do
    cp "$examples/${species}Mito.fa" "mitochondrion_$species.fa" || fail "cannot copy the example"
    echo "mitochondrion_$species.fa"
done > list

"$velmor" -a list -L > velmor.log 2> velmor.err || { cat velmor.log velmor.err; fail "velmor -L failed"; }
[ -s velmor.err ] && { cat velmor.err; fail "velmor -L warned although the whole labels differ"; }
echo "out.dist:"
cat out.dist
expected=$(tr ' ' '\n' <<< "$labels" | sort)

missing=()
if command -v quicktree >/dev/null 2>&1; then
    "${limit[@]}" quicktree -in m -out t out.dist > quicktree.tree 2> quicktree.log ||
        { cat quicktree.log; fail "quicktree could not read the matrix"; }
    tree=$(tr -d ' \t\r\n' < quicktree.tree)
    echo "quicktree tree: $tree"
    leaves=$(grep -oE '[(,][^(),:;]+' <<< "$tree" | cut -c2- | sort)
    [ "$leaves" = "$expected" ] || fail "quicktree leaves [$(echo $leaves)] differ from [$(echo $expected)]"
else
    missing+=(quicktree)
fi

if command -v Rscript >/dev/null 2>&1 && Rscript -e 'library(phangorn)' >/dev/null 2>&1; then
    "${limit[@]}" Rscript -e 'suppressMessages(library(phangorn))
        d <- readDist("out.dist")
        cat(sort(labels(d)), sep = "\n")
        stopifnot(length(NJ(d)$tip.label) == 4)' > readdist.out 2> readdist.log ||
        { cat readdist.log; fail "phangorn's readDist could not read the matrix"; }
    got=$(cat readdist.out)
    echo "readDist labels: $(echo $got)"
    [ "$got" = "$expected" ] || fail "readDist labels [$(echo $got)] differ from [$(echo $expected)]"
else
    missing+=("R's phangorn (Rscript)")
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: not installed: ${missing[*]} (scripts/test.sh installs it)"
    exit 77
fi
echo "PASS: quicktree and readDist both read the whole labels"
exit 0
