#!/usr/bin/env bash
# srcpatch against copy_sources, the same folder search, scratch file,
# 128-byte block reads and writes, flushes, delete and rename with no text
# work: on a realistic project folder (20 sources of 2 to 31 KB) and on a
# large one (1000 sources, about 50 MB, a few lines of 200 KB). On each, the
# two run in pairs, in turns, each run on a fresh copy of the folder made
# and put on the disk before it; the table gives the medians, the median of
# the pair ratios with their min and max, and the instructions of one run of
# each; then the peak memory of each in an empty folder. First, srcpatch's
# output is checked against GNU sed doing the same transformation
# (convert.sed).
#
#   run_benchmark.sh GENERATOR COPY_SOURCES SRCPATCH CONVERT_SED WORK
#                    [PROJECT_ROUNDS [LARGE_ROUNDS]]
set -euo pipefail
export LC_ALL=C
source "$(dirname "$0")/../measure.sh"

generator=$(realpath "$1")
copy_sources=$(realpath "$2")
srcpatch=$(realpath "$3")
convert_sed=$(realpath "$4")
mkdir -p "$5"
work=$(realpath "$5")
declare -A rounds=([project]=${6:-150} [large]=${7:-10})
shapes=(project large)

folder=$work/folder
for shape in "${shapes[@]}"; do
  rm -rf "${work:?}/$shape"
  mkdir -p "$work/$shape"
  "$generator" "$work/$shape" "$shape"
  read -r longest _ < <(wc -L "$work/$shape"/*.dpr | tail -1)
  echo "$shape: $(ls "$work/$shape" | wc -l) files," \
    "$(cat "$work/$shape"/*.dpr | wc -c) bytes, longest line $longest bytes"
done

# srcpatch and sed give the same bytes.
for shape in "${shapes[@]}"; do
  check=$work/check
  rm -rf "$check" && mkdir -p "$check/srcpatch" "$check/sed"
  cp -a "$work/$shape/." "$check/srcpatch/" && cp -a "$work/$shape/." "$check/sed/"
  (cd "$check/srcpatch" && "$srcpatch")
  (cd "$check/sed" && sed -z -E -i -f "$convert_sed" -- *.dpr)
  diff -rq "$check/srcpatch" "$check/sed" >/dev/null ||
    { echo "srcpatch and convert.sed differ on $shape" >&2; exit 1; }
  rm -rf "$check"
done
echo "srcpatch writes the bytes convert.sed writes, on both folders"

fresh_copy() {
  rm -rf "$folder" && cp -a "$work/$shape" "$folder" && sync -f "$folder"
}
run_srcpatch() {
  (cd "$folder" && exec "$srcpatch")
}
run_copy() {
  (cd "$folder" && exec "$copy_sources")
}
instructions_in_folder() {
  fresh_copy
  (cd "$folder" && instructions "" /dev/null /dev/null "$1")
}

# The peak resident memory of a run with nothing to convert.
peak_in_empty_folder() {
  rm -rf "$folder" && mkdir "$folder"
  (cd "$folder" && /usr/bin/time -o "$work/peak" -f %M "$1")
  cat "$work/peak"
}

echo
printf '%-8s %6s %s %14s %12s %7s\n' folder rounds \
  "$(pair_timing_header srcpatch copy)" "srcpatch ins" "copy ins" ratio
for shape in "${shapes[@]}"; do
  run_pairs "${rounds[$shape]}" fresh_copy run_srcpatch run_copy
  timing=$(pair_timing_columns)
  ours=$(instructions_in_folder "$srcpatch")
  copy=$(instructions_in_folder "$copy_sources")
  printf '%-8s %6d %s %14d %12d %7s\n' "$shape" "${rounds[$shape]}" \
    "$timing" "$ours" "$copy" "$(ratio "$ours" "$copy")"
done
echo "ratio: srcpatch / copy, the median of the pair ratios (min, max);" \
  "instructions of one run, $instruction_counter"
echo "goal: srcpatch within 1.10x of the copy on the project folder"
echo "peak memory in an empty folder: srcpatch" \
  "$(peak_in_empty_folder "$srcpatch") KiB, copy" \
  "$(peak_in_empty_folder "$copy_sources") KiB"
rm -rf "$folder" "$work/peak"
