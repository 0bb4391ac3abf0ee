#!/usr/bin/env bash
# The programs as real processes against standard streams that are closed,
# full or broken, input that ends at every prompt, a signal while they wait,
# and limits on memory and stack. Every run must end with its defined exit
# code within the time limit: no hang, no crash.
#
#   streams_and_limits.sh CASE BIN_FOLDER
#
# CASE names a function case_CASE below; BIN_FOLDER holds the programs and
# fault_probe.
set -uo pipefail
export LC_ALL=C

case_name=$1
bin=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

failed=0
status=0
console_programs=(nameinit namesub nameedit tripbook)

fail() {
  echo "$case_name: $*"
  failed=1
}

# The input of a short dialogue of each console program.
dialogue() {
  case $1 in
    nameinit) printf 'Velia Orsana Mirtel\n\n' ;;
    namesub) printf 'Velia tarbek\n\n' ;;
    nameedit) printf '\n' ;;
    tripbook)
      printf '2\nSofia\nVarna\n443.5\n25\n5 3 2024\n7\n6 3 2024\n9\n'
      printf 'Burgas\nRuse\n1e2\n12.75\n30 1 2024\n22\n2 2 2024\n6\n\n'
      ;;
  esac
}

# What each program has written when it first waits for input.
first_output() {
  case $1 in
    nameinit | namesub) printf 'vuvedete ime: \r\n' ;;
    nameedit) printf 'Pelisa Doro\r\nPelisa Dorolumistana\r\n' ;;
    tripbook) printf 'n=' ;;
  esac
}

# Runs a program from BIN_FOLDER with a time limit; the caller redirects.
run() {
  status=0
  timeout 60 "$bin/$1" || status=$?
}

expect_exit() {
  local what=$1 expected=$2
  [ "$status" = "$expected" ] || fail "$what: exit code $status, expected $expected"
}

# The output is what the program writes before it first waits for input,
# then the run-time error line of the number.
expect_error_after_first_output() {
  local program=$1 number=$2
  {
    first_output "$program"
    printf 'Runtime error %3d at ????????\r\n' "$number"
  } >"$work/expected"
  sed -E 's/(Runtime error [ 0-9]{3} at )[0-9A-F]{8}/\1????????/' \
    "$work/output" >"$work/actual"
  if ! cmp -s "$work/expected" "$work/actual"; then
    fail "$program: output differs (expected, then actual):"
    diff <(cat -A "$work/expected") <(cat -A "$work/actual")
  fi
}

case_stdin_closed() {
  for program in "${console_programs[@]}"; do
    run "$program" <&- >"$work/output"
    expect_exit "$program" 6
    expect_error_after_first_output "$program" 6
  done
}

# The run-time error line is lost with the output; the code is not.
case_stdout_closed() {
  for program in "${console_programs[@]}"; do
    run "$program" < <(dialogue "$program") >&-
    expect_exit "$program" 6
  done
}

case_full_device() {
  for program in "${console_programs[@]}"; do
    run "$program" < <(dialogue "$program") >/dev/full
    expect_exit "$program" 112
  done
}

# A file-size limit is a failed write as a full disk is, not an end by its
# signal: run-time error 223. Appended to a file already at the limit of
# 1024 bytes, the output and the error line are lost and the file stays as
# it was; tripbook on its example, from an empty file, leaves the first
# 1024 bytes of its output.
case_file_size_limit() {
  local example
  example=$(dirname "$0")/../../examples/tripbook_trips.txt
  for program in "${console_programs[@]}"; do
    head -c 1024 /dev/zero >"$work/output"
    status=0
    (ulimit -f 1 && exec timeout 60 "$bin/$program") < <(dialogue "$program") \
      >>"$work/output" || status=$?
    expect_exit "$program" 223
    cmp -s "$work/output" <(head -c 1024 /dev/zero) || fail "$program: the file changed"
  done
  "$bin/tripbook" <"$example" >"$work/clean"
  status=0
  (ulimit -f 1 && exec timeout 60 "$bin/tripbook") <"$example" \
    >"$work/output" || status=$?
  expect_exit tripbook 223
  cmp -s "$work/output" <(head -c 1024 "$work/clean") ||
    fail "tripbook: not the first 1024 bytes of its output"
}

# A pipe whose reader has gone: the first block handed over fails with the
# broken-pipe code 232. nameedit writes less than a block, which only the
# clean-up hands over: its failure ends the run with 232 all the same.
case_reader_gone() {
  local long_name
  long_name="Velia Orsana $(printf 'm%.0s' {1..300})"
  mkfifo "$work/pipe"
  for program in "${console_programs[@]}"; do
    exec 3<>"$work/pipe" 4>"$work/pipe"
    exec 3<&-
    case $program in
      nameinit | namesub)
        run "$program" < <(printf '%s\n\n' "$long_name") >&4
        expect_exit "$program" 232
        ;;
      nameedit | tripbook)
        run "$program" < <(dialogue "$program") >&4
        expect_exit "$program" 232
        ;;
    esac
    exec 4>&-
  done
}

