#!/usr/bin/env bash
# Downstream check of velmor dist's formats on the bundled example: quicktree reads the PHYLIP
# matrix from a pipe, R's phangorn reads it from a file (readDist), Biopython builds its NJ tree
# from the lower triangle, and the tab-separated table read by R (read.delim) and by Python's
# csv module holds the matrix's cells. Each reader must see the four whole labels.
# Usage: dist_readers_test.sh VELMOR_BINARY EXAMPLES_DIR
# Exit status: 0 pass, 1 fail, 77 skip (no reader installed at all).
set -u

# shellcheck source=tests/integration/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
velmor_arguments velmor examples -- "$@"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmor-dist-readers.XXXXXX") || fail "cannot make a scratch directory"
trap 'rm -rf "$scratch"' EXIT
cp "$examples"/*.fa "$scratch/" || fail "cannot copy the example"
cd "$scratch" || fail "cannot enter $scratch"
expected="chickenMito fuguMito humanMito mouseMito"

"$velmor" dist ./*.fa > matrix.phy || fail "velmor dist ended with status $?"
"$velmor" dist --format=lower ./*.fa > lower.phy || fail "velmor dist --format=lower failed"
"$velmor" dist --format=tsv ./*.fa > pairs.tsv || fail "velmor dist --format=tsv failed"
[ -z "$(ls | grep -v -e '\.fa$' -e '\.phy$' -e '\.tsv$')" ] || fail "files beside the inputs: $(ls)"

readers=0
if command -v quicktree >/dev/null 2>&1; then
    readers=$((readers + 1))
    tree=$("$velmor" dist ./*.fa | quicktree -in m /dev/stdin | tr -d ' \t\r\n') ||
        fail "the pipe into quicktree failed"
    echo "quicktree: $tree"
    leaves=$(echo "$tree" | grep -o '[(,][A-Za-z_][A-Za-z_]*' | tr -d '(,' | sort | tr '\n' ' ')
    [ "$leaves" = "$expected " ] || fail "quicktree's leaves [$leaves] are not [$expected]"
fi

if command -v Rscript >/dev/null 2>&1 && Rscript -e 'library(phangorn)' >/dev/null 2>&1; then
    readers=$((readers + 1))
    Rscript -e 'suppressMessages(library(phangorn))
        d <- as.matrix(readDist("matrix.phy"))
        t <- read.delim("pairs.tsv")
        stopifnot(identical(colnames(t), c("genome_a", "genome_b", "distance", "acs_length",
                                          "aligned_fraction")))
        stopifnot(nrow(t) == 12)
        for (k in seq_len(nrow(t)))
            stopifnot(abs(d[t$genome_a[k], t$genome_b[k]] - t$distance[k]) < 1e-9)
        cat(sort(rownames(d)), "\n")' > r.log 2>&1 || { cat r.log; fail "R could not read the matrix or the table"; }
    echo "phangorn and read.delim: $(cat r.log)"
    [ "$(tr -s ' \n' ' ' < r.log)" = "$expected " ] || fail "R's labels differ: $(cat r.log)"
fi

if /usr/bin/python3 -c 'import Bio.Phylo.TreeConstruction' >/dev/null 2>&1; then
    readers=$((readers + 1))
    /usr/bin/python3 - > python.log 2>&1 <<'PYTHON' || { cat python.log; fail "Biopython or csv could not read the output"; }
import csv
from Bio.Phylo.TreeConstruction import DistanceMatrix, DistanceTreeConstructor

with open("lower.phy") as lower:
    count = int(lower.readline())
    names, rows = [], []
    for _ in range(count):
        words = lower.readline().split()
        names.append(words[0])
        rows.append([float(w) for w in words[1:]] + [0.0])
matrix = DistanceMatrix(names, rows)
tree = DistanceTreeConstructor().nj(matrix)
with open("pairs.tsv", newline="") as table:
    for row in csv.DictReader(table, delimiter="\t"):
        assert abs(matrix[row["genome_a"], row["genome_b"]] - float(row["distance"])) < 1e-9, row
print(" ".join(sorted(leaf.name for leaf in tree.get_terminals())))
PYTHON
    echo "Biopython and csv: $(cat python.log)"
    [ "$(cat python.log)" = "$expected" ] || fail "Biopython's leaves differ: $(cat python.log)"
fi

[ $readers -gt 0 ] || skip "none of quicktree, R's phangorn and Biopython is installed"
echo "PASS: $readers readers took velmor dist's formats"
