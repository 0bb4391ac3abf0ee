#!/usr/bin/env bash
# Start-up of each console program: from exec to exit at the end of a short
# typed input, against startup_baseline making the same number of block
# reads of standard input and block writes of standard output (counted with
# strace). Medians of wall time and peak memory, runs in turns.
#
#   run_benchmark.sh MEASURE_PAIR STARTUP_BASELINE WORK PROGRAM... [RUNS=N]
set -euo pipefail
export LC_ALL=C
source "$(dirname "$0")/../measure.sh"

measure=$1
baseline=$2
work=$3
shift 3
runs=${RUNS:-301}
mkdir -p "$work"

source "$(dirname "$0")/typed_inputs.sh"

# The block reads of standard input and writes of standard output of a run.
count_calls() {
  local program=$1 input=$2 trace=$work/trace.txt
  strace -o "$trace" -e trace=read,write "$program" <"$input" >/dev/null || true
  echo "$(grep -c '^read(0,' "$trace") $(grep -c '^write(1,' "$trace")"
}

printf '%-10s %8s %8s %7s %8s %8s %7s %s %s\n' program "ours us" "base us" \
  ratio "ours KiB" "base KiB" ratio "reads writes" "ours ins / base ins"
for program in "$@"; do
  name=$(basename "$program")
  input=$work/$name.input
  printf '%s' "${typed[$name]}" >"$input"
  read -r reads writes < <(count_calls "$program" "$input")
  line=$("$measure" "$name" "$runs" "$input" "$program" -- \
    "$baseline" "$reads" "$writes")
  ours=$(instructions "" "$input" /dev/null "$program")
  base=$(instructions "" "$input" /dev/null "$baseline" "$reads" "$writes")
  echo "$line $reads $writes $ours / $base"
done
echo "goal: time and peak memory within 1.2x of the baseline"
