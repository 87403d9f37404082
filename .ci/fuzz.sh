#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan, every finding fatal) and runs each from
# its seed corpus, splitting a number of seconds, 60 unless given, evenly between them:
#   .ci/fuzz.sh [seconds]
# number_reader_fuzzer checks the number reader against a reference reading; loop_fuzzer checks
# the conversion loop, fed in pieces with a console in memory, against a reference loop.
# Inputs are at most 4096 bytes and the process at most 2048 MB; any finding (a failed check, a
# sanitizer report, a crash, a timeout, running out of that memory) fails the script, and the
# input that caused it is left in build-fuzz/artifacts/.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
build=build-fuzz
targets=(number_reader loop)
declare -A seeds=([number_reader]=tests/fuzz/corpus [loop]=tests/fuzz/loop_corpus)
seconds_each=$(( (seconds + ${#targets[@]} - 1) / ${#targets[@]} ))

# libFuzzer and the sanitizer runtimes come with the runtime package of the installed clang.
.ci/install-clang.sh cmake make libgtest-dev

# The whole build gets coverage instrumentation and the sanitizers, so that the library code
# under the targets guides the fuzzers too; only the fuzzers themselves are built and linked.
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESK_VARU_FUZZING=ON -DTESK_VARU_BENCHMARKS=OFF -DTESK_VARU_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer"
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzzer}"

# New inputs go to a working corpus per target in the build tree; the seed corpora in the
# repository are only read. Both targets take the number syntax's dictionary: the loop's input is
# numbers too.
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  echo "=== ${target}_fuzzer for $seconds_each s"
  mkdir -p "$build/corpus/$target"
  "$build/${target}_fuzzer" \
    -max_total_time="$seconds_each" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
    -dict=tests/fuzz/number_reader.dict -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/${target}-" \
    "$build/corpus/$target" "${seeds[$target]}"
done
