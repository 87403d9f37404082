#!/usr/bin/env bash
# Installs what building the programs needs when it is missing (CMake, make, a C++ compiler;
# root or sudo only then), builds them in build/ and starts tesk:
#
#   .ci/build-and-run.sh [PROGRAM]      PROGRAM: tesk (the default) or varu
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=${1:-tesk}
.ci/install-packages.sh cmake make g++ >&2
cmake -S . -B build >&2
cmake --build build -j"$(nproc)" --target tesk varu >&2
exec "build/$program"
