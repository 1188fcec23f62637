#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz and runs each one briefly, as a smoke test that the
# code under them still survives arbitrary input. Each target starts from a scratch copy of its
# seed corpus, so a run never adds files to the repository; crash inputs are kept under
# build-fuzz/artifacts/<target>/.
# Usage: scripts/fuzz.sh [SECONDS]   (seconds per target, default 5; build tree: build-fuzz/;
# VELMOR_JOBS sets the parallel build jobs, by default one per CPU within the memory)
# Exits non-zero when any target reports a finding; skips (status 0) when clang cannot be had.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/environment.sh
source "$root/scripts/environment.sh"
seconds=${1:-5}
build="$root/build-fuzz"
jobs=$(velmor_jobs)

velmor_have_clang || velmor_install fuzz clang
if ! velmor_have_clang; then
    echo "fuzz: skipped, clang (clang and clang++) is not available; Debian package: clang"
    exit 0
fi

targets=()
for source in "$root"/tests/fuzz/fuzz_*.cpp; do
    [ -e "$source" ] && targets+=("$(basename "$source" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no targets in tests/fuzz"
    exit 0
fi

echo "=== fuzz build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_FUZZ=ON \
    -DVELMOR_BUILD_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for target in "${targets[@]}"; do
    corpus="$scratch/corpus/$target"
    artifacts="$build/artifacts/$target"
    log="$scratch/$target.log"
    mkdir -p "$corpus" "$artifacts"
    if [ -d "$root/tests/fuzz/corpus/$target" ]; then
        cp -R "$root/tests/fuzz/corpus/$target/." "$corpus/"
    fi
    # TMPDIR: scratch files of the targets stay inside $scratch even after a crash.
    if TMPDIR="$scratch" "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
        echo "fuzz $target: ok, ${runs:-?} runs in ${seconds}s, ${coverage:-cov: ?}"
    else
        status=1
        finding=$(grep -m 1 -E '^==[0-9]+==ERROR|runtime error|^fuzz_|deadly signal|timeout' "$log" || true)
        echo "fuzz $target: FINDING ${finding:-see log}; inputs in $artifacts/"
        sed 's/^/    /' "$log" | tail -n 40
    fi
done
exit "$status"
