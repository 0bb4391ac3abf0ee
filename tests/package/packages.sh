#!/usr/bin/env bash
# Makes the packages with cpack, as `cpack` in the build folder does, into a
# folder of its own, and checks what they hold: the .tar.gz and the Debian
# package each carry the version in their names and exactly the delivered
# files, and each one file of its own (the archive its README at the top,
# the Debian package lintian's overrides); the Debian package installs them
# under /usr, owned by root, with the right modes, declares no dependency,
# and its programs are indeed stand-alone (no shared library needed),
# stripped, and without the compilers' notes (.comment).
#
#   packages.sh BUILD_FOLDER VERSION INSTALLED_FILES
set -euo pipefail
export LC_ALL=C

build=$1
version=$2
installed_files=$3

delivered=$(sort "$installed_files")
source "$(dirname "$0")/make_packages.sh"

# The delivered files and one more, as a package lists them.
expected_with() { (echo "$delivered" && echo "$1") | sort; }
# Lists compared line by line, expected first.
compare() {
  local what=$1 expected=$2 actual=$3
  if [ "$actual" != "$expected" ]; then
    fail "$what differs (expected, then actual):"
    diff <(echo "$expected") <(echo "$actual") || true
  fi
}

shopt -s nullglob
debs=("$work"/packages/*.deb)
archives=("$work"/packages/*.tar.gz)
[ ${#debs[@]} = 1 ] || fail "${#debs[@]} Debian packages, expected 1"
[ ${#archives[@]} = 1 ] || fail "${#archives[@]} archives, expected 1"
[ $failed = 0 ] || exit 1
deb=${debs[0]}
archive=${archives[0]}
[[ $(basename "$deb") == console-programs_${version}_*.deb ]] ||
  fail "Debian package name: $(basename "$deb")"
top=$(basename "$archive" .tar.gz)
[[ $top == console-programs-$version-linux-* ]] ||
  fail "archive name: $(basename "$archive")"

# The Debian package: dpkg-deb -c gives mode, owner, size, date, time, path.
dpkg-deb -c "$deb" >"$work/contents"
compare "Debian package" \
  "$(expected_with share/lintian/overrides/console-programs)" \
  "$(awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sed 's|^\./usr/||' | sort)"
while read -r mode owner _ _ _ path; do
  case $mode:$path in
    d*) want=drwxr-xr-x ;;
    *:./usr/bin/*) want=-rwxr-xr-x ;;
    *) want=-rw-r--r-- ;;
  esac
  [ "$mode" = "$want" ] || fail "$path: mode $mode, expected $want"
  [ "$owner" = root/root ] || fail "$path: owner $owner, expected root/root"
done <"$work/contents"

[ "$(dpkg-deb -f "$deb" Package)" = console-programs ] ||
  fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
  fail "Version: $(dpkg-deb -f "$deb" Version)"
for field in Depends Pre-Depends Recommends; do
  [ -z "$(dpkg-deb -f "$deb" $field)" ] ||
    fail "$field: $(dpkg-deb -f "$deb" $field)"
done

dpkg-deb -x "$deb" "$work/unpacked"
for program in "$work"/unpacked/usr/bin/*; do
  name=${program#"$work/unpacked/"}
  # grep reads all, so that readelf is never cut short under pipefail.
  if readelf -d "$program" | grep NEEDED >/dev/null; then
    fail "$name needs a shared library"
  fi
  if readelf -S "$program" | grep '\.symtab' >/dev/null; then
    fail "$name is not stripped"
  fi
  if readelf -S "$program" | grep '\.comment' >/dev/null; then
    fail "$name keeps the section .comment"
  fi
done

compare "archive" "$(expected_with README.md)" \
  "$(tar -tzf "$archive" | grep -v '/$' | sed "s|^$top/||" | sort)"
exit $failed
