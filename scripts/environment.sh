# shellcheck shell=bash
# Sourced by the other scripts: what this machine offers to build and test Velmor (tools, cores),
# and installs the missing tools from Debian's packages when it can (as root, or through sudo
# that asks no password). Installing never stops a script by itself: callers look again
# afterwards and decide whether what is still missing is fatal or only skips something.
# Set VELMOR_NO_INSTALL=1 to install nothing, VELMOR_JOBS to choose the parallel jobs.

# Parallel jobs of builds and test runs unless VELMOR_JOBS says otherwise: every CPU, but one job
# per GiB of available memory at most (a sanitizer compile of the largest file holds 0.55 GB).
velmor_jobs() {
    local cores memory
    cores=$(nproc 2>/dev/null || echo 2)
    memory=$(awk '/^MemAvailable:/ {print int($2 / 1048576)}' /proc/meminfo 2>/dev/null || true)
    if [ -n "$memory" ] && [ "$memory" -lt "$cores" ]; then cores=$memory; fi
    [ "$cores" -ge 1 ] || cores=1
    echo "${VELMOR_JOBS:-$cores}"
}

# Limits, in seconds: another install may hold the package manager's lock for a while, and a
# registry that does not answer must not hold a run for ever.
velmor_lock_wait=600
velmor_update_limit=900
velmor_install_limit=1800

velmor_have_compiler() {
    command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 ||
        command -v clang++ >/dev/null 2>&1
}

velmor_have_cmake() { command -v cmake >/dev/null 2>&1; }

velmor_have_clang() { command -v clang++ >/dev/null 2>&1 && command -v clang >/dev/null 2>&1; }

# A header under the usual include folders (CMake is the final judge of GoogleTest).
velmor_have_header() {
    local folder
    for folder in /usr/include /usr/local/include /usr/include/x86_64-linux-gnu; do
        [ -e "$folder/$1" ] && return 0
    done
    return 1
}

velmor_have_quicktree() { command -v quicktree >/dev/null 2>&1; }

# Debian keeps PHYLIP's programs out of PATH, behind the wrapper "phylip PROGRAM".
velmor_have_neighbor() {
    command -v neighbor >/dev/null 2>&1 || [ -x /usr/lib/phylip/bin/neighbor ] ||
        command -v phylip >/dev/null 2>&1
}

# The Debian packages of the build tools that are missing: a C++ compiler, CMake, xxHash, zlib.
velmor_missing_build_tools() {
    velmor_have_compiler || echo g++
    velmor_have_cmake || echo cmake
    velmor_have_header xxhash.h || echo libxxhash-dev
    velmor_have_header zlib.h || echo zlib1g-dev
}

# R with phangorn, whose readDist reads the matrices with whole labels.
velmor_have_phangorn() { Rscript -e 'library(phangorn)' >/dev/null 2>&1; }

# velmor_require TAG TASK PACKAGE...: ends the script, naming the packages, when any are given.
velmor_require() {
    local tag=$1 task=$2
    shift 2
    [ $# -gt 0 ] || return 0
    echo "$tag: cannot $task without: $* (Debian packages; as root: apt-get install $*)" >&2
    exit 1
}

# velmor_install TAG PACKAGE...: installs the packages with apt-get, reporting under TAG. The
# package lists are updated once per run (the mark is exported to the scripts started later).
velmor_install() {
    local tag=$1
    shift
    [ $# -gt 0 ] || return 0
    if [ -n "${VELMOR_NO_INSTALL:-}" ]; then
        echo "$tag: not installing $* (VELMOR_NO_INSTALL is set)"
        return 0
    fi
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "$tag: no apt-get here to install $*"
        return 0
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            sudo=(sudo -n)
        else
            echo "$tag: not root and no sudo without a password: cannot install $*"
            return 0
        fi
    fi
    local update=() install=()
    if command -v timeout >/dev/null 2>&1; then
        update=(timeout -k 30 "$velmor_update_limit")
        install=(timeout -k 30 "$velmor_install_limit")
    fi
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y
        -o DPkg::Lock::Timeout="$velmor_lock_wait")
    local log
    log=$(mktemp) || return 0

    if [ -z "${VELMOR_APT_UPDATED:-}" ]; then
        echo "$tag: updating the package lists"
        if ! "${update[@]}" "${apt[@]}" update >"$log" 2>&1; then
            echo "$tag: apt-get update failed; trying the lists at hand:"
            tail -n 5 "$log" | sed 's/^/    /'
        fi
        export VELMOR_APT_UPDATED=1
    fi
    # A name the lists do not know would make apt-get refuse the others too.
    local known=() package
    for package in "$@"; do
        if apt-cache show "$package" >/dev/null 2>&1; then
            known+=("$package")
        else
            echo "$tag: no package $package in the package lists"
        fi
    done
    if [ ${#known[@]} -gt 0 ]; then
        echo "$tag: installing ${known[*]}"
        if ! "${install[@]}" "${apt[@]}" install --no-install-recommends "${known[@]}" \
            >"$log" 2>&1; then
            echo "$tag: apt-get install ${known[*]} failed:"
            tail -n 5 "$log" | sed 's/^/    /'
        fi
    fi
    rm -f "$log"
    return 0
}
