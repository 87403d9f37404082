#!/usr/bin/env bash
# Every finite binary32 input through both programs built for each target, compared with the
# native programs' output (which the exhaustive checks tie to the x87):
#
#   .ci/sweep.sh [TARGET...]
#
# TARGET is a toolchain of cmake/toolchains/ (the tested ones of .ci/targets.sh unless given),
# run under qemu-user or wine as CTest runs it.
#
# The 2^32 patterns go in 256 chunks of 2^24, each chunk's finite nonzero values as texts that
# read back as exactly those values (tests/cross/make_sweep_input.cpp), one run of a program a
# chunk. The output (about 250 GB a program and target) is never stored: each run's output is
# hashed as it streams and compared with the native run's hash on the same chunk (with CR LF
# line ends for Windows). The zeros, which end the programs, are given last, one run each.
#
# Resumable: each finished chunk is recorded under build-sweep/, keyed by the hash of the
# program built, so an interrupted sweep goes on where it stopped, and a changed program starts
# afresh. Progress goes to standard output, one line a chunk; a difference names the first
# differing input (its bit pattern and text) and the two output lines, and the sweep fails.
#
# SWEEP_JOBS: runs at once (the processors this process may use, unless given).
# SWEEP_CHUNKS: the chunks to run, blank-separated (all 256 unless given), for a shorter check.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
export state=$root/build-sweep
export chunk_bits=24
jobs=${SWEEP_JOBS:-$(nproc)}
source .ci/targets.sh
mapfile -t all_targets < <(target_column toolchain tested=yes)
targets=("$@")
((${#targets[@]} > 0)) || targets=("${all_targets[@]}")
read -r -a chunks <<<"${SWEEP_CHUNKS:-$(seq -s ' ' 0 255)}"

packages=(cmake g++ make coreutils)
for target in "${targets[@]}"; do
  [[ -f cmake/toolchains/$target.cmake ]] || { echo "sweep: unknown target $target" >&2 && exit 2; }
  read -r -a compilers < <(compiler_packages "$target")
  case $target in
    x86_64-w64-mingw32) packages+=("${compilers[@]}" wine wine64) ;;
    *) packages+=("${compilers[@]}" qemu-user) ;;
  esac
done
.ci/install-packages.sh "${packages[@]}"

# --- The programs ---------------------------------------------------------------------------
mkdir -p "$state"
cmake -S tests/cross -B "$state/tools" >/dev/null
cmake --build "$state/tools" -j"$jobs" --target make_sweep_input >/dev/null
build_programs "$root" "$state/native" >"$state/native.build.log"
commit=$(git rev-parse --short HEAD)
[[ -z $(git status --porcelain --untracked-files=no) ]] || commit="$commit with uncommitted changes"
echo "sweep of $commit: ${#chunks[@]} chunk(s) of 2^$chunk_bits patterns, $jobs at once"

# A build's identity: the first 16 hex digits of the program's hash.
program_id() { sha256sum "$1" | cut -c 1-16; }
export -f program_id

# --- One chunk ------------------------------------------------------------------------------
# Streams a chunk's input through a command (the words after the chunk) and prints the hash of
# its output, with its line ends made CR LF first when the first argument is crlf (for the
# native output that a Windows build's must equal). Fails when the command fails or writes to
# standard error.
chunk_hash() {
  local line_ends=$1 chunk=$2
  shift 2
  local err
  err=$(mktemp)
  local first=$((chunk << chunk_bits)) count=$((1 << chunk_bits)) hash
  if [[ $line_ends == crlf ]]; then
    hash=$("$state/tools/make_sweep_input" "$first" "$count" | "$@" 2>"$err" | sed 's/$/\r/' |
      sha256sum | cut -d ' ' -f 1) || { rm -f "$err" && return 1; }
  else
    hash=$("$state/tools/make_sweep_input" "$first" "$count" | "$@" 2>"$err" | sha256sum |
      cut -d ' ' -f 1) || { rm -f "$err" && return 1; }
  fi
  if [[ -s $err ]]; then
    head -n 3 "$err" >&2
    rm -f "$err"
    return 1
  fi
  rm -f "$err"
  echo "$hash"
}
export -f chunk_hash

# The native program's hash of a chunk, computed once and kept.
native_hash() {
  local program=$1 line_ends=$2 chunk=$3
  local record=$state/native/hashes/$program-$(program_id "$state/native/$program")-$line_ends/$chunk
  if [[ ! -s $record ]]; then
    mkdir -p "$(dirname "$record")"
    chunk_hash "$line_ends" "$chunk" "$state/native/$program" >"$record.$$" || return 1
    mv "$record.$$" "$record"
  fi
  cat "$record"
}
export -f native_hash

# Names the first input of a chunk whose output lines differ between the native program and the
# target's (the output's line N is the answer to input N).
first_difference() {
  local target=$1 program=$2 line_ends=$3 chunk=$4 suffix=$5
  shift 5
  local first=$((chunk << chunk_bits)) count=$((1 << chunk_bits)) difference line
  local convert=(cat)
  [[ $line_ends == crlf ]] && convert=(sed 's/$/\r/')
  difference=$(cmp <("$state/tools/make_sweep_input" "$first" "$count" | "$state/native/$program" |
    "${convert[@]}") <("$state/tools/make_sweep_input" "$first" "$count" |
    "$@" "$state/$target/$program$suffix" 2>&1) 2>&1) || true
  line=$(sed -n 's/.* line \([0-9]*\)$/\1/p' <<<"$difference")
  if [[ -z $line ]]; then
    echo "  (no line of the output differs: $difference; the exit status or standard error does)"
    return
  fi
  echo "  first differing input: $("$state/tools/make_sweep_input" "$first" "$count" "$line")"
  echo "  native: $("$state/tools/make_sweep_input" "$first" "$count" | "$state/native/$program" |
    sed -n "${line}p")"
  echo "  $target: $("$state/tools/make_sweep_input" "$first" "$count" |
    "$@" "$state/$target/$program$suffix" 2>&1 | sed -n "${line}p" | tr -d '\r')"
}
export -f first_difference

