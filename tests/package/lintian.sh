#!/usr/bin/env bash
# Makes the Debian package with cpack and has lintian check it, pedantic and
# informational tags included: the test fails on any tag at all, so the only
# one allowed is the tag that the package's own override file answers (the
# programs are static on purpose).
#
#   lintian.sh BUILD_FOLDER
#
# Ends with 77 (skipped) when lintian is missing.
set -euo pipefail
export LC_ALL=C

build=$1

if ! command -v lintian >/dev/null; then
  echo "lintian is missing (scripts/install-hardening-tools brings it)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/log" || {
  cat "$work/log"
  exit 1
}

status=0
# lintian warns on standard error when it runs as root, as a build machine's
# tests may.
lintian --pedantic --display-info --fail-on error,warning "$work"/*.deb \
  >"$work/tags" 2>"$work/errors" || status=$?
if [ $status != 0 ] || [ -s "$work/tags" ]; then
  echo "lintian (exit code $status):"
  cat "$work/tags"
  grep -v 'running with root privileges' "$work/errors" || true
  exit 1
fi
