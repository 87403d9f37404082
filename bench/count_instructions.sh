#!/usr/bin/env bash
# Instructions a number of tesk and varu, counted rather than timed, so that the same build and
# input give the same figure on any machine however busy, and any target of .ci/targets.sh can
# be measured from here:
# - a native build: valgrind's callgrind counts every instruction the program runs (valgrind
#   does not run AVX-512: under it, the programs take the avx2 stages where the processor has
#   AVX2; use --kind to choose);
# - a cross build (configured with a toolchain file of cmake/toolchains/): the target's qemu-user
#   emulator with QEMU's instruction-count plugin (tests/plugin/insn.c of Debian's qemu source),
#   built here where it is missing, and kept in INSN_PLUGIN_DIR (BUILD_DIR/insn-plugin unless
#   given) for the next runs.
# The input comes from the build's own make_lengths and make_shapes, run under the same emulator;
# each figure is a whole run's count (the start, the loop, the output into /dev/null) over the
# numbers it converted.
#
# usage: bench/count_instructions.sh [--shapes] [--kind KIND] BUILD_DIR [COUNT]
#   --shapes   each shape of make_shapes too, after the lengths (COUNT numbers each).
#   --kind K   tesk's and varu's loops with the bulk stages of kind K (baseline, avx2, avx512,
#              neon: one that the counter runs) through BUILD_DIR/kind_runner, instead of the programs.
#   COUNT      how many numbers of each input: 200000 lengths and 100000 of each shape unless
#              given.
# BUILD_DIR must be built with the benchmark tools (TESK_VARU_BENCHMARKS, on unless turned off):
# make_lengths, make_shapes, and with --kind, kind_runner.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
shapes=0 kind=""
while (($# > 0)); do
  case $1 in
    --shapes) shapes=1 && shift ;;
    --kind) kind=${2:?--kind needs a kind} && shift 2 ;;
    *) break ;;
  esac
