#!/usr/bin/env bash
# Formats every C++ source of the repository with clang-format and the committed .clang-format,
# or with --check lists the files that differ from that format and fails.
# The style is pinned to one major version of clang-format (others break lines differently):
# with another version, or without clang-format, nothing is done and the reason is printed.
# Usage: scripts/format.sh [--check]      (also: cmake --build BUILD --target format)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
wanted_major=14
tool=${CLANG_FORMAT:-clang-format}

if ! command -v "$tool" >/dev/null 2>&1; then
    echo "format: clang-format is missing (Debian: clang-format): the format is not checked"
    exit 0
fi
major=$("$tool" --version | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p')
if [ "$major" != "$wanted_major" ]; then
    echo "format: clang-format $major is not $wanted_major, whose style the sources keep: the format is not checked"
    exit 0
fi

cd "$root"
mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.h' 2>/dev/null || find src tests bench -name '*.[ch]pp' -o -name '*.h')
if [ "${1:-}" = "--check" ]; then
    unformatted=()
    for file in "${files[@]}"; do
        "$tool" --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
    done
    if [ ${#unformatted[@]} -gt 0 ]; then
        echo "format: these files differ from .clang-format (run scripts/format.sh):"
        printf '  %s\n' "${unformatted[@]}"
        exit 1
    fi
    echo "format: ${#files[@]} files as .clang-format has them"
else
    "$tool" -i "${files[@]}"
fi
