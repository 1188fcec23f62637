# Shared by the integration scripts (sourced): their arguments made absolute, since each script
# changes into a scratch folder, and the ways they end.
# Usage: source common.sh "$@" NAME...   where NAME... names the arguments the script takes.

# velmor_arguments NAME... -- ARG...: sets each NAME to its argument, made absolute.
velmor_arguments() {
    local names=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        names+=("$1")
        shift
    done
    shift
    if [ $# -ne ${#names[@]} ]; then
        echo "usage: $0 ${names[*]}" >&2
        exit 1
    fi
    local name
    for name in "${names[@]}"; do
        case $1 in /*) printf -v "$name" '%s' "$1" ;; *) printf -v "$name" '%s' "$PWD/$1" ;; esac
        shift
    done
}

fail() {
    echo "FAIL: $*"
    exit 1
}

# skip WHAT: the test cannot run here; scripts/test.sh installs what it needs.
skip() {
    echo "SKIP: $* (scripts/test.sh installs it)"
    exit 77
}

# Debian keeps PHYLIP's programs out of PATH, behind the wrapper "phylip PROGRAM": prints how to
# call PROGRAM, or nothing when PHYLIP is not installed.
phylip_program() {
    if command -v "$1" >/dev/null 2>&1; then
        echo "$1"
    elif [ -x "/usr/lib/phylip/bin/$1" ]; then
        echo "/usr/lib/phylip/bin/$1"
    elif command -v phylip >/dev/null 2>&1; then
        echo "phylip $1"
    fi
}

# Prefix for a program that prompts again and again when its answers do not fit: never let it
# hang the suite.
limit=()
if command -v timeout >/dev/null 2>&1; then
    limit=(timeout 120)
fi
