#!/usr/bin/env bash
# Checks every artifact of a release the way a user meets it:
#
#   .ci/release-check.sh DIST_DIR NATIVE_BUILD_DIR
#
# - SHA256SUMS names exactly the artifacts and holds their sums;
# - each .deb: lintian reports no errors and no warnings; Architecture, Depends and the ELF
#   machine of its programs are its architecture's, linked dynamically; unpacked, its programs
#   run under that architecture's qemu-user on the cross-target check input and give the native
#   programs' output byte for byte (NATIVE_BUILD_DIR/tesk and varu);
# - the amd64 package installed with dpkg -i: `man tesk` shows the page, the programs run from
#   PATH, and dpkg -r leaves none of its files behind (this needs root, or sudo);
# - each static tarball: exactly its files, owned by root; its programs statically linked, run
#   with nothing of this machine's libraries reachable (natively for x86, else under qemu-user
#   given an empty directory for the target's root) on the check input, giving the native output
#   byte for byte; the x86-64 one unpacked into a home's ~/.local finds its programs on PATH and
#   its pages for man;
# - each RPM: rpmlint reports no errors and no warnings (.ci/rpmlint.toml: the few it is told to
#   pass, each with its reason); it requires nothing but the C library; installed into a scratch
#   root with rpm --root, its programs are in /usr/bin and its pages in /usr/share/man/man1, run
#   there, and rpm -e leaves none of its files;
# - every Linux program of them all passes hardening-check, less what it cannot see (below);
# - the zip: exactly its files, its texts with CR LF, and its programs under wine giving the
#   native output with CR LF.
#
# WINEPREFIX, when set, is the wine prefix to use (CI passes the cross build's); otherwise one is
# made in the scratch directory.
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 DIST_DIR NATIVE_BUILD_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dist=$(realpath "$1")
native=$(realpath "$2")
cd "$root"
source .ci/targets.sh

.ci/install-packages.sh cmake g++ lintian qemu-user wine wine64 unzip man-db file dpkg-dev \
  devscripts binutils rpm rpmlint

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesk-varu-release-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

version=$(sed -n 's/^project(tesk_varu VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
check_dir=$root/build-cross-check
tests/cross/make-check-input.sh "$check_dir"
input=$check_dir/input.txt

# --- The checksums --------------------------------------------------------------------------
(cd "$dist" && sha256sum --check --quiet SHA256SUMS) || fail "SHA256SUMS does not match"
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | sort)
present=$(cd "$dist" && ls | grep -v '^SHA256SUMS$' | sort)
[[ $listed == "$present" ]] || fail "SHA256SUMS lists"$'\n'"$listed"$'\n'"but the directory holds"$'\n'"$present"

# --- Running the programs -------------------------------------------------------------------
# The qemu-user command of a Debian architecture, with the directory of its loader and libraries
# (nothing for amd64, which runs here).
emulator_of() {
  [[ $1 == amd64 ]] || echo "$(target_column runner release="$1") -L /usr/$(target_column toolchain release="$1")"
}

# The answers the manual pages show, from the programs TESK and VARU started with the words after
# them in front (an emulator); WHAT names them in a failure.
check_answers() {
  local what=$1 tesk=$2 varu=$3
  shift 3
  [[ $(printf '1000\n0\n' | "$@" "$tesk") == *"Ans:25.400000"*"Ans:0.000000" ]] || fail "$what: tesk"
  [[ $(printf '25.4\n0\n' | "$@" "$varu") == *"Ans:1000.000000"*"Ans:0.000000" ]] || fail "$what: varu"
}

