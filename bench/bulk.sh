#!/usr/bin/env bash
# Bulk conversion benchmark: tesk and varu against mawk doing the same work (read, convert,
# print six decimals) and against cat copying the programs' output, with interleaved
# repetitions and medians; the same through a pipe into `cat > /dev/null`, against
# `cat OUTPUT | cat > /dev/null`; then peak memory and the cost of a short run against /bin/true.
#
# usage: bench/bulk.sh [--cpus A[,B]] [BUILD_DIR] [COUNT] [REPETITIONS]
#   --cpus A,B  runs every timed command on processor A (taskset), and the reading end of the
#               pipes on B (A + 1 unless given), so that a noisy machine disturbs less.
set -euo pipefail

pin=() pin_reader=()
if [[ ${1:-} == --cpus ]]; then
  command -v taskset >/dev/null || { echo "bulk.sh: --cpus needs taskset (util-linux)" >&2; exit 2; }
  cpu=${2%%,*}
  reader_cpu=$((cpu + 1))
  [[ $2 == *,* ]] && reader_cpu=${2#*,}
  pin=(taskset -c "$cpu") pin_reader=(taskset -c "$reader_cpu")
  shift 2
fi
build=${1:-build}
count=${2:-10000000}
repetitions=${3:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/tesk-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

for tool in mawk /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bulk.sh: needs $tool (apt-get install -y mawk time)" >&2; exit 2; }
done
tesk=$build/tesk
varu=$build/varu
"$build/make_lengths" "$count" >"$work/lengths.txt"
"$build/make_lengths" 10 >"$work/ten.txt"
printf '1\n0\n' >"$work/short.txt"
"$tesk" <"$work/lengths.txt" >"$work/tesk.out"
"$varu" <"$work/lengths.txt" >"$work/varu.out"

run() {
  case $1 in
    tesk | varu) "${pin[@]}" "$build/$1" <"$work/lengths.txt" >/dev/null ;;
    mawk-tesk) "${pin[@]}" mawk '{printf "[CONV TESK] Mils->Milimeter, 0=exit:  Ans:%.6f\n", $1*2.54/100}' \
      "$work/lengths.txt" >/dev/null ;;
    mawk-varu) "${pin[@]}" mawk '{printf "[CONV VARU] Milimeter->Mils, 0=exit:  Ans:%.6f\n", $1/2.54*100}' \
      "$work/lengths.txt" >/dev/null ;;
    cat-tesk | cat-varu) "${pin[@]}" cat "$work/${1#cat-}.out" >/dev/null ;;
    pipe-tesk | pipe-varu)
      "${pin[@]}" "$build/${1#pipe-}" <"$work/lengths.txt" | "${pin_reader[@]}" cat >/dev/null ;;
    pipe-cat-tesk | pipe-cat-varu)
      "${pin[@]}" cat "$work/${1#pipe-cat-}.out" | "${pin_reader[@]}" cat >/dev/null ;;
  esac
}

seconds() {  # command name -> wall seconds of one run
  local start=$EPOCHREALTIME
  run "$1"
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

names=(tesk mawk-tesk cat-tesk pipe-tesk pipe-cat-tesk varu mawk-varu cat-varu pipe-varu pipe-cat-varu)
for ((r = 1; r <= repetitions; r++)); do
  for name in "${names[@]}"; do seconds "$name" >>"$work/$name.times"; done
done
declare -A med
for name in "${names[@]}"; do med[$name]=$(median <"$work/$name.times"); done

echo "machine: $(nproc) cores${pin:+, pinned: ${pin[*]} (pipe readers: ${pin_reader[*]})};" \
  "$count numbers; $repetitions interleaved repetitions (medians)"
for program in tesk varu; do
  awk -v n="$count" -v p="${med[$program]}" -v m="${med[mawk-$program]}" -v c="${med[cat-$program]}" \
      -v name="$program" 'BEGIN {
    printf "%s: %.3f s (%.1f million numbers/s); mawk %.3f s (%.2f million/s); cat of the output %.3f s\n",
           name, p, n / p / 1e6, m, n / m / 1e6, c
    printf "%s: %.1f times faster than mawk; %.2f times the time of cat\n", name, m / p, p / c }'
  awk -v p="${med[pipe-$program]}" -v c="${med[pipe-cat-$program]}" -v name="$program" 'BEGIN {
    printf "%s into a pipe to cat: %.3f s; cat of the output into the same: %.3f s; %.2f times\n",
           name, p, c, p / c }'
done

peak() { /usr/bin/time -f %M "$1" <"$2" 2>&1 >/dev/null | tail -n 1; }
echo "peak memory (KiB): tesk $(peak "$tesk" "$work/ten.txt") for 10 numbers, $(peak "$tesk" "$work/lengths.txt") for $count;" \
     "varu $(peak "$varu" "$work/ten.txt") for 10, $(peak "$varu" "$work/lengths.txt") for $count"

batch() {  # program, runs -> seconds for that many short runs
  local start=$EPOCHREALTIME i
  for ((i = 0; i < $2; i++)); do "$1" <"$work/short.txt" >/dev/null; done
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.5f\n", b - a }'
}
for ((r = 0; r < 9; r++)); do
  batch "$tesk" 200 >>"$work/short-tesk.times"
  batch /bin/true 200 >>"$work/short-true.times"
done
awk -v t="$(median <"$work/short-tesk.times")" -v u="$(median <"$work/short-true.times")" 'BEGIN {
  printf "short run (1 then 0): tesk %.0f us, /bin/true %.0f us: %.2f times\n", t / 200 * 1e6, u / 200 * 1e6, t / u }'
