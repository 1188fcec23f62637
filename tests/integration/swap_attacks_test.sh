#!/usr/bin/env bash
# Runs of the bundled example by root while another user (nobody) attacks the run's outputs in a
# folder that user may write: each attack is one function, run for N runs of the example, and
# after it nothing outside the run's own files may have changed.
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

# Derived files are made once, before any snapshot.
(cd "$private" && "$velmor" -q -a list.txt -o "$work/first.dist") >/dev/null 2>&1 ||
    fail "the example does not run"
rm -f "$work/first.dist"

attack_matrix_swapped_with_link
echo "PASS: every attack left everything outside the run's own files as it was"
