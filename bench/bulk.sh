#!/usr/bin/env bash
# Bulk conversion benchmark, with interleaved repetitions and medians, for tesk and varu:
# - into /dev/null, against mawk doing the same work (read, convert, print six decimals) and
#   against cat copying the programs' output;
# - into a pipe to `cat > /dev/null`, against plain_writer (bench/) sending the finished output
#   the programs' way (the same output buffer, block size and pipe size) into the same cat, and
#   against `cat OUTPUT | cat`;
# - into a file, against `cat OUTPUT > file` on the same file system;
# then peak memory and the cost of a short run against /bin/true.
#
# usage: bench/bulk.sh [--cpus A[,B]] [--shapes] [--before BUILD_DIR] [--kind KIND] [BUILD_DIR] [COUNT]
#                      [REPETITIONS]
#   --cpus A,B  runs every timed command on processor A (taskset), and the reading end of the
#               pipes on B (A + 1 unless given), so that a noisy machine disturbs less.
#   --before D  times the programs of build D too, interleaved with the others, as the figures
#               before a change (same run, same input).
#   --kind K    times tesk's and varu's loops with the bulk stages of kind K (baseline, avx2,
#               avx512: one the processor runs) through bench/kind_runner, instead of the
#               programs, which take the fastest kind; the rest of the run is the same.
#   --shapes    times each shape of make_shapes instead (COUNT numbers each, a million unless
#               given): tesk and varu (and with --before, build D's) against mawk and against
#               cat copying each program's own output, as a table; every number must get its
#               answer line.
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
shapes=0
if [[ ${1:-} == --shapes ]]; then
  shapes=1
  shift
fi
before=""
if [[ ${1:-} == --before ]]; then
  before=$2
  shift 2
fi
kind=""
if [[ ${1:-} == --kind ]]; then
  kind=$2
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
# This build's program NAME (tesk or varu) as the command to run, in `command`: the program
# itself, or with --kind, kind_runner running the same loop with that kind's bulk stages.
program_command() {
  if [[ -n $kind ]]; then command=("$build/kind_runner" "$1" "$kind"); else command=("$build/$1"); fi
}
if [[ -n $kind ]]; then
  "$build/kind_runner" tesk "$kind" </dev/null >/dev/null || exit 2
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

if ((shapes)); then
  count=${2:-1000000}
  programs=(tesk varu)
  [[ -n $before ]] && programs+=(before-tesk before-varu)
  # mawk converts every field of every line, as the programs take every number.
  mawk_program() {
    local lead
    if [[ $1 == tesk ]]; then lead='[CONV TESK] Mils->Milimeter, 0=exit:  Ans:%.6f\n' factor='*2.54/100'
    else lead='[CONV VARU] Milimeter->Mils, 0=exit:  Ans:%.6f\n' factor='/2.54*100'; fi
    echo "{ for (i = 1; i <= NF; i++) printf \"$lead\", \$i$factor }"
  }
  time_one() {  # shape, name -> wall seconds of one run
    local input=$work/$1.txt start=$EPOCHREALTIME
    case $2 in
      tesk | varu) program_command "$2" && "${pin[@]}" "${command[@]}" <"$input" >/dev/null ;;
      before-*) "${pin[@]}" "$before/${2#before-}" <"$input" >/dev/null ;;
      mawk-*) "${pin[@]}" mawk "$(mawk_program "${2#mawk-}")" "$input" >/dev/null ;;
      cat-*) "${pin[@]}" cat "$work/$1.${2#cat-}.out" >/dev/null ;;
    esac
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
  }
  echo "machine: $(nproc) cores${pin:+, pinned: ${pin[*]}}; $count numbers a shape;" \
    "$repetitions interleaved repetitions (medians, ms)"
  header="| shape | example | tesk | varu |"
  rule="|---|---|---|---|"
  [[ -n $before ]] && header+=" tesk before | varu before |" rule+="---|---|"
  echo "$header mawk (tesk's) | mawk (varu's) | tesk vs mawk | varu vs mawk | cat of tesk's output |" \
    "cat of varu's output | tesk vs cat | varu vs cat |"
  echo "$rule---|---|---|---|---|---|---|---|"
  while IFS=$'\t' read -r shape example; do
    "$build/make_shapes" "$shape" "$count" >"$work/$shape.txt"
    # Every number gets its answer line: the count's, and the zero's.
    for program in "${programs[@]}"; do
      program_command "$program"
      [[ $program == before-* ]] && command=("$before/${program#before-}")
      lines=$("${command[@]}" <"$work/$shape.txt" | grep -c 'Ans:' || true)
      if ((lines != count + 1)); then
        echo "bulk.sh: $program gave $lines answer lines for the $count numbers of $shape (and its 0)" >&2
        exit 1
      fi
    done
    # The programs' output, which cat copies in the same run: the cost of writing it at all.
    "$build/tesk" <"$work/$shape.txt" >"$work/$shape.tesk.out"
    "$build/varu" <"$work/$shape.txt" >"$work/$shape.varu.out"
    names=("${programs[@]}" mawk-tesk mawk-varu cat-tesk cat-varu)
    for ((r = 1; r <= repetitions; r++)); do
      for name in "${names[@]}"; do time_one "$shape" "$name" >>"$work/$shape-$name.times"; done
    done
    declare -A ms=()
    for name in "${names[@]}"; do ms[$name]=$(median <"$work/$shape-$name.times" | awk '{ printf "%.1f", $1 * 1000 }'); done
    row="| $shape | \`$example\` | ${ms[tesk]} | ${ms[varu]} |"
    [[ -n $before ]] && row+=" ${ms[before-tesk]} | ${ms[before-varu]} |"
    row+=" ${ms[mawk-tesk]} | ${ms[mawk-varu]} |"
    row+=$(awk -v t="${ms[tesk]}" -v v="${ms[varu]}" -v mt="${ms[mawk-tesk]}" -v mv="${ms[mawk-varu]}" \
      'BEGIN { printf " %.1fx | %.1fx |", mt / (t > 0 ? t : 1), mv / (v > 0 ? v : 1) }')
    row+=" ${ms[cat-tesk]} | ${ms[cat-varu]} |"
    row+=$(awk -v t="${ms[tesk]}" -v v="${ms[varu]}" -v ct="${ms[cat-tesk]}" -v cv="${ms[cat-varu]}" \
      'BEGIN { printf " %.2fx | %.2fx |", t / (ct > 0 ? ct : 1), v / (cv > 0 ? cv : 1) }')
    echo "$row"
    rm -f "$work/$shape.txt" "$work/$shape.tesk.out" "$work/$shape.varu.out"
  done < <("$build/make_shapes" --list)
  exit 0
