#!/bin/bash
# Builds the programs and their unit tests for the other targets the answers must agree on, and
# tests them there (the tested ones of .ci/targets.sh):
#   aarch64-linux-gnu, s390x-linux-gnu,    Debian's cross compilers, run under qemu-user
#   arm-linux-gnueabihf, riscv64-linux-gnu,
#   powerpc64le-linux-gnu
#   i686-linux-gnu                         32-bit x86 (x87 excess precision), static, run natively
#   x86_64-w64-mingw32                     Windows, static, run under wine; the vector code
#                                          checked for aligned 32- and 64-byte stack moves
#
#   .ci/cross.sh [NATIVE_BUILD_DIR]
#
# For each target, in build-cross-<target>: GoogleTest built from Debian's source with the cross
# compiler, the unit tests through CTest (which runs them under the emulator), the whole-program
# tests of the native build pointed at the cross-built programs, and the cross-target check: the
# same large file of numbers given to every target's programs, whose output must be the native
# output byte for byte. NATIVE_BUILD_DIR is a configured native build tree to take program_tests
# and the native programs from (built here if needed); without it, build-cross-native is used.
# CROSS_TARGETS (blank-separated toolchains of cmake/toolchains/) limits the run to some of the
# targets, or names others.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)
native=$(realpath -m "${1:-build-cross-native}")
source .ci/targets.sh
mapfile -t all_targets < <(target_column toolchain tested=yes)
targets=("${all_targets[@]}")
if [[ -n ${CROSS_TARGETS:-} ]]; then read -r -a targets <<<"$CROSS_TARGETS"; fi
check_dir=$root/build-cross-check

# --- Packages -------------------------------------------------------------------------------
# Not g++-multilib: it conflicts with the cross compilers and would remove them.
packages=(cmake g++ googletest libgtest-dev qemu-user wine wine64)
# Every tested target's compilers, and those of a target named in CROSS_TARGETS besides.
for target in "${all_targets[@]}" "${targets[@]}"; do
  read -r -a compilers < <(compiler_packages "$target")
  packages+=("${compilers[@]}")
done
.ci/install-packages.sh "${packages[@]}"

# --- Results --------------------------------------------------------------------------------
summary=()
failures=0
# Runs one step of a target, timed; a failed step is counted and reported, and the run goes on.
step() {
  local target=$1 what=$2
  shift 2
  local start=$SECONDS status=0
  echo "== $target: $what"
  "$@" || status=$?
  local result=passed
  if ((status != 0)); then
    result="FAILED ($status)"
    failures=$((failures + 1))
  fi
  summary+=("$(printf '%-20s %-16s %-12s %4ds' "$target" "$what" "$result" $((SECONDS - start)))")
  return "$status"
}

