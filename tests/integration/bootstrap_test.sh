#!/usr/bin/env bash
# Downstream check of the bootstrap workflow: the replicate matrices that Velmor writes in
# sampling mode for the bundled example must be what PHYLIP's neighbor reads with its
# multiple-data-sets option (M), one tree per sample, and consense must turn those trees into a
# consensus of the four species that puts the two mammals together. The replicates must differ
# from one another, or the support values would mean nothing.
# Usage: bootstrap_test.sh VELMOR_BINARY EXAMPLES_DIR
# Exit status: 0 pass, 1 fail, 77 skip (PHYLIP is not installed).
set -u

# shellcheck source=tests/integration/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
velmor_arguments velmor examples -- "$@"
neighbor=$(phylip_program neighbor)
consense=$(phylip_program consense)
if [ -z "$neighbor" ] || [ -z "$consense" ]; then
    skip "PHYLIP's neighbor and consense are not installed"
fi


samples=20
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmor-bootstrap.XXXXXX") || fail "cannot make a scratch directory"
trap 'rm -rf "$scratch"' EXIT
for name in humanMito.fa mouseMito.fa chickenMito.fa fuguMito.fa; do
    cp "$examples/$name" "$scratch/" || fail "cannot copy $examples/$name"
done
cd "$scratch" || fail "cannot enter $scratch"

# Windows of 0.8 of each genome: much shorter ones are mostly noise on genomes this distant.
"$velmor" -q -s $samples -P 0.8 --seed=2024 --replicates=replicates.dist \
    humanMito.fa mouseMito.fa chickenMito.fa fuguMito.fa > velmor.log 2>&1
status=$?
[ $status -eq 0 ] || { cat velmor.log; fail "velmor ended with status $status"; }
[ "$(grep -c "$(printf '^\t4$')" replicates.dist)" -eq $samples ] ||
    fail "replicates.dist does not hold $samples matrices of four rows"
[ "$(grep -v "$(printf '^\t')" replicates.dist | sort -u | wc -l)" -gt 4 ] ||
    fail "all $samples replicates are equal"

mkdir neighbor && cp replicates.dist neighbor/infile && cd neighbor || fail "cannot prepare neighbor's infile"
# M: several data sets, how many, then the seed of the order in which species are added.
printf 'M\n%d\n5\nY\n' $samples | "${limit[@]}" $neighbor > neighbor.log 2>&1
status=$?
[ $status -eq 0 ] || { tail -n 20 neighbor.log; fail "neighbor ended with status $status"; }
[ "$(tr -cd ';' < outtree | wc -c)" -eq $samples ] || fail "neighbor did not write $samples trees"

mkdir ../consense && cp outtree ../consense/intree && cd ../consense || fail "cannot prepare consense's intree"
printf 'Y\n' | "${limit[@]}" $consense > consense.log 2>&1
status=$?
[ $status -eq 0 ] || { tail -n 20 consense.log; fail "consense ended with status $status"; }
tree=$(tr -d ' \t\r\n' < outtree)
echo "consensus tree: $tree"
leaves=$(grep -oE '[(,][^(),:;]+' <<< "$tree" | cut -c2- | sort | tr '\n' ' ')
[ "$leaves" = "chickenMit fuguMito humanMito mouseMito " ] || fail "consensus leaves are [$leaves]"
# Unrooted, the mammals stand apart from the bird and the fish: one of the two pairs is a clade.
bare=$(sed -E 's/:[-+0-9.eE]+//g' <<< "$tree")
case $bare in
    *"(humanMito,mouseMito)"* | *"(mouseMito,humanMito)"* | *"(chickenMit,fuguMito)"* | *"(fuguMito,chickenMit)"*) ;;
    *) fail "the consensus tree does not put human with mouse" ;;
esac
echo "PASS: neighbor read $samples replicates and consense put human with mouse"
exit 0
