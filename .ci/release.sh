#!/usr/bin/env bash
# Builds a release from the commit checked out, into OUT_DIR (dist/ unless given):
#
#   .ci/release.sh [OUT_DIR]
#
#   tesk-varu_VERSION-1_ARCH.deb           for amd64, i386, arm64, armhf, armel, ppc64el, riscv64,
#                                          s390x, mips64el, mipsel
#   tesk-varu-VERSION-ARCH-linux.tar.gz    static programs, manual pages, README, LICENSE, for
#                                          x86_64, i686, aarch64, armv7, ppc64le, riscv64, s390x
#   tesk-varu-VERSION-1.ARCH.rpm           for x86_64, aarch64
#   tesk-varu-VERSION-windows-x86_64.zip   tesk.exe, varu.exe, README, LICENSE, manual pages (CR LF)
#   tesk-varu-VERSION.tar.gz               the source, from git archive
#   SHA256SUMS                             over all of them
#
# Everything is built from the source archive itself, unpacked in a scratch directory, so what
# is not committed is not in the release. The same commit gives the same bytes wherever and
# whenever it is built: every time stamp is the commit's, and no build path gets into a file.
# Every Linux program is built with the hardening flags Debian gives its own packages. The
# targets and their names are .ci/targets.sh's.
# The version has one home, the project version in CMakeLists.txt; the Debian changelog's newest
# entry and the manual pages' .TH lines must name it, or no release is built.
#
# RELEASE_TARGETS (blank-separated Debian architectures and "windows") limits the run to some of
# the artifacts (an architecture's .deb, tarball and RPM go together); the source archive and
# SHA256SUMS are always made.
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
packages=(cmake g++ make git gzip dpkg-dev file binutils rpm)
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

# --- The hardening flags -------------------------------------------------------------------
# What Debian gives its own packages for the target's architecture (dpkg-buildflags with every
# hardening feature: stack protector, fortified calls, RELRO and immediate binding; PIE is the
# compiler's default), less its -g -O2, since the build type sets the optimisation. Debian 12's
# dpkg does not add yet what newer ones do, so these are added where the compiler takes them:
# stack clash protection, and the control-flow protection of x86 (CET) and arm64 (PAC and BTI).
# Prints CMake's arguments for them, one a line.
hardening_arguments() {
  local architecture=$1 compiler=$2
  local -x DEB_HOST_ARCH=$architecture DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-all"
  local -x DEB_CPPFLAGS_MAINT_STRIP="" DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
  local compile link flag
  compile="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  link=$(dpkg-buildflags --get LDFLAGS)
  for flag in -fstack-clash-protection -fcf-protection -mbranch-protection=standard; do
    if echo 'int main() {}' | "$compiler" -Werror "$flag" -x c++ - -o /dev/null 2>/dev/null; then
      compile+=" $flag"
    fi
  done
  echo "-DCMAKE_CXX_FLAGS=$compile"
  echo "-DCMAKE_EXE_LINKER_FLAGS=$link"
}

# The control-flow protection hardening-check cannot see in the programs (.ci/release-check.sh
# says why), seen in what they are linked from: every object built has the property note of its
# architecture's protection.
check_protection_notes() {
  local build=$1 note
  case $(cache_value "$build" CMAKE_CXX_FLAGS) in
    *-fcf-protection*) note="x86 feature: IBT, SHSTK" ;;
    *-mbranch-protection=standard*) note="AArch64 feature: BTI, PAC" ;;
    *) return 0 ;;
  esac
  local object
  while read -r object; do
    # grep -c, not -q: readelf is read to its end, never cut off by a closed pipe.
    readelf -n "$object" | grep -cF "$note" >/dev/null || fail "$object has no '$note' note"
  done < <(find "$build" -name '*.o')
}

