#!/usr/bin/env bash
# The Windows build's vector code must not move 32- or 64-byte registers to or from the stack with
# aligned moves: the Windows x86-64 stack is aligned to 16 bytes only, and mingw does not realign
# it for AVX or AVX-512, so such a move faults on most calls. Disassembles the library of a build and
# fails when any aligned 32- or 64-byte move has a stack address:
#   .ci/check-aligned-spills.sh BUILD_DIR OBJDUMP
set -euo pipefail

library=$1/conversion/libconversion.a
objdump=$2
[[ -f $library ]] || { echo "no library at $library" >&2; exit 2; }
vector=$("$objdump" -d "$library" | grep -cE '%[yz]mm' || true)
spills=$("$objdump" -d "$library" | grep -E 'vmov(dqa|dqa32|dqa64|aps|apd|ntdq|ntdqa|ntps|ntpd)[[:space:]].*%[yz]mm' |
  grep -E '\(%r[sb]p\)' || true)
if [[ -n $spills ]]; then
  echo "aligned 32- or 64-byte moves to or from the stack:" >&2
  echo "$spills" >&2
  exit 1
fi
echo "no aligned 32- or 64-byte stack moves among $vector instructions on 32- and 64-byte registers"
