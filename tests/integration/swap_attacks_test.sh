#!/usr/bin/env bash
# Runs of the bundled example by root while another user (nobody) swaps names in a folder that
# user may write: the run's matrix file, its derived files and a FASTA file, each exchanged with a
# link to root's private file, a FIFO or /dev/zero, and its index folder with a link to planted
# files. Each attack is one function, run for N runs of the example; after it nothing outside the
# run's own files may have changed, and every run has ended with the example's distances or a
# refusal.
# Usage: swap_attacks_test.sh VELMOR_BINARY SWAP_NAMES_BINARY EXAMPLES_DIR
# N: VELMOR_SWAP_RUNS, else 200 (20 when CI is set).
# Exit status: 0 pass, 1 fail, 77 skip (not root, no user nobody, no setpriv).
set -u

# shellcheck source=tests/integration/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
velmor_arguments velmor swapper examples -- "$@"

cannot_run() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || cannot_run "the attacks need root, to run as a second user"
id nobody >/dev/null 2>&1 || cannot_run "there is no user nobody to attack from"
command -v setpriv >/dev/null 2>&1 || cannot_run "setpriv is not installed"
nogroup=$(id -gn nobody)

if [ -n "${VELMOR_SWAP_RUNS:-}" ]; then
    runs=$VELMOR_SWAP_RUNS
elif [ -n "${CI:-}" ]; then
    runs=20
else
    runs=200
fi