# One job: a chunk through one target's program. Prints one line of progress.
sweep_chunk() {
  local target=$1 program=$2 chunk=$3
  local suffix="" line_ends=lf
  if [[ $target == *-mingw32 ]]; then suffix=.exe line_ends=crlf; fi
  local -a emulator
  read -r -a emulator <"$state/$target.emulator"
  local done_dir=$state/done/$target/$program-$(program_id "$state/$target/$program$suffix")
  [[ -s $done_dir/$chunk ]] && return 0
  local start=$SECONDS expected actual
  expected=$(native_hash "$program" "$line_ends" "$chunk") || {
    echo "$target $program chunk $chunk: FAILED: the native program failed" && return 1
  }
  # The target's output as it comes: the native output is the one given its line ends.
  actual=$(chunk_hash lf "$chunk" "${emulator[@]}" "$state/$target/$program$suffix") ||
    actual="(the program failed)"
  if [[ $actual != "$expected" ]]; then
    {
      printf '%s %s chunk %d (patterns 0x%08X to 0x%08X): FAILED\n' "$target" "$program" "$chunk" \
        $((chunk << chunk_bits)) $((((chunk + 1) << chunk_bits) - 1))
      first_difference "$target" "$program" "$line_ends" "$chunk" "$suffix" "${emulator[@]}"
    } | tee "$state/failures/$target-$program-$chunk"
    return 1
  fi
  mkdir -p "$done_dir"
  echo "$actual $((SECONDS - start))" >"$done_dir/$chunk"
  echo "$target $program chunk $chunk: same ($((SECONDS - start)) s," \
    "$(find "$done_dir" -type f | wc -l) of 256 done)"
}
export -f sweep_chunk

# The zeros, which end the programs: each alone, with its answer and the end.
sweep_zeros() {
  local target=$1 program=$2 suffix=$3 line_ends=$4
  local -a emulator
  read -r -a emulator <"$state/$target.emulator"
  local text native actual
  for text in 0 -0 0e0 -0.000e-45; do
    native=$(printf '%s\n' "$text" | "$state/native/$program" | od -An -c)
    [[ $line_ends == crlf ]] &&
      native=$(printf '%s\n' "$text" | "$state/native/$program" | sed 's/$/\r/' | od -An -c)
    actual=$(printf '%s\n' "$text" | "${emulator[@]}" "$state/$target/$program$suffix" | od -An -c)
    if [[ $actual != "$native" ]]; then
      echo "$target $program: FAILED on the zero '$text': native$native, $target$actual"
      return 1
    fi
  done
  echo "$target $program: the zeros the same"
}

# --- The targets ----------------------------------------------------------------------------
mkdir -p "$state/failures"
rm -f "$state"/failures/*
failed=0
summary=()
for target in "${targets[@]}"; do
  start=$SECONDS
  build=$state/$target
  toolchain=$root/cmake/toolchains/$target.cmake
  build_programs "$root" "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" >"$build.build.log"
  cmake -D TOOLCHAIN="$toolchain" -D BUILD_DIR="$build" -P cmake/toolchains/print-emulator.cmake \
    >"$build.emulator"
  read -r -a emulator <"$build.emulator"
  suffix="" line_ends=lf
  if [[ $target == *-mingw32 ]]; then
    suffix=.exe line_ends=crlf
    # One wine prefix and server for all the runs.
    WINEPREFIX=$build/wine-prefix wineserver -p || true
    "${emulator[@]}" wineboot --init
  fi
  for program in tesk varu; do
    echo "$target $program: $(program_id "$build/$program$suffix"), $commit" \
      >"$build.$program.commit"
  done
  status=0
  for program in tesk varu; do
    for chunk in "${chunks[@]}"; do echo "$target $program $chunk"; done
  done | xargs -P "$jobs" -n 3 bash -c 'sweep_chunk "$@"' sweep_chunk || status=1
  for program in tesk varu; do
    sweep_zeros "$target" "$program" "$suffix" "$line_ends" || status=1
  done
  if [[ $target == *-mingw32 ]]; then WINEPREFIX=$build/wine-prefix wineserver -k || true; fi
  result=passed
  if ((status != 0)); then result=FAILED failed=$((failed + 1)); fi
  summary+=("$(printf '%-24s %-7s %6d s' "$target" "$result" $((SECONDS - start)))")
  echo "== ${summary[-1]}"
done

echo
echo "== sweep of $commit, ${#chunks[@]} chunk(s) a program"
printf '%s\n' "${summary[@]}"
if ((failed > 0)); then
  echo "first differences:"
  # The lowest chunks first.
  find "$state/failures" -type f | sort -V | xargs -r cat | head -n 40
  exit 1
fi
