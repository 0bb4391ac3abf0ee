# What the benchmark scripts share: the instructions of one run, a ratio,
# and two sides run in pairs with their timing columns. Source it.

# perf where the machine gives it the counter (a virtual machine may not);
# callgrind otherwise. The two agree within 1%.
if perf stat -x, -e instructions:u true 2>&1 >/dev/null | grep -q '^[0-9]'; then
  instruction_counter=perf
else
  instruction_counter=callgrind
fi

# User-space instructions of one run of COMMAND, with INPUT as its standard
# input and OUTPUT as its standard output; with a PATTERN, only while a
# function that matches it is active (callgrind's --toggle-collect).
#
#   instructions PATTERN INPUT OUTPUT COMMAND...
instructions() {
  local pattern=$1 input=$2 output=$3 record
  shift 3
  record=$(mktemp)
  if [ -z "$pattern" ] && [ "$instruction_counter" = perf ]; then
    perf stat -x, -e instructions:u -o "$record" -- "$@" <"$input" >"$output"
    sed -n 's/^\([0-9]*\),.*instructions:u.*/\1/p' "$record"
  else
    local toggle=()
    [ -n "$pattern" ] && toggle=(--toggle-collect="$pattern")
    valgrind --tool=callgrind --callgrind-out-file="$record" "${toggle[@]}" \
      "$@" <"$input" >"$output" 2>/dev/null
    sed -n 's/^totals: \([0-9]*\).*/\1/p' "$record"
  fi
  rm -f "$record"
}

# A / B with DECIMALS decimals (two when not given), rounded, and an "x".
ratio() {
  local decimals=${3:-2} scale=1 i
  for ((i = 0; i < decimals; i++)); do scale=$((scale * 10)); done
  local scaled=$((($1 * scale * 2 + $2) / ($2 * 2)))
  printf '%d.%0*dx' $((scaled / scale)) "$decimals" $((scaled % scale))
}

# The middle of numbers given one a line (the mean of the two middle ones
# when they are even in number).
median() {
  sort -n | awk '{ v[NR] = $1 }
    END { if (NR % 2) print v[(NR + 1) / 2];
          else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# Runs the commands FIRST and SECOND (each a command or a function) ROUNDS
# times each in pairs, FIRST before SECOND in one round and after it in the
# next, with PREPARE before every run, so that a drift of the machine lands
# on both sides alike. Leaves the wall times in microseconds in first_times
# and second_times, a round's pair at the same index.
#
#   run_pairs ROUNDS PREPARE FIRST SECOND
first_times=()
second_times=()
run_pairs() {
  local rounds=$1 prepare=$2 first=$3 second=$4 round
  first_times=()
  second_times=()
  for ((round = 0; round < rounds; round++)); do
    if ((round % 2 == 0)); then
      timed_run "$prepare" "$first"
      first_times+=("$run_time")
      timed_run "$prepare" "$second"
      second_times+=("$run_time")
    else
      timed_run "$prepare" "$second"
      second_times+=("$run_time")
      timed_run "$prepare" "$first"
      first_times+=("$run_time")
    fi
  done
}

# PREPARE, then COMMAND, whose wall time in microseconds it leaves in
# run_time.
run_time=0
timed_run() {
  local start
  "$1"
  start=${EPOCHREALTIME/./}
  "$2" >/dev/null
  run_time=$((${EPOCHREALTIME/./} - start))
}

# Microseconds as milliseconds with one decimal.
milliseconds() {
  printf '%d.%d' $(($1 / 1000)) $(($1 / 100 % 10))
}

# The timing columns of the last run_pairs: each side's median in ms, then
# the median of the pair ratios first / second with their min and max.
pair_timing_header() {
  printf '%8s %8s %9s %7s %7s' "$1 ms" "$2 ms" "ratio" min max
}
pair_timing_columns() {
  local ratios=() i
  for i in "${!first_times[@]}"; do
    ratios+=($((first_times[i] * 10000 / second_times[i])))
  done
  local sorted
  mapfile -t sorted < <(printf '%s\n' "${ratios[@]}" | sort -n)
  printf '%8s %8s %9s %7s %7s' \
    "$(milliseconds "$(printf '%s\n' "${first_times[@]}" | median)")" \
    "$(milliseconds "$(printf '%s\n' "${second_times[@]}" | median)")" \
    "$(ratio "$(printf '%s\n' "${ratios[@]}" | median)" 10000 3)" \
    "$(ratio "${sorted[0]}" 10000)" "$(ratio "${sorted[-1]}" 10000)"
}
