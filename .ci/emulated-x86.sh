#!/usr/bin/env bash
# The native programs and unit tests on an older x86-64 processor, emulated by qemu-user, so that
# an instruction of a newer kind reached outside the run-time choice shows as an illegal
# instruction:
#   .ci/emulated-x86.sh BUILD_DIR MODEL RUNS MISSING
# BUILD_DIR is a native x86-64 build with the unit and whole-program tests; MODEL is qemu's name
# of the processor, with any feature that qemu does not emulate taken off (qemu warns about each
# on the programs' standard error, which the whole-program tests compare). The unit tests' platform facts must say that the bulk stages of kind RUNS run
# there (their tests do not skip) and that those of kind MISSING do not, or the script fails: with
# Nehalem, baseline and avx2 (the baseline stages are the bulk path under test); with Haswell, avx2
# and avx512 (the AVX2 stages are, and no AVX-512 instruction may be reached).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=$(realpath "$1")
cpu=$2 runs=$3 missing=$4
jobs=$(nproc)
emulator="qemu-x86_64 -cpu $cpu"
log=$build/emulated-${cpu%%,*}

if [[ $(uname -m) != x86_64 ]]; then
  echo "not an x86-64 machine: nothing to check"
  exit 0
fi
.ci/install-packages.sh qemu-user

facts=$($emulator "$build/unit_tests" --gtest_filter='PlatformFacts.*' | grep '^bulk stages:')
echo "under qemu-x86_64 -cpu $cpu: $facts"
[[ $facts == *"$runs runs here"* ]] || { echo "the bulk stages $runs do not run on $cpu" >&2; exit 1; }
[[ $facts == *"$missing does not run here"* ]] || { echo "the bulk stages $missing run on $cpu" >&2; exit 1; }

echo "== unit tests under the emulator"
$emulator "$build/unit_tests" --gtest_brief=1

# The whole-program tests start every program through the emulator; one shard per core.
echo "== whole-program tests under the emulator"
pids=() status=0
for ((shard = 0; shard < jobs; shard++)); do
  TESK_PROGRAM=$build/tesk VARU_PROGRAM=$build/varu PROGRAM_EMULATOR=$emulator \
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard \
    "$build/program_tests" --gtest_brief=1 >"$log.$shard.log" 2>&1 &
  pids+=($!)
done
for ((shard = 0; shard < jobs; shard++)); do
  wait "${pids[shard]}" || status=1
done
((status == 0)) || cat "$log".*.log
awk '/^\[  PASSED  \] [0-9]+ test/ { passed += $4 } END { print passed + 0, "whole-program tests passed" }' \
  "$log".*.log
exit "$status"
