#!/usr/bin/env bash
# Prints the version of the source tree SOURCE_DIR (this checkout unless given), which has one
# home: the project version in CMakeLists.txt. Fails, saying where, when what is written beside
# it by hand disagrees: the Debian changelog's newest entry (VERSION-1) and the .TH line of every
# manual page ("tesk-varu VERSION").
#
#   .ci/check-version.sh [SOURCE_DIR]
set -euo pipefail

source=${1:-$(dirname "${BASH_SOURCE[0]}")/..}
fail() {
  echo "version: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(tesk_varu VERSION \([0-9][0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[[ -n $version ]] || fail "no project version found in CMakeLists.txt"
changelog=$(sed -n '1s/^tesk-varu (\([^)]*\)).*/\1/p' "$source/cmake/debian/changelog")
[[ $changelog == "$version-1" ]] ||
  fail "cmake/debian/changelog starts with '$changelog'; the project version $version wants $version-1"
for page in "$source"/man/*.1; do
  th=$(grep -m 1 '^\.TH ' "$page")
  [[ $th == *"\"tesk-varu $version\""* ]] ||
    fail "man/$(basename "$page"): '$th' does not name tesk-varu $version, the project version"
done
echo "$version"