fi

"$build/make_lengths" "$count" >"$work/lengths.txt"
"$build/make_lengths" 10 >"$work/ten.txt"
printf '1\n0\n' >"$work/short.txt"
"$build/tesk" <"$work/lengths.txt" >"$work/tesk.out"
"$build/varu" <"$work/lengths.txt" >"$work/varu.out"

run() {
  case $1 in
    tesk | varu) program_command "$1" && "${pin[@]}" "${command[@]}" <"$work/lengths.txt" >/dev/null ;;
    before-tesk | before-varu) "${pin[@]}" "$before/${1#before-}" <"$work/lengths.txt" >/dev/null ;;
    mawk-tesk) "${pin[@]}" mawk '{printf "[CONV TESK] Mils->Milimeter, 0=exit:  Ans:%.6f\n", $1*2.54/100}' \
      "$work/lengths.txt" >/dev/null ;;
    mawk-varu) "${pin[@]}" mawk '{printf "[CONV VARU] Milimeter->Mils, 0=exit:  Ans:%.6f\n", $1/2.54*100}' \
      "$work/lengths.txt" >/dev/null ;;
    cat-tesk | cat-varu) "${pin[@]}" cat "$work/${1#cat-}.out" >/dev/null ;;
    pipe-tesk | pipe-varu)
      program_command "${1#pipe-}"
      "${pin[@]}" "${command[@]}" <"$work/lengths.txt" | "${pin_reader[@]}" cat >/dev/null ;;
    before-pipe-tesk | before-pipe-varu)
      "${pin[@]}" "$before/${1#before-pipe-}" <"$work/lengths.txt" | "${pin_reader[@]}" cat >/dev/null ;;
    pipe-cat-tesk | pipe-cat-varu)
      "${pin[@]}" cat "$work/${1#pipe-cat-}.out" | "${pin_reader[@]}" cat >/dev/null ;;
    pipe-writer-tesk | pipe-writer-varu)
      "${pin[@]}" "$build/plain_writer" "$work/${1#pipe-writer-}.out" | "${pin_reader[@]}" cat >/dev/null ;;
    file-tesk | file-varu)
      program_command "${1#file-}"
      "${pin[@]}" "${command[@]}" <"$work/lengths.txt" >"$work/file.out" ;;
    before-file-tesk | before-file-varu)
      "${pin[@]}" "$before/${1#before-file-}" <"$work/lengths.txt" >"$work/file.out" ;;
    file-cat-tesk | file-cat-varu) "${pin[@]}" cat "$work/${1#file-cat-}.out" >"$work/file.out" ;;
  esac
}

seconds() {  # command name -> wall seconds of one run
  local start=$EPOCHREALTIME
  run "$1"
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
}

