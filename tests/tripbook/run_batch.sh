#!/usr/bin/env bash
# Writes a random dialogue as a case file with trip_batch and runs tripbook
# on it through the case runner.
#
#   run_batch.sh SEED COUNT MODE [EMULATOR...] GENERATOR PROGRAM
#
# MODE is "whole" or "ended" (the input stops in the middle of the entry).
set -euo pipefail

seed=$1
count=$2
mode=$3
shift 3
args=("$@")
program=${args[-1]}
generator=${args[-2]}
emulator=("${args[@]:0:${#args[@]}-2}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

WINEDEBUG=-all "${emulator[@]}" "$generator" "$seed" "$count" "$mode" \
  >"$work/batch.case"
bash "$(dirname "$0")/../support/run_case.sh" "$work/batch.case" "${emulator[@]}" \
  "$program"
