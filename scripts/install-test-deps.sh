#!/usr/bin/env bash
# Installs zlib's headers, which gzip input needs to build, and the tree programs that only the
# downstream integration tests use (quicktree, PHYLIP's neighbor and R's phangorn). Velmor itself needs none of them, so nothing here may stop a test run:
# without root, apt-get or a reachable registry it says so and ends successfully, and the
# test that needs the tools skips itself.
set -u

packages=(zlib1g-dev quicktree phylip r-cran-phangorn)

have_all() {
    command -v quicktree >/dev/null 2>&1 || return 1
    command -v neighbor >/dev/null 2>&1 || [ -x /usr/lib/phylip/bin/neighbor ] || command -v phylip >/dev/null 2>&1 || return 1
    [ -f /usr/include/zlib.h ] || return 1
    Rscript -e 'library(phangorn)' >/dev/null 2>&1 || return 1
}

if have_all; then
    echo "install-test-deps: zlib's headers, quicktree, neighbor and phangorn are already installed"
    exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
    echo "install-test-deps: apt-get not found; install ${packages[*]} by hand to run the tree test"
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo=(sudo -n)
    else
        echo "install-test-deps: not root and no password-less sudo; skipping ${packages[*]}"
        exit 0
    fi
fi

export DEBIAN_FRONTEND=noninteractive
# A registry that does not answer must not hold the test run for long.
limit=()
if command -v timeout >/dev/null 2>&1; then
    limit=(timeout 600)
fi
if ! "${limit[@]}" "${sudo[@]}" apt-get update -qq >/dev/null 2>&1; then
    echo "install-test-deps: apt-get update failed (registry unreachable?); trying the cached lists"
fi
if "${limit[@]}" "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null 2>&1; then
    echo "install-test-deps: installed ${packages[*]}"
else
    echo "install-test-deps: could not install ${packages[*]}; the tree test will be skipped"
fi
exit 0
