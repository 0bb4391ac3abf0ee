#!/usr/bin/env bash
# Runs a generator into a scratch folder and checks that it writes, byte for
# byte, the files the repository keeps.
#
#   regenerated_matches.sh GENERATOR KEPT_FILE...
#
# The generator is called with one output path for each kept file, in order.
set -euo pipefail

generator=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

outputs=()
for kept in "$@"; do
  outputs+=("$work/$(basename "$kept")")
done
"$generator" "${outputs[@]}"

status=0
for kept in "$@"; do
  if ! cmp "$work/$(basename "$kept")" "$kept"; then
    echo "$kept differs from what $(basename "$generator") writes now"
    status=1
  fi
done
exit $status
