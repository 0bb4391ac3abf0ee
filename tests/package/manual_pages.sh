#!/usr/bin/env bash
# Checks every manual page of the delivery as groff reads it: no warning at
# all, the header with the program's name, section 1 and the version, and
# the sections a reader looks for.
#
#   manual_pages.sh PAGES_FOLDER VERSION INSTALLED_FILES
#
# Ends with 77 (skipped) when groff is missing.
set -euo pipefail
export LC_ALL=C

pages=$1
version=$2
installed_files=$3

if ! command -v groff >/dev/null; then
  echo "groff is missing (Debian package groff-base): the pages are not checked"
  exit 77
fi

sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" DIAGNOSTICS EXAMPLES
  "SEE ALSO")
failed=0
fail() {
  echo "$page: $*"
  failed=1
}

for name in $(sed -n 's|^share/man/man1/\(.*\)\.1\.gz$|\1|p' "$installed_files"); do
  page=$pages/$name.1
  if [ ! -s "$page" ]; then
    fail "missing"
    continue
  fi
  warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed"
  [ -z "$warnings" ] || fail "groff warns: $warnings"
  heading=$(grep -m1 '^\.TH ' "$page")
  title=$(tr '[:lower:]' '[:upper:]' <<<"$name")
  [[ $heading =~ ^\.TH\ $title\ 1\ [0-9]{4}-[0-9]{2}-[0-9]{2}\ \"console\\-programs\ $version\"\  ]] ||
    fail "header: $heading"
  for section in "${sections[@]}"; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || fail "no section $section"
  done
  ! grep -n '@[A-Za-z_]*@' "$page" || fail "a placeholder is left"
done
exit $failed
