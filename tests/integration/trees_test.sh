#!/usr/bin/env bash
# Downstream check: the distance matrix file that Velmor writes for the bundled example must be
# readable by the tree programs users feed it to, quicktree and PHYLIP's neighbor, and each must
# build a Newick tree whose leaves are exactly the row labels of the matrix and which shows the
# accepted split of the four species.
# Usage: trees_test.sh VELMOR_BINARY EXAMPLES_DIR
# Exit status: 0 pass, 1 fail, 77 skip (a tree program is not installed).
set -u

# shellcheck source=tests/integration/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
velmor_arguments velmor examples -- "$@"

command -v quicktree >/dev/null 2>&1 || skip "quicktree is not installed"
read -r -a neighbor <<<"$(phylip_program neighbor)"
[ ${#neighbor[@]} -gt 0 ] || skip "PHYLIP's neighbor is not installed"

[ -x "$velmor" ] || fail "no velmor binary at $velmor"
[ -f "$examples/list.txt" ] || fail "no argument file at $examples/list.txt"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmor-trees.XXXXXX") || fail "cannot make a scratch directory"
trap 'rm -rf "$scratch"' EXIT

# A fresh copy of the inputs only, so that the run also builds every derived file.
names=()
# Argument-file words that begin with "#" are skipped, as velmor skips them.
for name in $(cat "$examples/list.txt"); do
    case $name in \#*) continue ;; esac
    cp "$examples/$name" "$scratch/" || fail "cannot copy $examples/$name"
    names+=("$name")
done
cp "$examples/list.txt" "$scratch/"
[ ${#names[@]} -ge 3 ] || fail "the example lists fewer than three sequences"

# Expected leaves: each file's base name without its extension, cut to ten characters.
expected=$(for name in "${names[@]}"; do
    base=${name##*/}
    base=${base%.*}
    echo "${base:0:10}"
done | sort)

cd "$scratch" || fail "cannot enter $scratch"
"$velmor" -a list.txt > velmor.log 2>&1
status=$?
[ $status -eq 0 ] || { cat velmor.log; fail "velmor ended with status $status"; }
[ -s out.dist ] || fail "velmor wrote no out.dist"
first=$(head -n 1 out.dist)
[ "$first" = "$(printf '\t%d' ${#names[@]})" ] || fail "out.dist does not start with a tab and ${#names[@]}"
echo "out.dist:"
cat out.dist

# Leaves of a Newick tree: the names that follow "(" or ","; internal labels follow ")".
check_tree() {
    local program=$1 file=$2 tree leaves
    [ -s "$file" ] || fail "$program wrote no tree"
    tree=$(tr -d ' \t\r\n' < "$file")
    echo "$program tree: $tree"
    case $tree in
        \(*\)\;) ;;
        *) fail "$program output is not a Newick tree: $tree" ;;
    esac
    [ "$(tr -cd '(' <<< "$tree" | wc -c)" -eq "$(tr -cd ')' <<< "$tree" | wc -c)" ] ||
        fail "$program tree has unbalanced parentheses"
    leaves=$(grep -oE '[(,][^(),:;]+' <<< "$tree" | cut -c2- | sort)
    [ "$leaves" = "$expected" ] ||
        fail "$program tree leaves [$(echo $leaves)] differ from [$(echo $expected)]"
    has_split "$tree" || fail "$program tree does not separate $split_a from $split_b"
}

# The accepted tree of the example, ((human, mouse), chicken, fugu), unrooted: the two mammals
# stand apart from the bird and the fish. A tree without branch lengths shows that split as a
# clade of one of the two pairs, in either order.
split_a="humanMito mouseMito"
split_b="chickenMit fuguMito"
has_split() {
    local bare pair x y
    bare=$(sed -E 's/:[-+0-9.eE]+//g' <<< "$1")
    for pair in "$split_a" "$split_b"; do
        read -r x y <<< "$pair"
        case $bare in *"($x,$y)"* | *"($y,$x)"*) return 0 ;; esac
    done
    return 1
}

"${limit[@]}" quicktree -in m -out t out.dist > quicktree.tree 2> quicktree.log
status=$?
[ $status -eq 0 ] || { cat quicktree.log; fail "quicktree ended with status $status"; }
check_tree quicktree quicktree.tree

mkdir phylip && cp out.dist phylip/infile && cd phylip || fail "cannot prepare PHYLIP's infile"
printf 'Y\n' | "${limit[@]}" "${neighbor[@]}" > neighbor.log 2>&1
status=$?
[ $status -eq 0 ] || { tail -n 20 neighbor.log; fail "neighbor ended with status $status"; }
[ -s outfile ] || fail "neighbor wrote no outfile"
check_tree neighbor outtree

echo "PASS: quicktree and neighbor both built a tree of the ${#names[@]} sequences"
exit 0
