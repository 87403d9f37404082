#!/usr/bin/env bash
# Packaging never stops a build: configures and builds the programs with toolchain files that
# name the processor as other systems do, and checks what the packaging made of each:
#
#   .ci/cross-configure.sh [WORK_DIR]
#
#   ppc64le   (as uname -m names POWER), Debian's powerpc64le compiler: packaged as ppc64el
#   armv7l    (as uname -m names 32-bit ARM), Debian's armhf compiler: packaged as armhf
#   frobnitz  a processor nobody knows, the build machine's g++ behind a wrapper that says it
#             builds for frobnitz-linux-gnu: the packages are left out, with a notice
#
# The Debian architecture is the compiler's target's, whatever the processor is called. The
# toolchain files are generated in WORK_DIR (build-cross-configure unless given).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
work=$(realpath -m "${1:-build-cross-configure}")
jobs=$(nproc)
source .ci/targets.sh
.ci/install-packages.sh cmake g++ make dpkg-dev g++-powerpc64le-linux-gnu g++-arm-linux-gnueabihf

rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A toolchain file: Debian's cross compilers for TRIPLE with the processor renamed, or with
# TRIPLE "-" the wrapper below.
toolchain_file() {
  local file=$work/$1.cmake triple=$2 processor=$1
  if [[ $triple == - ]]; then
    cat >"$file" <<EOF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_CXX_COMPILER $work/$processor-linux-gnu-g++)
EOF
  else
    cat >"$file" <<EOF
set(CROSS_TRIPLE $triple)
include($root/cmake/toolchains/debian-cross-linux.cmake)
set(CMAKE_SYSTEM_PROCESSOR $processor)
EOF
  fi
  echo "$file"
}

# The unknown target's compiler: g++ in all but the name of the machine it builds for.
cat >"$work/frobnitz-linux-gnu-g++" <<'EOF'
#!/bin/sh
[ "$1" = -dumpmachine ] && { echo frobnitz-linux-gnu; exit 0; }
exec g++ "$@"
EOF
chmod +x "$work/frobnitz-linux-gnu-g++"

# Configures and builds with a toolchain; the Debian architecture expected, or "none".
check() {
  local processor=$1 triple=$2 expected=$3 build=$work/build-$1 toolchain
  toolchain=$(toolchain_file "$processor" "$triple")
  echo "== $processor ($triple)"
  build_programs "$root" "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" >"$build.build.log" ||
    { cat "$build.build.log" && fail "$processor: the build failed" && return; }
  [[ -x $build/tesk && -x $build/varu ]] || fail "$processor: no programs built"
  local architecture
  architecture=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' \
    "$build/CPackConfig.cmake" 2>/dev/null || true)
  local notice="No Debian architecture known for the target '$processor-linux-gnu'"
  if [[ $expected == none ]]; then
    grep -qF -- "-- $notice" "$build.configure.log" || fail "$processor: no notice that the packages are left out"
    [[ ! -f $build/CPackConfig.cmake ]] || fail "$processor: packaged all the same"
  else
    [[ $architecture == "$expected" ]] || fail "$processor: packaged as '$architecture', not $expected"
  fi
  echo "$processor: configured and built, packaged as ${architecture:-nothing}"
}

check ppc64le powerpc64le-linux-gnu ppc64el
check armv7l arm-linux-gnueabihf armhf
check frobnitz - none

if ((failures > 0)); then
  echo "cross configure: $failures failure(s)" >&2
  exit 1
fi
echo "cross configure: passed"
