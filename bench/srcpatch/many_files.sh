#!/usr/bin/env bash
# srcpatch on folders of many tiny sources on tmpfs, where the disk costs
# next to nothing and any work that grows faster than the folder shows: the
# instructions of one run on 100, 10,000 and 100,000 sources of three lines,
# and per file. The goal: per file within 1.10x of the 100-file figure.
#
#   many_files.sh SRCPATCH TMPFS_FOLDER
set -euo pipefail
export LC_ALL=C
source "$(dirname "$0")/../measure.sh"

srcpatch=$(realpath "$1")
tmpfs=$2
if [ "$(stat -f -c %T "$tmpfs")" != tmpfs ]; then
  echo "$tmpfs is no tmpfs" >&2
  exit 1
fi
folder=$(mktemp -d -p "$tmpfs" srcpatch_many.XXXXXX)
trap 'rm -rf "$folder"' EXIT

source_text='program Tiny;\r\nbegin\r\nend.\r\n'

fill_folder() {
  rm -rf "$folder" && mkdir "$folder"
  local i
  for ((i = 0; i < $1; i++)); do
    printf "$source_text" >"$folder/source_$i.dpr"
  done
}

# Every source converted once, and no out.txt left.
check_folder() {
  local count=$1 converted
  converted=$(grep -rlF '{$Apptype console}' "$folder" | wc -l)
  if [ "$converted" != "$count" ] || [ -e "$folder/out.txt" ] ||
    grep -rqF 'readln;' "$folder"; then
    echo "srcpatch did not convert each of $count sources once" >&2
    exit 1
  fi
}

printf '%8s %14s %10s %7s\n' files instructions "per file" ratio
first=
for count in 100 10000 100000; do
  fill_folder "$count"
  total=$(cd "$folder" && instructions "" /dev/null /dev/null "$srcpatch")
  check_folder "$count"
  per_file=$((total / count))
  first=${first:-$per_file}
  printf '%8d %14d %10d %7s\n' "$count" "$total" "$per_file" \
    "$(ratio "$per_file" "$first")"
done
echo "instructions of one run, $instruction_counter; each source" \
  "$(printf "$source_text" | wc -c) bytes; ratio: per file / the 100-file figure"
echo "goal: per file within 1.10x of the 100-file figure"
