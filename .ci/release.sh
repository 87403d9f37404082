#!/usr/bin/env bash
# Builds a release from the commit checked out, into OUT_DIR (dist/ unless given):
#
#   .ci/release.sh [OUT_DIR]
#
#   tesk-varu_VERSION-1_ARCH.deb           for amd64, i386, arm64, armhf, ppc64el, riscv64, s390x
#   tesk-varu-VERSION-windows-x86_64.zip   tesk.exe, varu.exe, README, LICENSE, manual pages (CR LF)
#   tesk-varu-VERSION.tar.gz               the source, from git archive
#   SHA256SUMS                             over all of them
#
# Everything is built from the source archive itself, unpacked in a scratch directory, so what
# is not committed is not in the release. The same commit gives the same bytes wherever and
# whenever it is built: every time stamp is the commit's, and no build path gets into a file.
# The version has one home, the project version in CMakeLists.txt; the Debian changelog's newest
# entry and the manual pages' .TH lines must name it, or no release is built.
#
# RELEASE_TARGETS (blank-separated Debian architectures and "windows") limits the run to some of
# the artifacts; the source archive and SHA256SUMS are always made.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
out=$(realpath -m "${1:-$root/dist}")
jobs=$(nproc)

source .ci/targets.sh
mapfile -t targets < <(target_column release)
if [[ -n ${RELEASE_TARGETS:-} ]]; then read -r -a targets <<<"$RELEASE_TARGETS"; fi

fail() {
  echo "release: $*" >&2
  exit 1
}
# The toolchain of a target (- for the build machine's own compiler).
toolchain() {
  local name
  name=$(target_column toolchain release="$1")
  echo "${name:--}"
}

# The version, refused when what is written beside it by hand disagrees.
version=$(.ci/check-version.sh)

# --- Tools ----------------------------------------------------------------------------------
packages=(cmake g++ make git gzip dpkg-dev file binutils)
for target in "${targets[@]}"; do
  [[ $(target_column release release="$target") == "$target" ]] || fail "unknown target '$target'"
  read -r -a compilers < <(compiler_packages "$(toolchain "$target")")
  packages+=("${compilers[@]}")
  if [[ $target == windows ]]; then packages+=(zip unzip mandoc bsdextrautils); fi
done
.ci/install-packages.sh "${packages[@]}"
[[ $(dpkg --print-architecture) == amd64 ]] || fail "the native build must be amd64's"

[[ -z $(git status --porcelain) ]] ||
  echo "release: note: uncommitted changes are not in the release (built from $(git rev-parse --short HEAD))" >&2
commit=$(git rev-parse HEAD)
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export TZ=UTC LC_ALL=C.UTF-8

mkdir -p "$out"
rm -f "$out"/tesk-varu[-_]* "$out/SHA256SUMS"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesk-varu-release.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# --- The source archive, and the tree every build is made from ------------------------------
name=tesk-varu-$version
git archive --format=tar --prefix="$name/" "$commit" | gzip -9n >"$out/$name.tar.gz"
tar -xzf "$out/$name.tar.gz" -C "$scratch"
source=$scratch/$name
echo "source: $name.tar.gz from $commit"
# The archive's own version, checked against what is written beside it (the name above came
# from the working tree).
[[ $(.ci/check-version.sh "$source") == "$version" ]] ||
  fail "the commit's version is not the working tree's $version"

# --- One Debian package per architecture ----------------------------------------------------
debian_package() {
  local architecture=$1 toolchain build=$scratch/build-$1
  toolchain=$(toolchain "$1")
  local options=()
  if [[ $toolchain != - ]]; then
    options+=(-DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/$toolchain.cmake")
    # The i686 cross build of the tests is static, to run without an emulator; a package's
    # programs load the C library as Debian's do.
    [[ $architecture == i386 ]] && options+=(-DI686_DYNAMIC=ON)
  fi
  build_programs "$source" "$build" "${options[@]}"
  (cd "$build" && cpack -G DEB -B "$build/package" >"$build/cpack.log") ||
    { cat "$build/cpack.log" >&2 && return 1; }
  local deb=$build/package/tesk-varu_$version-1_$architecture.deb
  [[ -f $deb ]] || fail "cpack made no $(basename "$deb"): $(ls "$build/package")"
  cp "$deb" "$out/"
  echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Architecture), Depends: $(dpkg-deb -f "$deb" Depends)"
}

# --- The Windows zip ------------------------------------------------------------------------
# Text files get CR LF line ends, which every Windows reader shows as lines; the manual pages
# are rendered to plain text.
to_crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }

windows_zip() {
  local build=$scratch/build-windows
  build_programs "$source" "$build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/x86_64-w64-mingw32.cmake"
  local stage=$scratch/zip folder=$name-windows-x86_64
  rm -rf "$stage"
  mkdir -p "$stage/$folder"
  local program
  for program in tesk varu; do
    x86_64-w64-mingw32-strip -o "$stage/$folder/$program.exe" "$build/$program.exe"
    mandoc -T ascii "$source/man/$program.1" | col -bx >"$scratch/$program.txt"
    to_crlf "$scratch/$program.txt" "$stage/$folder/$program.txt"
  done
  to_crlf "$source/README.md" "$stage/$folder/README.txt"
  to_crlf "$source/LICENSE" "$stage/$folder/LICENSE.txt"
  # Members in a fixed order, each stamped with the commit's time, without the extra fields
  # (owners, Unix times) that zip would otherwise take from the build machine.
  find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  local zip=$out/$folder.zip
  (cd "$stage" && find "$folder" -type f | sort | zip -X -D -9 -q "$zip" -@)
  echo "$(basename "$zip"): $(unzip -Z1 "$zip" | tr '\n' ' ')"
}

for target in "${targets[@]}"; do
  echo "== $target"
  if [[ $target == windows ]]; then windows_zip; else debian_package "$target"; fi
done

(cd "$out" && shopt -s nullglob && artifacts=(*.deb *.zip *.tar.gz) &&
  sha256sum -- "${artifacts[@]}" >SHA256SUMS)
echo "== $out"
(cd "$out" && ls -l --time-style=+ -- * | awk '{print $5, $NF}')
