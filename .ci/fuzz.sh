#!/usr/bin/env bash
# Builds the number reader's libFuzzer target with clang (ASan and UBSan, every finding fatal)
# and runs it from the seed corpus for a number of seconds, 60 unless given:
#   .ci/fuzz.sh [seconds]
# Inputs are at most 4096 bytes and the process at most 2048 MB; any finding (a failed check, a
# sanitizer report, a crash, a timeout, running out of that memory) fails the script, and the
# input that caused it is left in build-fuzz/artifacts/.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
build=build-fuzz

# libFuzzer and the sanitizer runtimes come with clang's runtime package.
packages=(clang libclang-rt-14-dev cmake make libgtest-dev)
.ci/install-packages.sh "${packages[@]}"

# The whole build gets coverage instrumentation and the sanitizers, so that the library code
# under the target guides the fuzzer too; only the fuzzer itself is built and linked.
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFUZZING=ON -DBUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer"
cmake --build "$build" -j"$(nproc)" --target number_reader_fuzzer

# New inputs go to a working corpus in the build tree; the seed corpus in the repository is only
# read.
mkdir -p "$build/corpus" "$build/artifacts"
"$build/number_reader_fuzzer" \
  -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
  -dict=tests/fuzz/number_reader.dict -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
  "$build/corpus" tests/fuzz/corpus
