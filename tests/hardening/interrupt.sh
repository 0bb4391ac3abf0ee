#!/usr/bin/env bash
# SIGINT, a request to stop, against the real programs while they read,
# write and compute: the run ends at the next boundary between two calls to
# the system, with the output still buffered, then the run-time error line
# for 217 (srcpatch: its report and exit code 1). Nothing handed to the
# system is written twice and nothing buffered is lost, so the output is
# always a prefix of the whole output and then the error line.
#
#   interrupt.sh CASE BIN_FOLDER
#
# CASE names a function case_CASE below; BIN_FOLDER holds the programs.
# The seeded loops take their moments from bash's RANDOM, seeded so that a
# failing moment can be run again; with VERBOSE set they tell each run's end.
set -uo pipefail
export LC_ALL=C

case_name=$1
bin=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

failed=0
note() { [ -z "${VERBOSE-}" ] || echo "$*"; }

fail() {
  echo "$case_name: $*" >&2
  failed=1
}

error_line='Runtime error 217 at ????????\r\n'
masked() { sed -E 's/(Runtime error [ 0-9]{3} at )[0-9A-F]{8}/\1????????/' "$1"; }

# The output is a prefix of the whole output, then the error line: nothing
# repeated, nothing left out in between. Gives the prefix's length.
prefix_then_error() {
  local output=$1 whole=$2 what=$3
  local size line_size
  size=$(stat -c %s "$output")
  line_size=$(printf "$error_line" | wc -c)
  if ((size < line_size)) ||
    ! cmp -s <(tail -c "$line_size" "$output" | masked /dev/stdin) <(printf "$error_line"); then
    fail "$what: the output does not end with the error line: $(tail -c 80 "$output" | cat -A)"
    return 1
  fi
  local prefix=$((size - line_size))
  if ! cmp -s <(head -c "$prefix" "$output") <(head -c "$prefix" "$whole"); then
    fail "$what: the $prefix bytes before the error line are not the start of the output:"
    cmp <(head -c "$prefix" "$output") <(head -c "$prefix" "$whole") >&2
    return 1
  fi
  echo "$prefix"
}

# Waits until the process sleeps in the given call (0 read, 1 write) on the
# descriptor.
wait_for_call() {
  local pid=$1 wanted=$2 descriptor=$3
  for _ in $(seq 3000); do
    read -r call argument _ <"/proc/$pid/syscall" 2>/dev/null || return 1
    [ "$call" = "$wanted" ] && [ "$argument" = "$descriptor" ] && return 0
    sleep 0.01
  done
  return 1
}

