#!/usr/bin/env bash
# Each processor fault ends a console program with its run-time error line,
# after the output still buffered, and with the number as its exit code; the
# location shown lies in the function that faulted, and the function's
# distance from the load address within the program's file. A CPU whose integer
# division by zero gives 0 instead of faulting (64-bit ARM) is run with
# NO_DIVIDE_FAULT=1, and that fault is left out. The Windows coverage build
# is run with WINDOWS_COVERAGE=1: at -O0 the x87 unit's pending overflow is
# raised by the next x87 instruction, in another function, so locations are
# not checked, and its counts written after a stack overflow outgrow the
# stack kept for the handler, so that fault is left out.
#
#   faults.sh [EMULATOR...] FAULT_PROBE
set -uo pipefail
export LC_ALL=C WINEDEBUG=-all

failures=0
check() {
  local name=$1 number=$2 check_location=$3
  local output status
  output=$(printf '%s\n' "$name" | timeout 60 "${@:4}" | tr -d '\r'; exit "${PIPESTATUS[1]}")
  status=$?
  local pattern="^function at ([0-9]+)
still buffered(Runtime error $number at ([0-9A-F]{8}))$"
  if [[ $status -ne $number || ! $output =~ $pattern ]]; then
    echo "$name: exit code $status, output:"
    printf '%s\n' "$output"
    failures=$((failures + 1))
    return
  fi
  local function_at=${BASH_REMATCH[1]} fault_at=$((16#${BASH_REMATCH[3]}))
  local offset=$((fault_at - function_at)) size
  size=$(stat -c %s "${!#}")
  if ((function_at >= size)); then
    echo "$name: the function at $function_at, past the program's $size bytes"
    failures=$((failures + 1))
  fi
  if [[ $check_location == yes && ($offset -lt 0 || $offset -ge 256) ]]; then
    echo "$name: fault at $fault_at, $offset bytes from the function at $function_at"
    failures=$((failures + 1))
  fi
}

located=yes
[ "${WINDOWS_COVERAGE-}" = 1 ] && located=no
check access 216 $located "$@"
[ "${NO_DIVIDE_FAULT-}" = 1 ] || check divide 200 $located "$@"
check float 205 $located "$@"
[ "${WINDOWS_COVERAGE-}" = 1 ] || check stack 202 no "$@"
exit $((failures > 0))