names=()
for program in tesk varu; do
  names+=("$program" "mawk-$program" "cat-$program" "pipe-$program" "pipe-writer-$program"
    "pipe-cat-$program" "file-$program" "file-cat-$program")
  [[ -n $before ]] && names+=("before-$program" "before-pipe-$program" "before-file-$program")
done
for ((r = 1; r <= repetitions; r++)); do
  for name in "${names[@]}"; do seconds "$name" >>"$work/$name.times"; done
done
declare -A med
for name in "${names[@]}"; do med[$name]=$(median <"$work/$name.times"); done

# Which bulk stages ran: the unit tests' platform facts say (the programs take no arguments).
stages="not known (no unit_tests in $build)"
if [[ -x $build/unit_tests ]]; then
  stages=$("$build/unit_tests" --gtest_filter='PlatformFacts.*' | sed -n 's/^bulk stages: //p')
fi
echo "machine: $(nproc) cores, $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -n 1)${pin:+, pinned: ${pin[*]} (pipe readers: ${pin_reader[*]})};" \
  "$count numbers; $repetitions interleaved repetitions (medians)"
echo "bulk stages: $stages"
for program in tesk varu; do
  awk -v n="$count" -v p="${med[$program]}" -v m="${med[mawk-$program]}" -v c="${med[cat-$program]}" \
      -v name="$program" 'BEGIN {
    printf "%s: %.3f s (%.1f million numbers/s); mawk %.3f s (%.2f million/s); cat of the output %.3f s\n",
           name, p, n / p / 1e6, m, n / m / 1e6, c
    printf "%s: %.1f times faster than mawk; %.2f times the time of cat\n", name, m / p, p / c }'
  awk -v p="${med[pipe-$program]}" -v w="${med[pipe-writer-$program]}" -v c="${med[pipe-cat-$program]}" \
      -v name="$program" 'BEGIN {
    printf "%s into a pipe to cat: %.3f s; plain_writer of the output into the same: %.3f s (%.2f times); cat of the output: %.3f s (%.2f times)\n",
           name, p, w, p / w, c, p / c }'
  awk -v p="${med[file-$program]}" -v c="${med[file-cat-$program]}" -v name="$program" 'BEGIN {
    printf "%s into a file: %.3f s; cat of the output into the same file: %.3f s; %.2f times\n",
           name, p, c, p / c }'
  if [[ -n $before ]]; then
    awk -v b="${med[before-$program]}" -v p="${med[$program]}" -v bp="${med[before-pipe-$program]}" \
        -v pp="${med[pipe-$program]}" -v bf="${med[before-file-$program]}" -v pf="${med[file-$program]}" \
        -v m="${med[mawk-$program]}" -v c="${med[cat-$program]}" -v name="$program" 'BEGIN {
      printf "%s before (%s): %.3f s (%.1f times mawk, %.2f times cat), into a pipe %.3f s, into a file %.3f s; now %.2f, %.2f and %.2f of those\n",
             name, "'"$before"'", b, m / b, b / c, bp, bf, p / b, pp / bp, pf / bf }'
  fi
done

peak() { /usr/bin/time -f %M "$1" <"$2" 2>&1 >/dev/null | tail -n 1; }
echo "peak memory (KiB): tesk $(peak "$tesk" "$work/ten.txt") for 10 numbers, $(peak "$tesk" "$work/lengths.txt") for $count;" \
     "varu $(peak "$varu" "$work/ten.txt") for 10, $(peak "$varu" "$work/lengths.txt") for $count"
if [[ -n $before ]]; then
  echo "peak memory before (KiB): tesk $(peak "$before/tesk" "$work/ten.txt") for 10 numbers, $(peak "$before/tesk" "$work/lengths.txt") for $count"
fi

batch() {  # program, runs -> seconds for that many short runs
  local start=$EPOCHREALTIME i
  for ((i = 0; i < $2; i++)); do "$1" <"$work/short.txt" >/dev/null; done
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.5f\n", b - a }'
}
for ((r = 0; r < 9; r++)); do
  batch "$tesk" 200 >>"$work/short-tesk.times"
  [[ -n $before ]] && batch "$before/tesk" 200 >>"$work/short-before.times"
  batch /bin/true 200 >>"$work/short-true.times"
done
awk -v t="$(median <"$work/short-tesk.times")" -v u="$(median <"$work/short-true.times")" 'BEGIN {
  printf "short run (1 then 0): tesk %.0f us, /bin/true %.0f us: %.2f times\n", t / 200 * 1e6, u / 200 * 1e6, t / u }'
if [[ -n $before ]]; then
  awk -v t="$(median <"$work/short-before.times")" -v u="$(median <"$work/short-true.times")" 'BEGIN {
    printf "short run before: tesk %.0f us: %.2f times /bin/true\n", t / 200 * 1e6, t / u }'
fi
