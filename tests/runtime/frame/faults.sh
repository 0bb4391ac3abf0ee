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
# Then each fault of the system's own that no instruction of the probe makes
# is raised by its number, on the build BUILD names (windows or linux): a
# Windows exception the platform knows ends with its fault's number, any
# other with 255; SIGABRT, SIGTRAP and SIGSYS with 255. The location of a
# raised fault lies in the system's code, and is not checked. Not the
# control-C exit, which Wine never hands to a filter when it is raised, nor
# SIGINT, whose handler lets the program end at a later call: their own tests
# are the platform's and the console's.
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

raised() {
  check "raise $1" "$2" no "${@:4}"
}
if [ "${BUILD-}" = windows ]; then
  raised 0xC0000005 216 "access violation" "$@"
  raised 0xC000008C 201 "array bounds exceeded" "$@"
  raised 0xC000008D 206 "floating-point denormal operand" "$@"
  raised 0xC000008E 200 "floating-point division by zero" "$@"
  raised 0xC000008F 207 "floating-point inexact result" "$@"
  raised 0xC0000090 207 "floating-point invalid operation" "$@"
  raised 0xC0000091 205 "floating-point overflow" "$@"
  raised 0xC0000092 207 "floating-point stack check" "$@"
  raised 0xC0000093 206 "floating-point underflow" "$@"
  raised 0xC0000094 200 "integer division by zero" "$@"
  raised 0xC0000095 215 "integer overflow" "$@"
  raised 0xC0000096 218 "privileged instruction" "$@"
  raised 0xC00000FD 202 "stack overflow" "$@"
  raised 0xC000001D 255 "illegal instruction" "$@"
  raised 0x80000003 255 "breakpoint" "$@"
  raised 0xE0000001 255 "a program's own exception" "$@"
elif [ "${BUILD-}" = linux ]; then
  raised 6 255 SIGABRT "$@"
  raised 5 255 SIGTRAP "$@"
  raised 31 255 SIGSYS "$@"
else
  echo "BUILD is windows or linux, not '${BUILD-}'"
  failures=$((failures + 1))
fi
exit $((failures > 0))