# --- Hardening --------------------------------------------------------------------------------
# hardening-check on each Linux program of the release, less what it cannot see there:
# - control-flow protection, everywhere: it looks for the x86 IBT and SHSTK property only, which
#   the linker gives a program only when every object linked has it, and Debian 12's C library
#   start files (crt1.o, crti.o) have not, so no Debian 12 program has it. .ci/release.sh checks
#   instead that every object of the programs has the x86 or arm64 (BTI, PAC) property.
# - fortified calls, outside x86-64: there the programs' only fortifiable calls copy into
#   buffers whose size the compiler cannot know (the output buffer, read's), or are the statically
#   linked C++ library's own, built without it; so it finds only unprotected ones. The x86-64
#   programs, from the same flags, have protected ones (the vector code's copies into fixed
#   blocks).
# - in a static tarball, the stack protector: a stripped static program keeps no symbol to find
#   it by (the same objects are in the .deb, where it is found); and where the program is static
#   but not static-pie (Debian's C library has its start file for static-pie, rcrt1.o, only for
#   amd64, i386 and arm64), PIE and immediate binding: nothing is loaded or bound at run time.
check_hardening() {
  local program=$1 description
  description=$(file -b "$program")
  local options=(--nocfprotection)
  [[ $description == *x86-64* ]] || options+=(--nofortify)
  [[ $description == *"statically linked"* ]] && options+=(--nopie --nobindnow)
  [[ $description == *static* ]] && options+=(--nostackprotector)
  # Its stack clash look says "unknown" for every program, never a failure: no stack frame here
  # is large enough to need a probe, and this machine's objdump cannot disassemble the other
  # architectures (it says so on standard error, left out).
  hardening-check --quiet "${options[@]}" "$program" 2>/dev/null || fail "$program: hardening-check"
}

# --- Each Debian package --------------------------------------------------------------------
# Per architecture, what `file` calls the machine; the emulator (qemu-user's program, with the
# directory of the target's loader and libraries) comes from .ci/targets.sh.
declare -A machines=([amd64]="x86-64" [i386]="Intel 80386" [arm64]="ARM aarch64" [armhf]="ARM, EABI5"
  [armel]="ARM, EABI5" [ppc64el]="64-bit PowerPC" [riscv64]="RISC-V" [s390x]="IBM S/390"
  [mips64el]="MIPS, MIPS64" [mipsel]="MIPS, MIPS32")

check_deb() {
  local deb=$1 architecture
  architecture=$(basename "$deb" .deb)
  architecture=${architecture##*_}
  echo "== $(basename "$deb")"
  # This package is not uploaded to Debian, so there is no bug (an ITP) for its first changelog
  # entry to close.
  lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" ||
    fail "$deb: lintian reports errors or warnings"

  [[ $(dpkg-deb -f "$deb" Architecture) == "$architecture" ]] ||
    fail "$deb: Architecture is $(dpkg-deb -f "$deb" Architecture)"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ $depends =~ ^libc6(:$architecture)?\ \(\>=\ [0-9.]+\)$ ]] ||
    fail "$deb: Depends is '$depends', expected the C library of $architecture only"

  local unpacked=$scratch/$architecture program
  dpkg-deb -x "$deb" "$unpacked"
  local emulator=()
  read -r -a emulator < <(emulator_of "$architecture") || true
  for program in tesk varu; do
    check_hardening "$unpacked/usr/bin/$program"
    local description
    description=$(file -b "$unpacked/usr/bin/$program")
    [[ $description == *"${machines[$architecture]}"*"dynamically linked"* ]] ||
      fail "$deb: $program is $description"
    tests/cross/compare.sh "$scratch/compare-$architecture-$program" "$input" \
      "$native/$program" "$unpacked/usr/bin/$program" "${emulator[@]}" ||
      fail "$deb: $program's output differs from the native one"
  done
}

# The amd64 package as a user installs it.
check_install() {
  local deb=$1
  echo "== dpkg -i $(basename "$deb")"
  if dpkg-query -W -f='${db:Status-Status}' tesk-varu 2>/dev/null | grep -qx installed; then
    fail "tesk-varu is installed on this machine already: the install check would replace it"
    return
  fi
  "${sudo[@]}" dpkg -i "$deb" || { fail "dpkg -i $deb"; return; }
  [[ $(command -v tesk) == /usr/bin/tesk && $(command -v varu) == /usr/bin/varu ]] ||
    fail "tesk and varu are not on PATH as /usr/bin/tesk and /usr/bin/varu"
  check_answers "from PATH" tesk varu
  local page
  page=$(MANWIDTH=80 man tesk 2>&1) || fail "man tesk fails"
  [[ $page == *"tesk - convert lengths from mils to millimetres"* ]] || fail "man tesk does not show the page"
  local files
  files=$(dpkg-query -L tesk-varu)
  "${sudo[@]}" dpkg -r tesk-varu || fail "dpkg -r tesk-varu"
  # Without configuration files to keep, dpkg forgets the package altogether.
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' tesk-varu 2>/dev/null || true)
  [[ -z $status || $status == not-installed ]] || fail "dpkg still holds tesk-varu as $status"
  local path
  while read -r path; do
    # Directories the system shares with other packages stay; the package's own go.
    if [[ -f $path || -L $path || ($path == */tesk-varu && -e $path) ]]; then
      fail "dpkg -r left $path"
    fi
  done <<<"$files"
}

