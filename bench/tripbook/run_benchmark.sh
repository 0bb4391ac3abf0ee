#!/usr/bin/env bash
# Whole-process benchmark of tripbook on a generated input of 1000 trips,
# start-up included, read from a file with standard output to a file, and
# through pipes both ways: the wall time of each, the peak memory, the
# instructions, and how they divide between the three sorts and the reading
# and writing of the dialogue.
#
#   run_benchmark.sh INPUT_GENERATOR TRIPBOOK WORK_FOLDER [RUNS]
set -euo pipefail
export LC_ALL=C
source "$(dirname "$0")/../measure.sh"

generator=$1
tripbook=$2
work=$3
runs=${4:-30}
mkdir -p "$work"
input=$work/trips_1000.txt
output=$work/tripbook_output.txt

"$generator" 1000 >"$input"
"$tripbook" <"$input" >"$output"
echo "input: $(wc -c <"$input") bytes; output: $(wc -c <"$output") bytes"

# Wall time of whole runs, in microseconds: the minimum and the median.
from_file() { "$tripbook" <"$input" >"$output"; }
through_pipes() { cat "$input" | "$tripbook" | cat >"$output"; }
for way in from_file through_pipes; do
  times=()
  for ((i = 0; i < runs; i++)); do
    timed_run true "$way"
    times+=("$run_time")
  done
  echo "wall time $way over $runs runs:" \
    "min $(printf '%s\n' "${times[@]}" | sort -n | head -1) us," \
    "median $(printf '%s\n' "${times[@]}" | median) us"
done

/usr/bin/time -f "peak memory: %M KiB" "$tripbook" <"$input" 2>&1 \
  >"$output" | tail -1

total=$(instructions "" "$input" "$output" "$tripbook")
trips=1000
echo "instructions ($instruction_counter): $total, $((total / trips)) per trip;" \
  "output $(md5sum <"$output" | cut -d' ' -f1)"
# The shares, by callgrind.
total=$(instruction_counter=callgrind instructions "" "$input" "$output" \
  "$tripbook")
for part in "*sort_trips*" "enter_trip*" "print_trip*" "runtime::real_text*" \
  "runtime::platform_read*" "runtime::platform_write*"; do
  count=$(instructions "$part" "$input" "$output" "$tripbook")
  share=$((count * 1000 / total))
  echo "  in $part: $count ($((share / 10)).$((share % 10))%)"
done
