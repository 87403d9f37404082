#!/bin/bash
# Builds the Debian package in BUILD_DIR and checks it the way a user meets it: lintian finds no
# errors, the files land where Debian expects them, the unpacked programs give the exact answers
# their manual pages show, and the manual pages render without warnings.
#
# Usage: .ci/package-check.sh BUILD_DIR
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(realpath -m "$1")
source_dir=$(realpath "$(dirname "$0")/..")

# Tools, installed only when missing so that a prepared machine needs no network.
needed=(cmake g++ make binutils file dpkg-dev gzip lintian mandoc groff-base man-db)
"$source_dir/.ci/install-packages.sh" "${needed[@]}"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The package.
[[ -f $build/CMakeCache.txt ]] || cmake -S "$source_dir" -B "$build"
cmake --build "$build" --target tesk varu
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$build/package")
debs=("$build"/package/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "FAIL: expected one .deb in $build/package, found: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}
echo "package: $deb"

# The control fields. The version is the project's with the Debian revision.
cpack_setting() {
  sed -n "s/^set($1 \"\(.*\)\")\$/\1/p" "$build/CPackConfig.cmake"
}
version="$(cpack_setting CPACK_PACKAGE_VERSION)-$(cpack_setting CPACK_DEBIAN_PACKAGE_RELEASE)"
check_field() {
  local actual
  actual=$(dpkg-deb -f "$deb" "$1")
  [[ $actual == "$2" ]] || fail "control field $1 is '$actual', expected '$2'"
}
check_field Package tesk-varu
check_field Version "$version"
check_field Architecture "$(dpkg --print-architecture)"
check_field Section utils
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "control field Maintainer is empty"
[[ $(dpkg-deb -f "$deb" Depends) == *libc6* ]] || fail "Depends does not name libc6"

# The contents: exactly these files, nothing from the build tree.
expected_files='./usr/bin/tesk
./usr/bin/varu
./usr/share/doc/tesk-varu/changelog.Debian.gz
./usr/share/doc/tesk-varu/copyright
./usr/share/man/man1/tesk.1.gz
./usr/share/man/man1/varu.1.gz'
actual_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[[ $actual_files == "$expected_files" ]] ||
  fail "package contents differ:"$'\n'"$(diff <(echo "$expected_files") <(echo "$actual_files"))"

# lintian: errors fail the check; warnings are shown.
echo "lintian:"
lintian --fail-on error "$deb" || fail "lintian reports errors"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
bin=$scratch/root/usr/bin
man1=$scratch/root/usr/share/man/man1

# The changelog's newest entry is this version.
changelog_version=$(zcat "$scratch/root/usr/share/doc/tesk-varu/changelog.Debian.gz" |
  sed -n '1s/^tesk-varu (\([^)]*\)).*/\1/p')
[[ $changelog_version == "$version" ]] ||
  fail "changelog.Debian.gz starts with version '$changelog_version', expected '$version'"

# Runs an unpacked program on INPUT and compares the exact bytes of standard output and
# standard error, and the exit status.
# Usage: expect PROGRAM INPUT STDOUT STDERR STATUS
expect() {
  local program=$1 input=$2 stdout=$3 stderr=$4 status=$5 actual_status=0
  printf '%s' "$input" | "$bin/$program" >"$scratch/out" 2>"$scratch/err" || actual_status=$?
  local label="$program on $(printf '%q' "$input")"
  cmp -s "$scratch/out" <(printf '%s' "$stdout") ||
    fail "$label: standard output differs:"$'\n'"$(diff <(printf '%s' "$stdout") "$scratch/out")"
  cmp -s "$scratch/err" <(printf '%s' "$stderr") ||
    fail "$label: standard error differs:"$'\n'"$(diff <(printf '%s' "$stderr") "$scratch/err")"
  [[ $actual_status -eq $status ]] || fail "$label: exit status $actual_status, expected $status"
}
tesk_prompt='[CONV TESK] Mils->Milimeter, 0=exit:'
varu_prompt='[CONV VARU] Milimeter->Mils, 0=exit:'

# The answers the manual pages show, then end of input and a skipped text.
expect tesk $'1000\n0\n' \
  "$tesk_prompt  Ans:25.400000"$'\n'"$tesk_prompt  Ans:0.000000"$'\n' '' 0
expect tesk $'39.37 -5 1e39\n' \
  "$tesk_prompt  Ans:0.999998"$'\n'"$tesk_prompt  Ans:-0.127000"$'\n'"$tesk_prompt  Ans:Inf"$'\n'"$tesk_prompt"$'\n' \
  '' 0
expect tesk $'12 mm\n' \
  "$tesk_prompt  Ans:0.304800"$'\n'"$tesk_prompt$tesk_prompt"$'\n' \
  $'tesk: not a number: mm\n' 1
expect varu $'1\n25.4\n100\n34.9\n0\n' \
  "$varu_prompt  Ans:39.370079"$'\n'"$varu_prompt  Ans:1000.000000"$'\n'"$varu_prompt  Ans:3937.007812"$'\n'"$varu_prompt  Ans:1374.015747"$'\n'"$varu_prompt  Ans:0.000000"$'\n' \
  '' 0
expect varu $'12.7 -5 1e37\n' \
  "$varu_prompt  Ans:500.000000"$'\n'"$varu_prompt  Ans:-196.850388"$'\n'"$varu_prompt  Ans:Inf"$'\n'"$varu_prompt"$'\n' \
  '' 0

# The manual pages: no warnings from either formatter, and man shows them.
for program in tesk varu; do
  page=$man1/$program.1.gz
  warnings=$(zcat "$page" | groff -ww -z -man 2>&1) || fail "groff fails on $program.1"
  [[ -z $warnings ]] || fail "groff warns on $program.1:"$'\n'"$warnings"
  warnings=$(zcat "$page" | mandoc -T lint 2>&1) || fail "mandoc -T lint fails on $program.1"
  [[ -z $warnings ]] || fail "mandoc warns on $program.1:"$'\n'"$warnings"
  rendered=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "man -l fails on $program.1"
  [[ $rendered == *"$program - convert lengths"*"EXIT STATUS"* ]] ||
    fail "man -l $program.1 does not show the page"
  zcat "$page" | head -n 1 | grep -qF "\"tesk-varu $(cpack_setting CPACK_PACKAGE_VERSION)\"" ||
    fail "$program.1 does not name version $(cpack_setting CPACK_PACKAGE_VERSION) in .TH"
done

if [[ $failures -gt 0 ]]; then
  echo "package check: $failures failure(s)" >&2
  exit 1
fi
echo "package check: passed ($deb)"