done
if (($# < 1 || $# > 2)); then
  echo "usage: bench/count_instructions.sh [--shapes] [--kind KIND] BUILD_DIR [COUNT]" >&2
  exit 2
fi
build=$(realpath "$1")
length_count=${2:-200000} shape_count=${2:-100000}
[[ -f $build/CMakeCache.txt ]] || { echo "count_instructions.sh: $build is not a CMake build" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tesk-count.XXXXXX")
trap 'rm -rf "$work"' EXIT
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

# --- The target and its counter -------------------------------------------------------------
# A cross build names its toolchain file in the cache; the file's name is the target's triple,
# and .ci/targets.sh says which emulator runs it. emulator is empty for a native build.
source "$root/.ci/targets.sh"
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")
emulator=()
if [[ -z $toolchain ]]; then
  target="$(uname -m) (native)"
  "$root/.ci/install-packages.sh" valgrind >&2
  counter="callgrind ($(valgrind --version))"
else
  triple=$(basename "$toolchain" .cmake)
  runner=$(target_column runner toolchain="$triple")
  if [[ $runner != qemu-* ]]; then
    echo "count_instructions.sh: $triple runs under ${runner:-nothing .ci/targets.sh knows}, not qemu-user:" \
      "no instruction counter for it" >&2
    exit 2
  fi
  target=$triple
  emulator=("$runner" -L "/usr/$triple")
  "$root/.ci/install-packages.sh" qemu-user >&2
  counter="QEMU's insn plugin (${emulator[*]})"
fi

# Builds QEMU's instruction-count plugin into DIR/libinsn.so, from the source package of the
# qemu-user installed (the plugin must be built against that version's plugin API): its source
# from Debian's deb-src entries (one for the machine's Debian entries is added where there is
# none), unpacked with Debian's patches, then only tests/plugin/insn.c compiled against
# include/qemu/qemu-plugin.h and glib.
build_plugin() {
  local dir=$1 source=$work/qemu-source
  echo "building QEMU's insn plugin into $dir" >&2
  "$root/.ci/install-packages.sh" gcc pkg-config libglib2.0-dev dpkg-dev xz-utils >&2
  local lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  if ! grep -qsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' "${lists[@]}"; then
    # The same archives, suites, components and keys as the deb entries, for source packages.
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
      sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list |
        "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
  fi
  "${sudo[@]}" apt-get update </dev/null >&2
  local version
  version=$(dpkg-query -W -f='${source:Version}' qemu-user)
  mkdir -p "$source" "$dir"
  (cd "$source" && apt-get source --download-only "qemu=$version" </dev/null >&2)
  dpkg-source -x "$source"/qemu_*.dsc "$source/qemu" >/dev/null
  local glib
  read -r -a glib < <(pkg-config --cflags --libs glib-2.0)
  gcc -shared -fPIC -O2 -I"$source/qemu/include/qemu" -o "$dir/libinsn.so.new" \
    "$source/qemu/tests/plugin/insn.c" "${glib[@]}"
  mv "$dir/libinsn.so.new" "$dir/libinsn.so"
  rm -rf "$source"
}

if ((${#emulator[@]} > 0)); then
  plugin_dir=$(realpath -m "${INSN_PLUGIN_DIR:-$build/insn-plugin}")
  plugin=$plugin_dir/libinsn.so
  [[ -f $plugin ]] || build_plugin "$plugin_dir"
  counter+=", $plugin"
fi

# --- Counting -------------------------------------------------------------------------------
# The command of program NAME (tesk or varu) in `command`: the program, or with --kind,
# kind_runner running the same loop with that kind's bulk stages.
program_command() {
  if [[ -n $kind ]]; then command=("$build/kind_runner" "$1" "$kind"); else command=("$build/$1"); fi
}

# Prints the instructions of one run of `command` on the file INPUT, its output into /dev/null.
# On a failure the counter's log (with the program's standard error) is shown.
instructions() {
  local input=$1 log=$work/counter.log total
  if ((${#emulator[@]} == 0)); then
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "${command[@]}" <"$input" \
      >/dev/null 2>"$log" || { cat "$log" >&2 && return 1; }
    total=$(sed -n 's/^==[0-9]*== Collected : //p' "$log")
  else
    "${emulator[@]}" -plugin "$plugin" -d plugin -D "$log" "${command[@]}" <"$input" >/dev/null ||
      { cat "$log" >&2 && return 1; }
    total=$(sed -n 's/^total insns: //p' "$log")
  fi
  [[ -n $total ]] || { echo "count_instructions.sh: no count in the counter's log:" >&2 && cat "$log" >&2 && return 1; }
  echo "$total"
}

# One row: the input NAME of COUNT numbers, in the file INPUT, tesk's and varu's instructions a
# number.
row() {
  local name=$1 count=$2 input=$3 program total figures=()
  for program in tesk varu; do
    program_command "$program"
    total=$(instructions "$input")
    figures+=("$(awk -v total="$total" -v n="$count" 'BEGIN { printf "%.2f", total / n }')")
  done
  echo "| $name | $count | ${figures[0]} | ${figures[1]} |"
}

if [[ -n $kind ]]; then
  [[ -x $build/kind_runner ]] || { echo "count_instructions.sh: no kind_runner in $build" >&2; exit 2; }
  # The kind must run under the counter (callgrind runs no AVX-512), before any figure.
  program_command tesk
  instructions /dev/null >/dev/null || exit 2
  programs="kind_runner tesk|varu $kind"
else
  programs="tesk and varu (the bulk stages they take under the counter)"
fi
echo "target: $target; counter: $counter; $programs; instructions a number (a run's total over its numbers)"
echo "| input | numbers | tesk | varu |"
echo "|---|---|---|---|"
"${emulator[@]}" "$build/make_lengths" "$length_count" >"$work/input.txt"
row lengths "$length_count" "$work/input.txt"
if ((shapes)); then
  while IFS=$'\t' read -r shape _; do
    "${emulator[@]}" "$build/make_shapes" "$shape" "$shape_count" >"$work/input.txt"
    row "$shape" "$shape_count" "$work/input.txt"
  done < <("${emulator[@]}" "$build/make_shapes" --list)
fi