# --- Host side: the whole-program test harness, native programs, check input ----------------
# (The steps run inside `step ... ||`, where `set -e` does not hold: each command's failure is
# passed on by hand.)
build_native() {
  if [[ ! -f $native/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$native" -DTESK_VARU_BENCHMARKS=OFF \
      -DTESK_VARU_WARNINGS_AS_ERRORS=ON || return
  fi
  cmake --build "$native" -j"$jobs" --target program_tests tesk varu
}

step native "harness build" build_native || exit 1
step native "check input" "$root/tests/cross/make-check-input.sh" "$check_dir" || exit 1

# --- One target -----------------------------------------------------------------------------
build_gtest() {
  local toolchain=$1 build=$2
  [[ -f $build/gtest-prefix/lib/cmake/GTest/GTestConfig.cmake ]] && return 0
  cmake -S /usr/src/googletest -B "$build/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_INSTALL_PREFIX="$build/gtest-prefix" >/dev/null &&
    cmake --build "$build/gtest-build" -j"$jobs" &&
    cmake --install "$build/gtest-build" >/dev/null
}

build_target() {
  local toolchain=$1 build=$2
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTESK_VARU_BENCHMARKS=OFF \
    -DGTest_DIR="$build/gtest-prefix/lib/cmake/GTest" -DTESK_VARU_WARNINGS_AS_ERRORS=ON \
    -DTESK_VARU_PROGRAM_TESTS=OFF >/dev/null || return
  cmake --build "$build" -j"$jobs"
}

# The toolchain file keeps wine's prefix in the build tree. Creating it takes a while and must
# not happen in several tests at once; its server is kept running while the tests start one
# process after another, and stopped at the end.
start_wine() {
  local build=$1
  shift
  # -p fails when a server for the prefix is still there from an earlier run; that one serves.
  WINEPREFIX=$build/wine-prefix wineserver -p || true
  "$@" wineboot --init
}
stop_wine() {
  local build=$1
  WINEPREFIX=$build/wine-prefix wineserver -k || true
}

# Under wine, and with an emulator started many times at once on a loaded machine, one of many
# programs sometimes fails to start (empty output, status 1; once in a few thousand runs). So the
# tests that failed get one more run, one at a time, and a real fault fails again: this runs the
# command that reruns them (named after the announcement), and its status is the step's.
run_failed_once_more() {
  local which=$1
  shift
  echo "== running the failed tests once more, one at a time${which:+: $which}"
  "$@"
}

unit_tests() {
  local build=$1
  ctest --test-dir "$build" -j"$jobs" --output-on-failure && return 0
  run_failed_once_more "" ctest --test-dir "$build" --rerun-failed --output-on-failure
}

# The whole-program tests are not built for the targets (TESK_VARU_PROGRAM_TESTS=OFF): they are
# POSIX-only, and the native ones test the cross-built programs just as well, started through the
# emulator. They run in one shard per core, each with its own log.
program_tests() {
  local build=$1 suffix=$2 emulator=$3 line_end=$4 filter=$5
  local shard pids=() status=0
  local environment=(TESK_PROGRAM="$build/tesk$suffix" VARU_PROGRAM="$build/varu$suffix"
    PROGRAM_EMULATOR="$emulator" PROGRAM_LINE_END="$line_end")
  for ((shard = 0; shard < jobs; shard++)); do
    env "${environment[@]}" GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard \
      "$native/program_tests" --gtest_filter="$filter" >"$build/program_tests.$shard.log" 2>&1 &
    pids+=($!)
  done
  for ((shard = 0; shard < jobs; shard++)); do
    wait "${pids[shard]}" || status=1
  done
  if ((status != 0)); then
    cat "$build"/program_tests.*.log
    local failed
    failed=$(sed -n 's/^\[  FAILED  \] \([A-Za-z][^ ,]*\).*/\1/p' "$build"/program_tests.*.log | sort -u |
      paste -sd: -)
    if [[ -n $failed ]]; then
      run_failed_once_more "$failed" env "${environment[@]}" "$native/program_tests" \
        --gtest_filter="$failed" >"$build/program_tests.again.log" 2>&1 && status=0
      cat "$build/program_tests.again.log"
    fi
  fi
  awk '/^\[  PASSED  \] [0-9]+ test/ { passed += $4 }
       /^\[  (SKIPPED|FAILED) *\] [A-Za-z]/ { sub(/ \([0-9]+ ms\)$/, ""); seen[$0] = 1 }
       END { for (line in seen) print line; print passed + 0, "tests passed" }' \
    "$build"/program_tests.*.log
  return "$status"
}

cross_check() {
  local build=$1 suffix=$2 crlf=$3
  shift 3
  local program status=0
  for program in tesk varu; do
    "$root/tests/cross/compare.sh" ${crlf:+"$crlf"} "$check_dir/$(basename "$build")/$program" \
      "$check_dir/input.txt" "$native/$program" "$build/$program$suffix" "$@" || status=1
  done
  return "$status"
}

for target in "${targets[@]}"; do
  build=$root/build-cross-$target
  toolchain=$root/cmake/toolchains/$target.cmake
  read -r -a emulator < <(cmake -D TOOLCHAIN="$toolchain" -D BUILD_DIR="$build" \
    -P "$root/cmake/toolchains/print-emulator.cmake")
  windows=false suffix="" crlf="" line_end=lf filter="*"
  if [[ $target == *-mingw32 ]]; then
    windows=true suffix=.exe crlf=--crlf line_end=crlf
    # On a pseudo-terminal, wine puts its own console between it and the program: that console
    # adds cursor escape sequences to the output and edits input lines itself until a CR comes,
    # so the terminal tests cannot see the program's own bytes there. Files and pipes are tested.
    filter="-*Terminal*"
  fi

  step "$target" gtest build_gtest "$toolchain" "$build" || continue
  step "$target" build build_target "$toolchain" "$build" || continue
  if $windows; then
    step "$target" "aligned spills" "$root/.ci/check-aligned-spills.sh" "$build" \
      x86_64-w64-mingw32-objdump || true
  fi
  if $windows && ! step "$target" "wine prefix" start_wine "$build" "${emulator[@]}"; then
    stop_wine "$build"
    continue
  fi
  step "$target" "unit tests" unit_tests "$build" || true
  step "$target" "program tests" program_tests "$build" "$suffix" "${emulator[*]}" "$line_end" \
    "$filter" || true
  step "$target" "cross check" cross_check "$build" "$suffix" "$crlf" "${emulator[@]}" || true
  if $windows; then stop_wine "$build"; fi
done

echo
echo "== cross-target results"
printf '%s\n' "${summary[@]}"
echo "total ${SECONDS}s, $failures failed step(s)"
((failures == 0))
