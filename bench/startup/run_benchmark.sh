#!/usr/bin/env bash
# Start-up of each console program: from exec to exit at the end of a short
# typed input, against startup_baseline making the same number of block
# reads of standard input and block writes of standard output (counted with
# strace). Medians of wall time and peak memory, runs in turns.
#
#   run_benchmark.sh MEASURE_PAIR STARTUP_BASELINE WORK PROGRAM... [RUNS=N]
set -euo pipefail
export LC_ALL=C

measure=$1
baseline=$2
work=$3
shift 3
runs=${RUNS:-301}
mkdir -p "$work"

# What a user types at each program, then the end of input.
declare -A typed=(
  [nameinit]=$'Ivan Petrov Ivanov\n\n'
  [namesub]=$'Pelisa Dorotarbeka\n\n'
  [nameedit]=$'\n'
  [tripbook]=$'1\nSofia\nVarna\n443.5\n25.40\n1 3 2024\n8\n1 3 2024\n14\n\n'
)

# The block reads of standard input and writes of standard output of a run.
count_calls() {
  local program=$1 input=$2 trace=$work/trace.txt
  strace -o "$trace" -e trace=read,write "$program" <"$input" >/dev/null || true
  echo "$(grep -c '^read(0,' "$trace") $(grep -c '^write(1,' "$trace")"
}

printf '%-10s %8s %8s %7s %8s %8s %7s %s\n' program "ours us" "base us" \
  ratio "ours KiB" "base KiB" ratio "reads writes"
for program in "$@"; do
  name=$(basename "$program")
  input=$work/$name.input
  printf '%s' "${typed[$name]}" >"$input"
  read -r reads writes < <(count_calls "$program" "$input")
  line=$("$measure" "$name" "$runs" "$input" "$program" -- \
    "$baseline" "$reads" "$writes")
  echo "$line $reads $writes"
done
echo "goal: time and peak memory within 1.2x of the baseline"
