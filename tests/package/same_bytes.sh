#!/usr/bin/env bash
# The same commit gives the same bytes: builds the delivered programs and
# their packages twice, in two build folders of different paths and one
# after the other, the second under another umask and with SOURCE_DATE_EPOCH
# set to the commit's time where the first takes that time itself; then
# compares the Linux .deb and .tar.gz and the Windows programs and ZIP, byte
# for byte, and looks for the build folders' paths in them. Where two differ
# it shows where: diffoscope when it is installed, or else the listings that
# differ and each entry that differs, with its first differing byte. Takes a
# few minutes; not part of the presets' tests.
#
#   tests/package/same_bytes.sh
set -euo pipefail
export LC_ALL=C
source=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit_time=$(git -C "$source" log -1 --format=%ct)
# The two builds of each preset, in folders of different lengths.
first=$work/first
second=$work/second-in-a-longer-folder
mkdir "$first" "$second"

# build PRESET FOLDER: the programs and the packages of the preset's build.
build() {
  cmake --preset "$1" -S "$source" -B "$2" -DBUILD_TESTING=OFF \
    -DBUILD_BENCHMARKS=OFF >"$2.log" 2>&1 &&
    cmake --build "$2" -j 8 >>"$2.log" 2>&1 &&
    (cd "$2" && cpack -B packages) >>"$2.log" 2>&1 || {
    cat "$2.log"
    exit 1
  }
}

for preset in native win32; do
  (unset SOURCE_DATE_EPOCH && build $preset "$first/$preset")
  (umask 077 && SOURCE_DATE_EPOCH=$commit_time build $preset "$second/$preset")
done

unpack() {
  mkdir -p "$2"
  case $1 in
  *.deb) dpkg-deb -R "$1" "$2" ;;
  *.tar.gz) tar -xzf "$1" -C "$2" ;;
  *.zip) unzip -q "$1" -d "$2" ;;
  *) cp "$1" "$2" ;;
  esac
}

listing() {
  case $1 in
  *.deb)
    ar tv "$1"
    dpkg-deb --ctrl-tarfile "$1" | tar -tv --full-time
    dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time
    ;;
  *.tar.gz) tar -tvzf "$1" --full-time ;;
  *.zip) zipinfo -v "$1" | grep -v 'offset of\|^ *(' ;;
  esac
}

show_difference() {
  if command -v diffoscope >/dev/null; then
    diffoscope "$1" "$2" || true
    return
  fi
  diff <(listing "$1") <(listing "$2") || true
  unpack "$1" "$work/a"
  unpack "$2" "$work/b"
  (cd "$work/a" && find . -type f | sort) | while read -r entry; do
    cmp "$work/a/$entry" "$work/b/$entry" 2>&1 | sed "s|$work/[ab]/||g" ||
      true
  done
  rm -rf "$work/a" "$work/b"
}

failed=0
compared=0
for file in native/packages/*.deb native/packages/*.tar.gz \
  win32/packages/*.zip win32/bin/*.exe; do
  names=$(cd "$first" && ls $file 2>/dev/null) || true
  [ -n "$names" ] || {
    echo "no $file made"
    failed=1
  }
  for name in $names; do
    compared=$((compared + 1))
    if ! cmp -s "$first/$name" "$second/$name"; then
      echo "$name differs between the two builds:"
      show_difference "$first/$name" "$second/$name"
      failed=1
    fi
    unpack "$first/$name" "$work/unpacked"
    if grep -rlF -e "$first" -e "$second" -e "$source" "$work/unpacked"; then
      echo "$name holds the path of its build or its source, in the files above"
      failed=1
    fi
    rm -rf "$work/unpacked"
  done
done
echo "$compared files compared"
exit $failed
