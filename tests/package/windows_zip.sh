#!/usr/bin/env bash
# Makes the Windows ZIP with cpack and checks what it holds: one folder named
# with the version, the five programs, and the texts for a Windows user, each
# with CR LF line ends only; and that its README tells what a Windows user
# trips over.
#
#   windows_zip.sh BUILD_FOLDER VERSION
set -euo pipefail
export LC_ALL=C

build=$1
version=$2

source "$(dirname "$0")/make_packages.sh"


top=console-programs-$version-win32
zip=$work/packages/$top.zip
[ -f "$zip" ] || { echo "no $top.zip: $(ls "$work/packages")"; exit 1; }
texts=(LICENSE.txt README.txt run-time-errors.txt)
expected=$(printf '%s\n' "$top/"{nameedit,nameinit,namesub,srcpatch,tripbook}.exe \
  "${texts[@]/#/$top/}" | sort)
actual=$(cd "$work" && cmake -E tar tf "$zip" | grep -v '/$' | sort)
if [ "$actual" != "$expected" ]; then
  fail "the ZIP differs (expected, then actual):"
  diff <(echo "$expected") <(echo "$actual") || true
fi

(cd "$work" && cmake -E tar xf "$zip")
for text in "${texts[@]}"; do
  file=$work/$top/$text
  [ -s "$file" ] || { fail "$text is missing or empty"; continue; }
  lf=$(tr -cd '\n' <"$file" | wc -c)
  cr=$(tr -cd '\r' <"$file" | wc -c)
  [ "$lf" = "$cr" ] && [ "$(grep -c $'\r$' "$file")" = "$lf" ] ||
    fail "$text has a line end other than CR LF"
done

# What a user needs to know, as the README says it, its lines joined.
readme=$(tr -d '\r' <"$work/$top/README.txt" | tr -s ' \n' '  ')
for fact in '5 3 2024, not 5.3.2024' '35.50, not 35,50' \
  'first tarbek in it replaced by lumistan' 'leave out.txt' \
  '"I/O error 80."' 'Never delete out.txt while a source is missing' \
  '"I/O error 183."' 'start the program from a command window' \
  'Hidden and system files are skipped' 'run-time-errors.txt'; do
  grep -qF "$fact" <<<"$readme" || fail "README.txt does not say: $fact"
done
exit $failed
