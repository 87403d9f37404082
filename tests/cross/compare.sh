#!/bin/bash
# Feeds one input file to a program built for another target and to the same program built for
# the host, and fails unless both give the same standard output, standard error and exit status.
#
#   compare.sh [--crlf] WORK_DIR INPUT NATIVE_PROGRAM TARGET_PROGRAM [EMULATOR WORD...]
#
# --crlf: the target writes text line ends as CR LF (Windows). Its output must then be the native
# output with every LF turned into CR LF, and it must read the input with CR LF line ends exactly
# as with LF, so it is run on both.
set -euo pipefail

crlf=false
if [[ ${1:-} == --crlf ]]; then
  crlf=true
  shift
fi
if (($# < 4)); then
  echo "usage: $0 [--crlf] WORK_DIR INPUT NATIVE_PROGRAM TARGET_PROGRAM [EMULATOR WORD...]" >&2
  exit 2
fi
work=$1 input=$2 native=$3 target=$4
shift 4
emulator=("$@")
mkdir -p "$work"
name=$(basename "$target")

# Runs a command on the input file; leaves out, err and status files under the given stem.
run() {
  local stem=$1 in=$2
  shift 2
  local status=0
  "$@" <"$in" >"$stem.out" 2>"$stem.err" || status=$?
  echo "$status" >"$stem.status"
}

to_crlf() { sed 's/$/\r/' "$1" >"$2"; }

# Shows where two files first differ, as lines of text with their line ends made visible.
show_difference() {
  cmp "$1" "$2" || true
  diff <(cat -A "$1") <(cat -A "$2") | head -n 12 || true
}

failed=false
same() {
  local what=$1 expected=$2 actual=$3
  if ! cmp -s "$expected" "$actual"; then
    echo "$name: $what differs from the native one:" >&2
    show_difference "$expected" "$actual" >&2
    failed=true
  fi
}

run "$work/native" "$input" "$native"
# The native run itself must be clean, or an identical failure would pass as agreement.
if [[ $(cat "$work/native.status") != 0 || -s $work/native.err ]]; then
  echo "$name: the native program failed on the input (status $(cat "$work/native.status")):" >&2
  head -n 5 "$work/native.err" >&2
  exit 1
fi

expected_out=$work/native.out expected_err=$work/native.err
inputs=("$input")
if $crlf; then
  to_crlf "$work/native.out" "$work/native-crlf.out"
  to_crlf "$work/native.err" "$work/native-crlf.err"
  to_crlf "$input" "$work/input-crlf"
  expected_out=$work/native-crlf.out expected_err=$work/native-crlf.err
  inputs+=("$work/input-crlf")
fi

for in in "${inputs[@]}"; do
  stem=$work/target-$(basename "$in")
  run "$stem" "$in" "${emulator[@]}" "$target"
  same "output on $(basename "$in")" "$expected_out" "$stem.out"
  same "standard error on $(basename "$in")" "$expected_err" "$stem.err"
  same "exit status on $(basename "$in")" "$work/native.status" "$stem.status"
done

if $failed; then exit 1; fi
line_ends=LF
if $crlf; then line_ends="CR LF, on LF and on CR LF input"; fi
echo "$name: $(grep -c 'Ans:' "$work/native.out") answer lines identical to the native ones" \
  "($(wc -c <"$expected_out") bytes, line ends $line_ends)"
