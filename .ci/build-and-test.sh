#!/usr/bin/env bash
# Installs what the tests need when it is missing (root or sudo only then), builds everything
# in BUILD_DIR (build/ unless given) and runs every test; .ci/run does the same in build-ci:
#
#   .ci/build-and-test.sh [BUILD_DIR [CMAKE_OPTION...]]
#
# GoogleTest and Google Benchmark must be found: without them the build fails and says so,
# rather than leave their tests out.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
shift || true
.ci/install-packages.sh cmake make g++ libgtest-dev libbenchmark-dev strace mawk time
cmake -S . -B "$build" -DCMAKE_REQUIRE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_REQUIRE_FIND_PACKAGE_benchmark=ON "$@"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