# The pid of the program that a `timeout` started in the background runs,
# once the program catches SIGINT: a signal before its start would end it
# as the system ends a program that has no handler.
program_under() {
  local guard=$1 pid caught
  for _ in $(seq 3000); do
    pid=$(pgrep -P "$guard") &&
      caught=$(sed -n 's/^SigCgt:\t//p' "/proc/$pid/status" 2>/dev/null) &&
      (((16#$caught >> 1) & 1)) && echo "$pid" && return 0
    sleep 0.01
  done
  return 1
}

# A line of about 3,000,000 bytes, counted numbers that no block of 128
# repeats, with the surname near its end; and namesub's output of it before
# its closing pause, which waits for a line that never comes.
long_line_input() {
  {
    seq -w 1 428000 | tr '\n' ' '
    printf 'tarbek'
    seq -w 1 100 | tr '\n' ' '
    printf '\n'
  } >"$work/line"
  timeout 60 "$bin/namesub" <"$work/line" >"$work/whole"
}

# Starts namesub in the background on the long line from a pipe that stays
# open after it, so that its closing pause waits; its output goes to the
# file. Sets guard (the timeout's pid), pid (namesub's) and feeder.
start_namesub_on_pipe() {
  local output=$1
  rm -f "$work/input"
  mkfifo "$work/input"
  exec 5<>"$work/input"
  cat "$work/line" >"$work/input" &
  feeder=$!
  timeout -s KILL 60 "$bin/namesub" <"$work/input" >"$output" &
  guard=$!
  pid=$(program_under $guard)
}

# Waits for the run that start_namesub_on_pipe started; sets status.
end_namesub_on_pipe() {
  status=0
  wait $guard || status=$?
  kill $feeder 2>/dev/null
  wait $feeder 2>/dev/null
  exec 5<&-
}

# namesub reads a long line from a pipe and writes it to a file; a SIGINT
# at a moment of the run, from its start to a while after its closing pause
# began to wait.
case_random_moments() {
  long_line_input
  local runs=40 run_time moment seed guard pid feeder status
  local started=$EPOCHREALTIME
  start_namesub_on_pipe /dev/null
  wait_for_call "$pid" 0 0x0
  run_time=$(echo "$EPOCHREALTIME - $started" | bc)
  kill -INT "$pid"
  end_namesub_on_pipe
  for ((seed = 1; seed <= runs; seed++)); do
    RANDOM=$seed
    moment=$(echo "scale=3; $run_time * 1.2 * $RANDOM / 32767" | bc)
    start_namesub_on_pipe "$work/output"
    sleep "$moment"
    kill -INT "$pid"
    end_namesub_on_pipe
    local what="seed $seed, SIGINT at ${moment}s"
    [ "$status" = 217 ] || fail "$what: exit code $status"
    prefix_then_error "$work/output" "$work/whole" "$what" >/dev/null
    note "$what: exit code $status, $(stat -c %s "$work/output") bytes"
  done
}

# namesub blocked in a write to a pipe that nobody reads: the block the
# write was refused stays buffered and is written before the error line,
# after the pipe's reader has begun to read.
case_at_write() {
  long_line_input
  mkfifo "$work/pipe"
  exec 4<>"$work/pipe"
  timeout -s KILL 60 "$bin/namesub" <"$work/line" >"$work/pipe" &
  local guard=$! pid
  pid=$(program_under $guard)
  if wait_for_call "$pid" 1 0x1; then
    kill -INT "$pid"
  else
    fail "namesub never waited in a write"
  fi
  cat <&4 >"$work/output" &
  local reader=$!
  local status=0
  wait $guard || status=$?
  exec 4<&-
  sleep 0.5
  kill $reader 2>/dev/null
  wait $reader 2>/dev/null
  [ "$status" = 217 ] || fail "exit code $status"
  local prefix
  prefix=$(prefix_then_error "$work/output" "$work/whole" "at a write") || return
  # The pipe held 64 KiB when the write waited; the waiting block follows.
  ((prefix % 128 == 0 && prefix > 65536)) ||
    fail "$prefix bytes before the error line: not whole blocks past the pipe's 65536"
}

# srcpatch converting a folder, a SIGINT at a moment of its run: its report
# and exit code 1; every project file is its source or its conversion, and a
# scratch file left is the start of the conversion of a source that is whole.
# A signal that comes after the run's last call to the system finds the
# whole folder converted, and exit code 0.
case_srcpatch_random_moments() {
  local runs=25 names=(a b c d e f g h) seed moment name
  local source=$work/source converted=$work/converted
  {
    printf 'program Big;\r\nbegin\r\n'
    for ((i = 0; i < 20000; i++)); do printf '  writeln(%d);\r\n' "$i"; done
    printf 'end.\r\n'
  } >"$source"
  mkdir "$work/folder"
  cp "$source" "$work/folder/a.dpr"
  (cd "$work/folder" && timeout 60 "$bin/srcpatch")
  mv "$work/folder/a.dpr" "$converted"
  for name in "${names[@]}"; do cp "$source" "$work/folder/$name.dpr"; done
  local started=$EPOCHREALTIME
  (cd "$work/folder" && timeout 60 "$bin/srcpatch")
  local run_time
  run_time=$(echo "$EPOCHREALTIME - $started" | bc)
  # The first line names the step the request stopped; the box's lines follow.
  local step_line="^srcpatch: [a-z].*: Control-C exit\\.\$"
  local report='srcpatch: Application Error\nsrcpatch: Exception EProcessorFault in module srcpatch at ????????.\nsrcpatch: Control-C exit.\n'
  for ((seed = 1; seed <= runs; seed++)); do
    RANDOM=$seed
    moment=$(echo "scale=3; $run_time * $RANDOM / 32767" | bc)
    rm -rf "$work/folder"
    mkdir "$work/folder"
    for name in "${names[@]}"; do cp "$source" "$work/folder/$name.dpr"; done
    (cd "$work/folder" && exec timeout -s KILL 60 "$bin/srcpatch" 2>"$work/errors") &
    local guard=$! pid
    pid=$(program_under $guard) || { fail "seed $seed: srcpatch did not start"; continue; }
    sleep "$moment"
    kill -INT "$pid" 2>/dev/null
    local status=0
    wait $guard || status=$?
    local what="seed $seed, SIGINT at ${moment}s"
    note "$what: exit code $status, $(ls "$work/folder" | tr '\n' ' ')"
    if [ "$status" = 0 ] && [ ! -s "$work/errors" ]; then
      for name in "${names[@]}"; do
        cmp -s "$work/folder/$name.dpr" "$converted" || fail "$what: exit code 0, $name.dpr not converted"
      done
      [ -e "$work/folder/out.txt" ] && fail "$what: exit code 0, out.txt left"
      continue
    fi
    [ "$status" = 1 ] || fail "$what: exit code $status"
    head -1 "$work/errors" | grep -Eq "$step_line" &&
      tail -n +2 "$work/errors" | sed -E 's/( at )[0-9A-F]{8}\./\1????????./' |
      cmp -s - <(printf "$report") || fail "$what: report $(cat -A "$work/errors")"
    for name in "${names[@]}"; do
      cmp -s "$work/folder/$name.dpr" "$source" || cmp -s "$work/folder/$name.dpr" "$converted" ||
        fail "$what: $name.dpr is neither its source nor its conversion"
    done
    if [ -e "$work/folder/out.txt" ]; then
      local size
      size=$(stat -c %s "$work/folder/out.txt")
      cmp -s "$work/folder/out.txt" <(head -c "$size" "$converted") ||
        fail "$what: out.txt is not the start of a conversion"
    fi
  done
}

"case_$case_name"
exit $failed
