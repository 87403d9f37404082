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

.ci/install-packages.sh cmake g++ lintian qemu-user wine wine64 unzip man-db file dpkg-dev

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

# --- Each Debian package --------------------------------------------------------------------
# Per architecture, what `file` calls the machine; the emulator (qemu-user's program, with the
# directory of the target's loader and libraries) comes from .ci/targets.sh.
declare -A machines=([amd64]="x86-64" [i386]="Intel 80386" [arm64]="ARM aarch64" [armhf]="ARM, EABI5"
  [ppc64el]="64-bit PowerPC" [riscv64]="RISC-V" [s390x]="IBM S/390")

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
  [[ $architecture == amd64 ]] || emulator=("$(target_column runner release="$architecture")" -L
    "/usr/$(target_column toolchain release="$architecture")")
  for program in tesk varu; do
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
  [[ $(printf '1000\n0\n' | tesk) == *"Ans:25.400000"*"Ans:0.000000" ]] || fail "tesk from PATH"
  [[ $(printf '25.4\n0\n' | varu) == *"Ans:1000.000000"*"Ans:0.000000" ]] || fail "varu from PATH"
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
zip=$dist/tesk-varu-$version-windows-x86_64.zip
[[ -f $zip ]] && check_zip "$zip"

if ((failures > 0)); then
  echo "release check: $failures failure(s)" >&2
  exit 1
fi
echo "release check: passed ($(cd "$dist" && ls | grep -vc '^SHA256SUMS$') artifacts)"
