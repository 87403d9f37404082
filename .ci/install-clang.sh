#!/usr/bin/env bash
# Installs clang and the compiler runtime of the installed clang's own version (the sanitizer
# runtimes and libFuzzer; Debian calls it libclang-rt-MAJOR-dev), together with any other Debian
# packages named, each only when missing:
#   .ci/install-clang.sh [PACKAGE...]
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
.ci/install-packages.sh clang "$@"
# The runtime must match the compiler that will use it, whichever Debian release installed it.
major=$(clang++ -dumpversion | cut -d. -f1)
.ci/install-packages.sh "libclang-rt-$major-dev"
