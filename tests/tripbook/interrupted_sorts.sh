#!/usr/bin/env bash
# Control-C pressed in the middle of tripbook's sorts: the run ends with
# exit code 217, and its output is a start of the reports, in whole blocks
# of 128 bytes, then the run-time error line.
#
#   interrupted_sorts.sh [EMULATOR...] INTERRUPTED_SORTS
set -uo pipefail
export LC_ALL=C WINEDEBUG=-all

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

timeout 120 "$@" whole </dev/null >"$work/whole" || {
  echo "the reports did not end normally"
  exit 1
}
status=0
timeout 120 "$@" pressed </dev/null >"$work/output" || status=$?
if [ "$status" != 217 ]; then
  echo "exit code $status, expected 217"
  exit 1
fi
size=$(stat -c %s "$work/output")
line=$(tail -c 31 "$work/output")
start=$((size - 31))
if ! [[ $line =~ ^Runtime\ error\ 217\ at\ [0-9A-F]{8}$'\r'$ ]]; then
  echo "the output does not end with the error line: $(tail -c 80 "$work/output" | cat -A)"
  exit 1
fi
if ! cmp -s <(head -c "$start" "$work/output") <(head -c "$start" "$work/whole"); then
  echo "the $start bytes before the error line are not the start of the reports"
  exit 1
fi
if ((start % 128 != 0 || start >= $(stat -c %s "$work/whole"))); then
  echo "$start bytes of the reports before the error line"
  exit 1
fi
echo "$start bytes of the reports, then the error line; exit code 217"
