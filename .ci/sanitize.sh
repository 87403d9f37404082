#!/usr/bin/env bash
# Builds everything with clang++ under AddressSanitizer and UndefinedBehaviorSanitizer, every
# report fatal, and runs the whole test suite on it:
#   .ci/sanitize.sh
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=build-asan
jobs=$(nproc)

# The sanitizer runtimes come with the runtime package of the installed clang.
.ci/install-clang.sh cmake make libgtest-dev

# CMake passes CMAKE_CXX_FLAGS to the links as well, so every program and test carries the
# runtimes. Benchmarks are no tests and are left out.
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESK_VARU_BENCHMARKS=OFF -DTESK_VARU_WARNINGS_AS_ERRORS=ON -DCMAKE_CXX_FLAGS="$flags"
cmake --build "$build" -j"$jobs"

# The facts of the platform first, so that a failure below explains itself.
"$build/unit_tests" --gtest_filter='PlatformFacts.*' --gtest_brief=1

# Child processes the tests start (the programs themselves) inherit these.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$jobs"
