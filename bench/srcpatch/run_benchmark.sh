#!/usr/bin/env bash
# srcpatch on a generated folder of 1000 sources (about 50 MB, a few lines of
# 200 KB), side by side in one hyperfine run with
#   (a) copy_sources: the same files, scratch file, delete and rename, with
#       the same 128-byte block reads and writes and no text work: the limit;
#   (c) channel_copy: the same copy through the text channels (instructions
#       only), the floor of anything that reads and writes as srcpatch does;
#   (b) GNU sed doing the same transformation (convert.sed), once per file
#       through out.txt with the same delete and rename, and once as
#       "sed -i" over all the files in one process.
# Every run starts from a fresh copy of the folder. Prints the medians and
# the ratios to srcpatch's median.
#
#   run_benchmark.sh GENERATOR COPY_SOURCES CHANNEL_COPY SRCPATCH CONVERT_SED
#                    WORK [RUNS]
set -euo pipefail
export LC_ALL=C

generator=$(realpath "$1")
copy_sources=$(realpath "$2")
channel_copy=$(realpath "$3")
srcpatch=$(realpath "$4")
convert_sed=$(realpath "$5")
mkdir -p "$6"
work=$(realpath "$6")
runs=${7:-10}

pristine=$work/sources
folder=$work/folder
rm -rf "$pristine" "$folder"
mkdir -p "$pristine"
"$generator" "$pristine"
read -r longest _ < <(wc -L "$pristine"/*.dpr | tail -1)
echo "sources: $(ls "$pristine" | wc -l) files, $(du -sb "$pristine" | cut -f1)" \
  "bytes, longest line $longest bytes"

# The same transformation: srcpatch and sed give the same bytes.
check=$work/check
rm -rf "$check" && mkdir -p "$check/srcpatch" "$check/sed"
cp -a "$pristine/." "$check/srcpatch/" && cp -a "$pristine/." "$check/sed/"
(cd "$check/srcpatch" && "$srcpatch")
(cd "$check/sed" && sed -z -E -i -f "$convert_sed" -- *.dpr)
diff -rq "$check/srcpatch" "$check/sed" >/dev/null ||
  { echo "srcpatch and convert.sed differ" >&2; exit 1; }
rm -rf "$check"

export folder convert_sed
declare -A commands=(
  [srcpatch]="cd \"\$folder\" && $srcpatch"
  [copy_128]="cd \"\$folder\" && $copy_sources"
  [sed_per_file]="cd \"\$folder\" && for f in *.dpr; do sed -z -E -f \"\$convert_sed\" -- \"\$f\" >out.txt && rm -- \"\$f\" && mv -- out.txt \"\$f\"; done"
  [sed_in_place]="cd \"\$folder\" && sed -z -E -i -f \"\$convert_sed\" -- *.dpr"
)
order=(srcpatch copy_128 sed_per_file sed_in_place)
arguments=()
for name in "${order[@]}"; do
  arguments+=(--command-name "$name" "${commands[$name]}")
done
hyperfine --style basic --runs "$runs" --warmup 1 \
  --prepare "rm -rf \"\$folder\" && cp -a \"$pristine\" \"\$folder\"" \
  --export-csv "$work/srcpatch.csv" "${arguments[@]}"

# Seconds as hyperfine writes them (0.123456789) to whole microseconds.
microseconds() {
  local whole=${1%.*} fraction=${1#*.}000000
  echo $((10#$whole * 1000000 + 10#${fraction:0:6}))
}

declare -A median
while IFS=, read -r name _ _ value _; do
  [ "$name" = command ] || median[$name]=$(microseconds "$value")
done <"$work/srcpatch.csv"
echo
printf '%-14s %10s %16s\n' "" "median ms" "srcpatch / this"
for name in "${order[@]}"; do
  hundredths=$((median[srcpatch] * 100 / median[$name]))
  printf '%-14s %10d %13d.%02dx\n' "$name" $((median[$name] / 1000)) \
    $((hundredths / 100)) $((hundredths % 100))
done
echo "goal: srcpatch within 1.10x of copy_128"

# User-space instructions of one whole run of each on a fresh copy, by
# callgrind, per byte and per line of source.
bytes=$(cat "$pristine"/*.dpr | wc -c)
lines=$(cat "$pristine"/*.dpr | wc -l)
instructions_of_run() {
  rm -rf "$folder" && cp -a "$pristine" "$folder"
  (cd "$folder" && valgrind --tool=callgrind \
    --callgrind-out-file="$work/callgrind.out" "$1" >/dev/null 2>&1)
  sed -n 's/^totals: \([0-9]*\).*/\1/p' "$work/callgrind.out"
  rm -f "$work/callgrind.out"
}
ours=$(instructions_of_run "$srcpatch")
copy=$(instructions_of_run "$copy_sources")
channels=$(instructions_of_run "$channel_copy")
echo
echo "instructions (callgrind), $bytes bytes and $lines lines of source:"
per() {
  printf '%d.%02d' $(($1 / $2)) $(($1 * 100 / $2 % 100))
}
printf '%-14s %12s %9s %9s\n' "" instructions "per byte" "per line"
printf '%-14s %12d %9s %9s\n' srcpatch "$ours" "$(per "$ours" "$bytes")" \
  "$(per "$ours" "$lines")"
printf '%-14s %12d %9s %9s\n' copy_128 "$copy" "$(per "$copy" "$bytes")" \
  "$(per "$copy" "$lines")"
printf '%-14s %12d %9s %9s\n' channel_copy "$channels" \
  "$(per "$channels" "$bytes")" "$(per "$channels" "$lines")"
echo "srcpatch / copy_128: $(per "$ours" "$copy")x;" \
  "above the copy: $(per $((ours - copy)) "$bytes") per byte" \
  "(goal: at most 1.50)"
echo "channel_copy above the copy: $(per $((channels - copy)) "$bytes")" \
  "per byte (the text channels alone, no conversion)"
