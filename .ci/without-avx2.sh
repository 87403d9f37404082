#!/usr/bin/env bash
# The native programs and unit tests on an x86-64 processor without AVX2, emulated by qemu-user,
# so that an AVX2 instruction reached outside the run-time choice shows as an illegal instruction:
#   .ci/without-avx2.sh BUILD_DIR
# BUILD_DIR is a native x86-64 build with the unit and whole-program tests. The emulated model
# must have no AVX2 (the unit tests' platform facts say so, or the script fails); the baseline
# stages are then the bulk path under test.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=$(realpath "$1")
jobs=$(nproc)
cpu=Nehalem
emulator="qemu-x86_64 -cpu $cpu"

if [[ $(uname -m) != x86_64 ]]; then
  echo "not an x86-64 machine: nothing to check"
  exit 0
fi
.ci/install-packages.sh qemu-user

facts=$($emulator "$build/unit_tests" --gtest_filter='PlatformFacts.*' | grep '^bulk stages:')
echo "under qemu-x86_64 -cpu $cpu: $facts"
[[ $facts == *"avx2 does not run here"* ]] || { echo "the emulated processor runs AVX2" >&2; exit 1; }

echo "== unit tests under the emulator"
$emulator "$build/unit_tests" --gtest_brief=1

# The whole-program tests start every program through the emulator; one shard per core.
echo "== whole-program tests under the emulator"
pids=() status=0
for ((shard = 0; shard < jobs; shard++)); do
  TESK_PROGRAM=$build/tesk VARU_PROGRAM=$build/varu PROGRAM_EMULATOR=$emulator \
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard \
    "$build/program_tests" --gtest_brief=1 >"$build/without-avx2.$shard.log" 2>&1 &
  pids+=($!)
done
for ((shard = 0; shard < jobs; shard++)); do
  wait "${pids[shard]}" || status=1
done
((status == 0)) || cat "$build"/without-avx2.*.log
awk '/^\[  PASSED  \] [0-9]+ test/ { passed += $4 } END { print passed + 0, "whole-program tests passed" }' \
  "$build"/without-avx2.*.log
exit "$status"