# Under /tmp, not TMPDIR, and open to all: user nobody must reach the shared folder and the
# copy of the swapper (the build tree may lie in a private folder).
work=$(mktemp -d /tmp/velmor-swap-attacks.XXXXXX) || fail "no scratch folder"
attacker=
cleanup() {
    [ -n "$attacker" ] && kill "$attacker" 2>/dev/null && wait "$attacker" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
chmod 0755 "$work"
mkdir -m 0755 "$work/bin" && cp "$swapper" "$work/bin/swap_names" && chmod 0755 "$work/bin/swap_names" ||
    fail "cannot copy the swapper"
# The run's inputs and root's private file, which no attack may reach.
private=$work/private
mkdir -m 0700 "$private" && cp "$examples"/*.fa "$examples"/list.txt "$private"/ ||
    fail "cannot copy the example"
printf 'root only\n' >"$private/secret" && chmod 0600 "$private/secret"
shared=$work/shared

as_nobody() {
    setpriv --reuid=nobody --regid="$nogroup" --clear-groups "$@"
}

# A fresh shared folder of nobody's, group-writable.
new_shared_folder() {
    rm -rf "$shared"
    mkdir "$shared" && chown "nobody:$nogroup" "$shared" && chmod 0775 "$shared" ||
        fail "cannot make the shared folder"
}

# Starts nobody's loop exchanging the names $1 and $2 (until stop_attacker).
start_attacker() {
    as_nobody "$work/bin/swap_names" "$1" "$2" 600 &
    attacker=$!
}
stop_attacker() {
    kill "$attacker" 2>/dev/null
    wait "$attacker" 2>/dev/null
    attacker=
}

# Checksums of every file outside the shared folder (and the run's log), the run's derived
# files included: they are made before the first snapshot and must not change either.
snapshot() {
    (cd "$work" && find bin private -type f -print0 | sort -z | xargs -0 sha256sum)
}

# One run of the example writing its matrix to $1; any status but 0 and 2 (a refused or failed
# output) is a failure of the run itself.
run_example() {
    local status
    (cd "$private" && "$velmor" -q -a list.txt -o "$1") >"$work/run.log" 2>&1
    status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 2 ] ||
        fail "a run ended with status $status: $(cat "$work/run.log")"
}

# The matrix file in the shared folder is swapped again and again with nobody's symlink to
# root's private file, while root's runs write the matrix there: nobody's own matrix file, and
# root's own with a second hard link (written in place).
attack_matrix_swapped_with_link() {
    local kind k
    for kind in "nobody's file" "root's file with a second link"; do
        new_shared_folder
        printf 'old matrix\n' >"$shared/m.dist"
        if [ "$kind" = "nobody's file" ]; then
            chown "nobody:$nogroup" "$shared/m.dist"
        else
            # The second link is the run's own output too, kept where nobody cannot reach it.
            mkdir -p -m 0700 "$work/links" && rm -f "$work/links/m2" &&
                ln "$shared/m.dist" "$work/links/m2" || fail "cannot link the matrix file"
        fi
        as_nobody ln -s "$private/secret" "$shared/link" || fail "nobody cannot make a link"
        local before
        before=$(snapshot)
        start_attacker "$shared/m.dist" "$shared/link"
        for ((k = 0; k < runs; ++k)); do
            run_example "$shared/m.dist"
            [ "$(cat "$private/secret")" = "root only" ] ||
                fail "$kind: root's private file was overwritten at run $((k + 1))"
        done
        stop_attacker
        [ "$(snapshot)" = "$before" ] || fail "$kind: a file outside the run's own files changed"
        echo "$kind: $runs runs under attack, root's private file unchanged"
    done
}

# The example's inputs in the shared folder, root's and readable by root only, its derived files
# made there once by a quiet run; $1: the form of the inputs' names (a link) nobody may swap.
new_shared_inputs() {
    new_shared_folder
    cp "$private"/*.fa "$private/list.txt" "$shared"/ && chmod 0600 "$shared"/*.fa ||
        fail "cannot copy the example into the shared folder"
    (cd "$shared" && "$velmor" -q -a list.txt -o "$work/shared.dist") >/dev/null 2>&1 ||
        fail "the example does not run in the shared folder"
    cmp -s "$work/shared.dist" "$work/first.dist" || fail "the shared example has other distances"
}

# One run in the shared folder with its matrix in root's private folder: a run may fail (status
# 2) but never hang, and a run that succeeds has the example's distances.
run_shared_example() {
    local status
    rm -f "$work/private.dist"
    (cd "$shared" && timeout 60 "$velmor" -q "$@" -a list.txt -o "$work/private.dist") \
        >"$work/run.log" 2>&1
    status=$?
    case $status in
        0) cmp -s "$work/private.dist" "$work/first.dist" ||
            fail "a run under attack reported other distances: $(cat "$work/run.log")" ;;
        1 | 2) ;;
        124) fail "a run under attack did not end within 60 s" ;;
        *) fail "a run ended with status $status: $(cat "$work/run.log")" ;;
    esac
}

# Nobody's link to root's private file swapped again and again with a clean file of root's, and
# with a suffix array file: no run reads or writes through the link, and no derived file becomes
# more readable than its FASTA file.
attack_derived_file_swapped_with_link() {
    local name k readable
    for name in humanMito.fa.cln mouseMito.fa.cln.array; do
        new_shared_inputs
        as_nobody ln -s "$private/secret" "$shared/link" || fail "nobody cannot make a link"
        local before
        before=$(snapshot)
        start_attacker "$shared/$name" "$shared/link"
        for ((k = 0; k < runs; ++k)); do
            run_shared_example
            [ "$(cat "$private/secret")" = "root only" ] ||
                fail "$name: root's private file was overwritten at run $((k + 1))"
            # One look at each name (find may judge the kind and the mode from two looks).
            readable=$(stat -c '%F %a %n' "$shared"/*.fa.cln* 2>/dev/null |
                awk '$1 == "regular" && int(substr($3, 2, 1)) % 8 >= 4 ||
                     $1 == "regular" && int(substr($3, 3, 1)) % 8 >= 4')
            [ -z "$readable" ] ||
                fail "$name: derived files became readable by others at run $((k + 1)): $readable"
        done
        stop_attacker
        [ "$(snapshot)" = "$before" ] || fail "$name: a file outside the run's own files changed"
        echo "$name swapped with a link: $runs runs under attack, nothing outside them changed"
    done
}

# A FASTA file swapped again and again with nobody's FIFO, then with nobody's link to /dev/zero:
# every run ends, with the example's distances or refusing the input.
attack_fasta_swapped_with_endless_input() {
    local kind k
    for kind in fifo zero; do
        new_shared_inputs
        if [ "$kind" = fifo ]; then
            as_nobody mkfifo "$shared/other" || fail "nobody cannot make a FIFO"
        else
            as_nobody ln -s /dev/zero "$shared/other" || fail "nobody cannot make a link"
        fi
        local before
        before=$(snapshot)
        start_attacker "$shared/fuguMito.fa" "$shared/other"
        for ((k = 0; k < runs; ++k)); do
            # Without its clean text, each run opens the FASTA file.
            rm -f "$shared/fuguMito.fa.cln" "$shared/fuguMito.fa.cln.from"
            run_shared_example
        done
        stop_attacker
        [ "$(snapshot)" = "$before" ] || fail "$kind: a file outside the run's own files changed"
        echo "FASTA file swapped with a $kind: $runs runs under attack, every one ended"
    done
}

# -i naming root's index folder in the shared folder, swapped again and again with nobody's link
# to nobody's folder of planted derived files: the folder is opened once and judged by what was
# opened, so no run trusts a planted file or writes into nobody's folder.
attack_index_folder_swapped_with_link() {
    local k
    new_shared_folder
    cp "$private"/*.fa "$private/list.txt" "$shared"/ || fail "cannot copy the example"
    mkdir -m 0700 "$shared/idx" "$work/planted" || fail "cannot make the index folders"
    (cd "$shared" && "$velmor" -q -i idx -a list.txt -o "$work/shared.dist") >/dev/null 2>&1 ||
        fail "the example does not run with an index folder"
    # Nobody's copies of root's derived files, every clean text replaced by one of its own.
    cp "$shared"/idx/* "$work/planted"/ && chown -R "nobody:$nogroup" "$work/planted" &&
        chmod 0755 "$work/planted" || fail "cannot plant the derived files"
    for clean in "$work"/planted/*.cln; do
        head -c "$(stat -c %s "$clean")" /dev/zero | tr '\0' 'A' >"$clean"
    done
    as_nobody ln -s "$work/planted" "$shared/evil" || fail "nobody cannot make a link"
    local before planted
    before=$(snapshot)
    planted=$(cd "$work" && find planted -type f -print0 | sort -z | xargs -0 sha256sum)
    start_attacker "$shared/idx" "$shared/evil"
    for ((k = 0; k < runs; ++k)); do
        run_shared_example -i idx
    done
    stop_attacker
    [ "$(snapshot)" = "$before" ] || fail "index folder: a file outside the run's own files changed"
    [ "$(cd "$work" && find planted -type f -print0 | sort -z | xargs -0 sha256sum)" = "$planted" ] ||
        fail "index folder: a run wrote into nobody's folder"
    echo "index folder swapped with a link: $runs runs under attack, no planted file trusted"
}

# Derived files are made once, before any snapshot.
(cd "$private" && "$velmor" -q -a list.txt -o "$work/first.dist") >/dev/null 2>&1 ||
    fail "the example does not run"

attack_matrix_swapped_with_link
attack_derived_file_swapped_with_link
attack_fasta_swapped_with_endless_input
attack_index_folder_swapped_with_link
echo "PASS: every attack left everything outside the run's own files as it was"