# --- Each static tarball --------------------------------------------------------------------
check_tarball() {
  local tarball=$1 folder architecture
  folder=$(basename "$tarball" .tar.gz)
  architecture=${folder%-linux}
  architecture=${architecture##*-}
  echo "== $(basename "$tarball")"
  local expected actual
  expected=$(printf "$folder/%s\n" "" LICENSE README.md bin/ bin/tesk bin/varu share/ share/man/ \
    share/man/man1/ share/man/man1/tesk.1 share/man/man1/varu.1)
  actual=$(tar -tzf "$tarball")
  [[ $actual == "$expected" ]] || fail "$tarball holds"$'\n'"$actual"
  [[ -z $(tar --numeric-owner -tvzf "$tarball" | awk '$2 != "0/0"') ]] || fail "$tarball: not all owned by 0/0"
  local unpacked=$scratch/tarball-$architecture
  mkdir -p "$unpacked" "$scratch/empty-root"
  tar -xzf "$tarball" -C "$unpacked"
  # x86 programs run here as they are; the others under qemu-user, whose root for the target's
  # files is an empty directory.
  local emulator=()
  case $architecture in
    x86_64 | i686) ;;
    *) emulator=("$(target_column runner tarball="$architecture")" -L "$scratch/empty-root") ;;
  esac
  local program description
  for program in tesk varu; do
    local path=$unpacked/$folder/bin/$program
    description=$(file -b "$path")
    [[ $description == *"statically linked"* || $description == *"static-pie linked"* ]] ||
      fail "$tarball: $program is $description"
    ! readelf -d "$path" | grep -q NEEDED || fail "$tarball: $program needs a shared library"
    check_hardening "$path"
    tests/cross/compare.sh "$scratch/compare-$architecture-static-$program" "$input" \
      "$native/$program" "$path" "${emulator[@]}" ||
      fail "$tarball: $program's output differs from the native one"
  done
  [[ $architecture == x86_64 ]] || return 0
  # As the README tells a user to install it.
  local home=$scratch/home
  mkdir -p "$home/.local"
  tar -xzf "$tarball" -C "$home/.local" --strip-components=1
  local user=(env HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin")
  [[ $("${user[@]}" sh -c 'command -v tesk') == "$home/.local/bin/tesk" ]] || fail "$tarball: tesk not on PATH"
  check_answers "$tarball, from PATH" tesk varu "${user[@]}"
  [[ $("${user[@]}" man -w tesk 2>&1) == "$home/.local/share/man/man1/tesk.1" ]] ||
    fail "$tarball: man does not find tesk.1 in ~/.local"
}

# --- Each RPM -------------------------------------------------------------------------------
# What a package may require: the C library, its loader, and rpm's own features.
rpm_c_library='^(libc\.so\.6|ld-linux[-a-z0-9_]*\.so\.[0-9]+)(\(.*\))?(\(64bit\))?$|^rtld\(GNU_HASH\)$|^rpmlib\('