# Input that ends after each line of the dialogue in turn: texts read empty
# and numbers 0, and the program ends normally; tripbook, which can then get
# no count, ends with run-time error 100.
case_end_of_input() {
  for program in "${console_programs[@]}"; do
    local lines
    lines=$(dialogue "$program" | wc -l)
    for ((count = 0; count <= lines; count++)); do
      run "$program" < <(dialogue "$program" | head -n "$count") >"$work/output"
      local expected=0
      [ "$program" = tripbook ] && [ "$count" = 0 ] && expected=100
      expect_exit "$program after $count lines" $expected
      if [ $expected = 0 ] && grep -q 'Runtime error' "$work/output"; then
        fail "$program after $count lines: $(cat -A "$work/output" | tail -n 1)"
      fi
    done
  done
}

# Waits until the process sleeps in a read of its standard input.
wait_for_read() {
  local pid=$1
  for _ in $(seq 1000); do
    read -r call descriptor _ <"/proc/$pid/syscall" 2>/dev/null || return 1
    [ "$call" = 0 ] && [ "$descriptor" = 0x0 ] && return 0
    sleep 0.01
  done
  return 1
}

# A signal while the program waits for input: its run-time error, after the
# output it still held in its buffer (standard output is a file here). Ctrl-C
# is 217; a SIGILL sent by another process carries no privileged-instruction
# code, so it is, like a SIGTRAP, a fault of no other kind: 255.
signal_errors=(INT:217 ILL:255 TRAP:255)
case_interrupt() {
  mkfifo "$work/input"
  local row signal number
  for row in "${signal_errors[@]}"; do
    signal=${row%:*} number=${row#*:}
    for program in "${console_programs[@]}"; do
      exec 3<>"$work/input"
      timeout -s KILL 60 "$bin/$program" <"$work/input" >"$work/output" &
      local guard=$! pid=
      for _ in $(seq 1000); do
        pid=$(pgrep -P $guard) && break
        sleep 0.01
      done
      if [ -n "$pid" ] && wait_for_read "$pid"; then
        kill -"$signal" "$pid"
      else
        fail "$program never waited for input"
      fi
      status=0
      wait $guard || status=$?
      exec 3>&-
      expect_exit "$program, SIG$signal" "$number"
      expect_error_after_first_output "$program" "$number"
    done
  done
}

# A line longer than the address space allows: run-time error 203.
case_long_line() {
  for program in nameinit namesub; do
    status=0
    (ulimit -v $((64 * 1024)) && exec timeout 60 "$bin/$program") \
      < <(head -c $((256 * 1024 * 1024)) /dev/zero | tr '\0' x) \
      >"$work/output" || status=$?
    expect_exit "$program" 203
    expect_error_after_first_output "$program" 203
  done
}

# srcpatch out of memory in a folder of several files: one report, exit
# code 1, and every project file holds its source or its conversion.
case_srcpatch_out_of_memory() {
  local folder=$work/folder
  mkdir "$folder"
  local hello='program Hello;\r\nbegin\r\n  writeln(1)\r\nend.\r\n'
  local converted='program Hello;\r\n{$Apptype console}\r\nbegin\r\n  writeln(1);\r\nreadln\r\nend.'
  printf "$hello" >"$work/source"
  printf "$converted" >"$work/converted"
  for name in a m z; do cp "$work/source" "$folder/$name.dpr"; done
  head -c $((96 * 1024 * 1024)) /dev/zero | tr '\0' x >"$folder/huge.dpr"
  status=0
  (cd "$folder" && ulimit -v $((64 * 1024)) && exec timeout 60 "$bin/srcpatch") \
    </dev/null >"$work/output" 2>"$work/errors" || status=$?
  expect_exit srcpatch 1
  sed -E 's/( at )[0-9A-F]{8}\./\1????????./' "$work/errors" >"$work/report"
  printf '%s\n' "srcpatch: reading 'huge.dpr': Out of memory." \
    'srcpatch: Application Error' \
    'srcpatch: Exception EOutOfMemory in module srcpatch at ????????.' \
    'srcpatch: Out of memory.' >"$work/expected"
  cmp -s "$work/expected" "$work/report" || fail "report: $(cat -A "$work/errors")"
  [ "$(stat -c %s "$folder/huge.dpr")" = $((96 * 1024 * 1024)) ] || fail "huge.dpr changed"
  for name in a m z; do
    cmp -s "$folder/$name.dpr" "$work/source" || cmp -s "$folder/$name.dpr" "$work/converted" ||
      fail "$name.dpr is neither its source nor its conversion"
  done
}

# A stack overflow under a small stack limit: run-time error 202, after the
# buffered output, from the handler's own stack.
case_stack_overflow() {
  status=0
  (ulimit -s 256 && exec timeout 60 "$bin/fault_probe") <<<stack >"$work/output" ||
    status=$?
  expect_exit fault_probe 202
  if ! tr -d '\r' <"$work/output" | grep -qE '^still bufferedRuntime error 202 at [0-9A-F]{8}$'; then
    fail "output: $(cat -A "$work/output")"
  fi
}

"case_$case_name"
exit $failed
