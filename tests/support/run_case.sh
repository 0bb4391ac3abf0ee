#!/usr/bin/env bash
# Runs one program on the input of a case file and compares, byte for byte,
# what it writes to standard output and the exit code it ends with, and
# standard error where the case says what it holds.
#
#   run_case.sh CASE [EMULATOR...] PROGRAM
#
# A case file is read line by line:
#   # text         a comment
#   exit N         the exit code expected (0 when no such line)
#   < text         a line of input: the text, then LF
#   > text         a line of expected output: the text, then CR LF
#   << file        the bytes of a file (beside the case file) as input
#   >> file        the bytes of a file as expected output
#   >| text        a line of expected output that ends in LF alone, as the
#                  Linux build's answers to --help and --version do (">|"
#                  alone: an empty one)
#   2| text        a line of expected standard error, ending in LF; a case
#                  without one does not look at standard error
#   arguments A B  the program's command-line arguments, split at blanks
#   build NAME     the case runs on that build alone: linux or windows
#                  (tests/CMakeLists.txt reads it)
# Texts take the escapes of printf's %b: \r, \xHH, \\, and \c at the end of a
# text to leave out the line end. In expected output, ???????? stands for the
# eight hexadecimal digits of a run-time error location, which differ from
# build to build; the location, a distance from the load address, must lie
# within the program's file.
set -euo pipefail
export LC_ALL=C

case_file=$1
shift
case_folder=$(dirname "$case_file")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected_exit=0
arguments=()
errors_expected=
: >"$work/input"
: >"$work/expected"
: >"$work/expected_errors"
while IFS= read -r line || [ -n "$line" ]; do
  case $line in
    "exit "*) expected_exit=${line#exit } ;;
    "<< "*) cat "$case_folder/${line#<< }" >>"$work/input" ;;
    ">> "*) cat "$case_folder/${line#>> }" >>"$work/expected" ;;
    ">|") printf "\n" >>"$work/expected" ;;
    ">| "*) printf "%b" "${line:3}\n" >>"$work/expected" ;;
    "2| "*)
      printf "%b" "${line:3}\n" >>"$work/expected_errors"
      errors_expected=1
      ;;
    "arguments "*) read -ra arguments <<<"${line#arguments }" ;;
    "build "*) ;;
    "<"*) printf "%b" "${line:2}\n" >>"$work/input" ;;
    ">"*) printf "%b" "${line:2}\r\n" >>"$work/expected" ;;
    "#"* | "") ;;
    *) echo "$case_file: cannot read the line: $line" >&2; exit 2 ;;
  esac
done <"$case_file"

status=0
WINEDEBUG=-all timeout 120 "$@" "${arguments[@]}" <"$work/input" >"$work/output" 2>"$work/errors" \
  || status=$?
sed -E 's/(Runtime error [ 0-9]{3} at )[0-9A-F]{8}/\1????????/g' \
  "$work/output" >"$work/actual"

failed=0
program_size=$(stat -c %s "${!#}")
for location in $(grep -aoE 'Runtime error [ 0-9]{3} at [0-9A-F]{8}' "$work/output" |
  grep -oE '[0-9A-F]{8}$'); do
  if ((16#$location >= program_size)); then
    echo "the location $location lies past the program's $program_size bytes"
    failed=1
  fi
done
if ! cmp -s "$work/expected" "$work/actual"; then
  echo "standard output differs (expected, then actual; ^M is CR, \$ ends a line):"
  diff <(cat -A "$work/expected") <(cat -A "$work/actual") || true
  failed=1
fi
# The coverage build's libgcov says on standard error which counts it could
# not write: no part of what the program writes.
if [ -n "$errors_expected" ] &&
  ! cmp -s "$work/expected_errors" \
    <(sed -E '/^(profiling|libgcov profiling error):/d' "$work/errors"); then
  echo "standard error differs (expected, then actual):"
  diff <(cat -A "$work/expected_errors") <(cat -A "$work/errors") || true
  failed=1
fi
if [ "$status" != "$expected_exit" ]; then
  echo "exit code $status, expected $expected_exit"
  failed=1
fi
if [ $failed -ne 0 ] && [ -s "$work/errors" ]; then
  echo "standard error:"
  head -c 2000 "$work/errors"
fi
exit $failed