check_rpm() {
  local file=$1 architecture
  architecture=$(basename "$file" .rpm)
  architecture=${architecture##*.}
  echo "== $(basename "$file")"
  local report
  report=$(rpmlint -c .ci/rpmlint.toml "$file" 2>&1) || true
  [[ $report == *" 0 errors, 0 warnings,"* ]] || fail "$file: rpmlint reports"$'\n'"$report"
  local others
  others=$(rpm -qpR "$file" | grep -Ev "$rpm_c_library" || true)
  [[ -z $others ]] || fail "$file requires more than the C library: $others"

  local root=$scratch/rpm-root-$architecture
  mkdir -p "$root"
  # --force-debian: Debian's rpm would otherwise warn that it is no way to install packages on
  # Debian. --nodeps: the scratch root has no C library package to satisfy them; --ignorearch:
  # this machine installs any architecture's files.
  rpm --root "$root" --initdb
  local rpm=(rpm --root "$root" --force-debian)
  "${rpm[@]}" -i --nodeps --ignorearch "$file" || { fail "rpm -i $file"; return; }
  local program
  for program in tesk varu; do
    [[ -x $root/usr/bin/$program ]] || fail "$file: no /usr/bin/$program"
    [[ -f $root/usr/share/man/man1/$program.1.gz ]] || fail "$file: no /usr/share/man/man1/$program.1.gz"
    check_hardening "$root/usr/bin/$program"
  done
  local emulator=()
  read -r -a emulator < <(emulator_of "$(target_column release rpm="$architecture")") || true
  check_answers "$file" "$root/usr/bin/tesk" "$root/usr/bin/varu" "${emulator[@]}"
  [[ $(MANWIDTH=80 man -l "$root/usr/share/man/man1/tesk.1.gz" 2>&1) == *"tesk - convert lengths from mils to millimetres"* ]] ||
    fail "$file: man does not show tesk's page"
  local files path
  files=$("${rpm[@]}" -ql tesk-varu)
  "${rpm[@]}" -e tesk-varu || fail "rpm -e tesk-varu ($file)"
  ! "${rpm[@]}" -q tesk-varu >/dev/null || fail "$file: still installed after rpm -e"
  while read -r path; do
    [[ ! -e $root$path ]] || fail "rpm -e left $path ($file)"
  done <<<"$files"
}

# --- The Windows zip ------------------------------------------------------------------------
check_zip() {
  local zip=$1 folder
  folder=$(basename "$zip" .zip)
  echo "== $(basename "$zip")"
  local expected actual
  expected=$(printf "$folder/%s\n" LICENSE.txt README.txt tesk.exe tesk.txt varu.exe varu.txt)
  actual=$(unzip -Z1 "$zip")
  [[ $actual == "$expected" ]] || fail "$zip holds"$'\n'"$actual"
  unzip -q "$zip" -d "$scratch/zip"
  local text
  for text in LICENSE README tesk varu; do
    # Every line ends in CR LF: as many CR LF as LF, and no CR elsewhere.
    local file=$scratch/zip/$folder/$text.txt
    [[ $(grep -c $'\r$' "$file") == $(wc -l <"$file") && $(tr -cd '\r' <"$file" | wc -c) == $(wc -l <"$file") ]] ||
      fail "$text.txt does not end every line with CR LF"
  done
  grep -q "tesk - convert lengths" "$scratch/zip/$folder/tesk.txt" || fail "tesk.txt is not the manual page"
  local prefix=${WINEPREFIX:-$scratch/wine-prefix}
  local wine=(env WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= WINEPREFIX="$prefix" wine)
  WINEPREFIX=$prefix wineserver -p || true
  "${wine[@]}" wineboot --init
  local program
  for program in tesk varu; do
    tests/cross/compare.sh --crlf "$scratch/compare-windows-$program" "$input" "$native/$program" \
      "$scratch/zip/$folder/$program.exe" "${wine[@]}" ||
      fail "$program.exe's output differs from the native one"
  done
  WINEPREFIX=$prefix wineserver -k || true
}

for deb in "$dist"/tesk-varu_"$version"-1_*.deb; do
  [[ -f $deb ]] && check_deb "$deb"
done
if [[ -f $dist/tesk-varu_$version-1_amd64.deb ]]; then
  check_install "$dist/tesk-varu_$version-1_amd64.deb"
fi
for tarball in "$dist"/tesk-varu-"$version"-*-linux.tar.gz; do
  [[ -f $tarball ]] && check_tarball "$tarball"
done
for rpm in "$dist"/tesk-varu-"$version"-1.*.rpm; do
  [[ -f $rpm ]] && check_rpm "$rpm"
done
zip=$dist/tesk-varu-$version-windows-x86_64.zip
[[ -f $zip ]] && check_zip "$zip"

if ((failures > 0)); then
  echo "release check: $failures failure(s)" >&2
  exit 1
fi
echo "release check: passed ($(cd "$dist" && ls | grep -vc '^SHA256SUMS$') artifacts)"
