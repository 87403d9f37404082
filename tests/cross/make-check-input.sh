#!/bin/bash
# Writes the cross-target check's input to CHECK_DIR/input.txt, with the generator built by the
# host compiler in CHECK_DIR/tools:
#
#   make-check-input.sh CHECK_DIR
set -euo pipefail

check_dir=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cmake -S "$here" -B "$check_dir/tools" >/dev/null
cmake --build "$check_dir/tools" -j"$(nproc)" >/dev/null
"$check_dir/tools/make_cross_inputs" >"$check_dir/input.txt"
echo "$(wc -l <"$check_dir/input.txt") lines, $(wc -c <"$check_dir/input.txt") bytes"
