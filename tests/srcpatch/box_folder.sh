#!/usr/bin/env bash
# Makes, and afterwards checks, the folder in which srcpatch meets a
# read-only project file and shows its report box on a screen.
#
#   box_folder.sh make|check FOLDER FIXTURES
#
# make: the folder holds hello.dpr, read-only, and nothing else.
# check: hello.dpr is unchanged and out.txt holds its converted text.
set -euo pipefail

action=$1
folder=$2
fixtures=$3

case $action in
  make)
    if [ -d "$folder" ]; then chmod -R u+w "$folder"; fi
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$fixtures/hello.dpr" "$folder/hello.dpr"
    chmod a-w "$folder/hello.dpr"
    ;;
  check)
    cmp "$fixtures/hello.dpr" "$folder/hello.dpr"
    cmp "$fixtures/hello.expected" "$folder/out.txt"
    ;;
esac