# A value of a configured build tree's CMake cache.
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# --- Each Linux architecture: its .deb, its static tarball, its RPM --------------------------
# One build tree an architecture: the .deb's programs, their static twins for the tarball (the
# same objects, linked statically), and the RPM from the same programs.
linux_artifacts() {
  local architecture=$1 toolchain tarball rpm build=$scratch/build-$1
  toolchain=$(toolchain "$1")
  tarball=$(target_column tarball release="$1")
  rpm=$(target_column rpm release="$1")
  local options=() compiler=g++
  if [[ $toolchain != - ]]; then
    options+=(-DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/$toolchain.cmake")
    compiler=$toolchain-g++
    # The i686 cross build of the tests is static, to run without an emulator; a package's
    # programs load the C library as Debian's do.
    [[ $architecture == i386 ]] && options+=(-DI686_DYNAMIC=ON)
  fi
  mapfile -t -O "${#options[@]}" options < <(hardening_arguments "$architecture" "$compiler")
  [[ -n $tarball ]] && options+=(-DTESK_VARU_STATIC_PROGRAMS=ON)
  build_programs "$source" "$build" "${options[@]}"
  echo "hardening: $(cache_value "$build" CMAKE_CXX_FLAGS) | $(cache_value "$build" CMAKE_EXE_LINKER_FLAGS)"
  debian_package "$architecture" "$build"
  if [[ -n $tarball ]]; then
    cmake --build "$build" -j"$jobs" --target tesk_static varu_static
    static_tarball "$tarball" "$build"
  fi
  [[ -z $rpm ]] || rpm_package "$rpm" "$build"
  check_protection_notes "$build"
}

debian_package() {
  local architecture=$1 build=$2
  (cd "$build" && cpack -G DEB -B "$build/package" >"$build/cpack.log") ||
    { cat "$build/cpack.log" >&2 && return 1; }
  local deb=$build/package/tesk-varu_$version-1_$architecture.deb
  [[ -f $deb ]] || fail "cpack made no $(basename "$deb"): $(ls "$build/package")"
  cp "$deb" "$out/"
  echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Architecture), Depends: $(dpkg-deb -f "$deb" Depends)"
}

# tesk-varu-VERSION-ARCH-linux/ with bin/, share/man/man1/, README.md and LICENSE, to unpack into
# a prefix such as ~/.local with --strip-components=1. Names sorted, every stamp the commit's,
# owned by root, the modes set here: the same bytes on every build.
static_tarball() {
  local architecture=$1 build=$2 folder=$name-$1-linux
  local stage=$scratch/tarball-$1 program
  rm -rf "$stage"
  install -d -m 0755 "$stage/$folder/bin" "$stage/$folder/share/man/man1"
  for program in tesk varu; do
    "$(cache_value "$build" CMAKE_STRIP)" -o "$stage/$folder/bin/$program" "$build/static/$program"
    chmod 0755 "$stage/$folder/bin/$program"
    install -m 0644 "$source/man/$program.1" "$stage/$folder/share/man/man1/"
  done
  install -m 0644 "$source/README.md" "$source/LICENSE" "$stage/$folder/"
  local file=$out/$folder.tar.gz
  tar -C "$stage" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --format=gnu -cf - "$folder" | gzip -9n >"$file"
  echo "$(basename "$file"): $(file -b "$stage/$folder/bin/tesk" | cut -d, -f1-2,4)"
}

# The RPM, from the programs of the .deb (rpmbuild stamps it with SOURCE_DATE_EPOCH).
rpm_package() {
  local architecture=$1 build=$2
  (cd "$build" && cpack -G RPM -B "$build/package" >"$build/cpack-rpm.log" 2>&1) ||
    { cat "$build/cpack-rpm.log" >&2 && return 1; }
  local file=$build/package/tesk-varu-$version-1.$architecture.rpm
  [[ -f $file ]] || fail "cpack made no $(basename "$file"): $(ls "$build/package")"
  cp "$file" "$out/"
  echo "$(basename "$file"): requires $(rpm -qpR "$file" | grep -v '^rpmlib(' | paste -sd ' ')"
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
  if [[ $target == windows ]]; then windows_zip; else linux_artifacts "$target"; fi
done

(cd "$out" && shopt -s nullglob && artifacts=(*.deb *.rpm *.zip *.tar.gz) &&
  sha256sum -- "${artifacts[@]}" >SHA256SUMS)
echo "== $out"
(cd "$out" && ls -l --time-style=+ -- * | awk '{print $5, $NF}')
