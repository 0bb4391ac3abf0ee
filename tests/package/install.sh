#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR), as a packager would,
# checks that exactly the delivered files land there, and runs the installed
# programs from there: tripbook on the bundled example, srcpatch on a folder
# of fixtures, one ordinary dialogue of each name exercise, and each
# program's answer to --version.
#
#   install.sh BUILD_FOLDER SOURCE_FOLDER INSTALLED_FILES
set -euo pipefail
export LC_ALL=C

build=$1
source=$2
installed_files=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/usr/local
stage=$work/stage

DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/log" || {
  cat "$work/log"
  exit 1
}

failed=0
installed=$(cd "$stage$prefix" && find . ! -type d | sed 's|^\./||' | sort)
if [ "$installed" != "$(sort "$installed_files")" ]; then
  echo "installed files differ (expected, then installed):"
  diff <(sort "$installed_files") <(echo "$installed") || true
  failed=1
fi
if [ -n "$(find "$stage" -mindepth 1 -maxdepth 1 ! -name usr)" ] ||
  [ "$(ls "$stage/usr")" != local ]; then
  echo "files were installed outside $prefix:"
  find "$stage" | grep -v "^$stage$prefix" || true
  failed=1
fi

bin=$stage$prefix/bin
run() {
  "$@" || {
    echo "failed: ${*#"$source/"}"
    failed=1
  }
}
run bash "$source/tests/support/run_case.sh" \
  "$source/tests/tripbook/cases/bundled_example.case" \
  "$bin/tripbook"
run bash "$source/tests/support/run_case.sh" \
  "$source/tests/tripbook/cases/version_answered.case" "$bin/tripbook"
for program in nameinit namesub nameedit; do
  for case in ordinary version_answered; do
    run bash "$source/tests/support/run_case.sh" \
      "$source/tests/exercises/cases/$program/$case.case" "$bin/$program"
  done
done
for case in several_files version_changes_nothing; do
  run bash "$source/tests/srcpatch/fixtures.sh" $case \
    "$source/tests/srcpatch/fixtures" "$bin/srcpatch"
done
exit $failed
