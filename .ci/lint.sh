#!/usr/bin/env bash
# clang-tidy (Debian's, 14) over every translation unit of the library and the programs, with the
# checks of .clang-tidy, every warning an error, one run a processor:
#
#   .ci/lint.sh [BUILD_DIR]
#
# BUILD_DIR (build-lint unless given) is configured here for its compile_commands.json, which
# names each unit with the flags the build gives it (the vector units' target attributes and
# intrinsics are parsed as compiled). Nothing is built.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=$(realpath -m "${1:-build-lint}")
.ci/install-packages.sh cmake g++ clang-tidy

cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF -DTESK_VARU_BENCHMARKS=OFF >/dev/null
units=$(sed -n 's/^  "file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep -E "^$root/(conversion|tesk|varu)/")
[[ -n $units ]] || { echo "lint: no translation unit found in $build/compile_commands.json" >&2 && exit 1; }
echo "clang-tidy: $(wc -l <<<"$units") translation units, $(nproc) at once"
# (clang's count of the warnings it left out, one line a unit, is not shown.)
xargs -P "$(nproc)" -n 1 clang-tidy-14 -p "$build" --quiet <<<"$units" 2>&1 |
  { grep -v '^[0-9]* warnings\{0,1\} generated\.$' || true; }
echo "clang-tidy: no warnings"
