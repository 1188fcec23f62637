#!/usr/bin/env bash
# The tiled workflow end to end: Snakemake runs the tiles of the bundled example as separate
# jobs, in two numbers of blocks and in both whole-sequence modes, and the merged out.dist and
# ACS matrix must be the bytes of a single run over the whole list.
# Usage: workflow_test.sh VELMOR_BINARY SNAKEFILE EXAMPLES_DIR
# Exit status: 0 pass, 1 fail, 77 skip (Snakemake is not installed).
set -u

# shellcheck source=tests/integration/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
velmor_arguments velmor snakefile examples -- "$@"

command -v snakemake >/dev/null 2>&1 || skip "snakemake is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-workflow.XXXXXX") || fail "no scratch folder"
trap 'rm -rf "$work"' EXIT
cp "$examples"/*.fa "$examples"/list.txt "$work"/ || fail "cannot copy the example"
cd "$work" || fail "cannot enter $work"
# Snakemake keeps caches under the home folder; this run keeps them to itself.
export XDG_CACHE_HOME=$work/.cache HOME=$work

for options in "" "-n"; do
    "$velmor" -a list.txt $options -o whole.dist -A whole.acs >whole.log 2>&1 ||
        fail "the single run failed: $(cat whole.log)"
    for blocks in 2 4; do
        name="blocks $blocks, options '$options'"
        rm -rf tiles out.dist out.acs
        snakemake -s "$snakefile" --cores 2 --quiet \
            --config list=list.txt blocks=$blocks velmor="$velmor" options="$options" \
            >snakemake.log 2>&1 || fail "$name: the workflow failed: $(cat snakemake.log)"
        [ "$(ls tiles/*.tile | wc -l)" -eq $((blocks * (blocks + 1) / 2)) ] ||
            fail "$name: not every tile was made"
        cmp -s out.dist whole.dist || fail "$name: the merged out.dist differs from the single run's"
        cmp -s out.acs whole.acs || fail "$name: the merged ACS matrix differs from the single run's"
    done
done
echo "PASS: the workflow's merged matrices are the single run's"
