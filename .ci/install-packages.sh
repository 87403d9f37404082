#!/usr/bin/env bash
# Installs those of the Debian packages named on the command line that are missing (as dpkg -s
# tells), so that a prepared machine goes straight on without the network:
#   .ci/install-packages.sh PACKAGE...
set -euo pipefail

missing=()
for package in "$@"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  echo "all present: $*"
  exit 0
fi
echo "installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
"${sudo[@]}" apt-get update </dev/null
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends \
  "${missing[@]}" </dev/null
