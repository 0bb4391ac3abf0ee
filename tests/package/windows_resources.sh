#!/usr/bin/env bash
# What Windows reads from each program in the ZIP before it runs it. The PE
# header states the Windows the programs need, and README.txt names that
# Windows. The version resource, read under Wine as Explorer's Properties
# read it, gives the project's version, the summary of the program's manual
# page, LICENSE's copyright and the package's name. The manifest is
# well-formed XML (Windows refuses to start a program whose manifest is
# not) and declares each setting in the namespace where Windows looks for
# it.
#
#   windows_resources.sh BUILD_FOLDER SOURCE_FOLDER VERSION PACKAGE \
#     WINDOWS_VERSION WINDOWS_NAME OBJDUMP SHOW_RESOURCES RUNNER...
#
# RUNNER... runs a Windows program (cmake/wine-run with its prefix). Ends
# with 77 (skipped) when xmllint is missing.
set -euo pipefail
export LC_ALL=C

build=$1
source_folder=$2
version=$3
package=$4
windows_version=$5
windows_name=$6
objdump=$7
show_resources=$8
shift 8
runner=("$@")

if ! command -v xmllint >/dev/null; then
  echo "xmllint is missing (scripts/install-win32-toolchain brings it)"
  exit 77
fi

source "$(dirname "$0")/make_packages.sh"

top=$package-$version-win32
(cd "$work" && cmake -E tar xf "packages/$top.zip")
folder=$work/$top

readme=$(tr -d '\r' <"$folder/README.txt" | tr -s ' \n' '  ')
grep -qF "runs on $windows_name or later" <<<"$readme" ||
  fail "README.txt does not say that the programs need $windows_name"

copyright=$(grep -m1 '^Copyright ' "$source_folder/LICENSE")
header_expected=$(printf '%s\n' "MajorOSystemVersion ${windows_version%.*}" \
  "MinorOSystemVersion ${windows_version#*.}" \
  "MajorSubsystemVersion ${windows_version%.*}" \
  "MinorSubsystemVersion ${windows_version#*.}")

# An element of the manifest in the namespace where Windows looks for it.
v1=urn:schemas-microsoft-com:asm.v1
v3=urn:schemas-microsoft-com:asm.v3
compatibility=urn:schemas-microsoft-com:compatibility.v1
settings_2005=http://schemas.microsoft.com/SMI/2005/WindowsSettings
settings_2016=http://schemas.microsoft.com/SMI/2016/WindowsSettings
element() { printf "/*[local-name()='%s' and namespace-uri()='%s']" "$1" "$2"; }
assembly=$(element assembly $v1)
privileges=$assembly$(element trustInfo $v3)$(element security $v3)$(element requestedPrivileges $v3)
os_list=$assembly$(element compatibility $compatibility)$(element application $compatibility)
window_settings=$assembly$(element application $v3)$(element windowsSettings $v3)
# Windows 10 and 11 look for this one; without it they take the program
# for one written for Windows 8.1.
windows_10={8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}
guid='^\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\}$'

# Each row: a setting, the XPath expression of its value, and that value in
# every program's manifest.
manifest_rows=(
  "manifest version|string($assembly/@manifestVersion)|1.0"
  "assembly version|string($assembly$(element assemblyIdentity $v1)/@version)|$version.0"
  "processor|string($assembly$(element assemblyIdentity $v1)/@processorArchitecture)|x86"
  "execution level|string($privileges$(element requestedExecutionLevel $v3)/@level)|asInvoker"
  "user interface access|string($privileges$(element requestedExecutionLevel $v3)/@uiAccess)|false"
  "Windows 10 among the supportedOS|count($os_list$(element supportedOS $compatibility)[@Id='$windows_10'])|1"
  "longPathAware|string($window_settings$(element longPathAware $settings_2016))|true"
  "dpiAware|string($window_settings$(element dpiAware $settings_2005))|true"
  "activeCodePage elements|count(//*[local-name()='activeCodePage'])|0"
)

for program in nameedit nameinit namesub srcpatch tripbook; do
  exe=$folder/$program.exe

  header=$("$objdump" -p "$exe" | awk '/^M(aj|in)or(OSystem|Subsystem)Version/ {
    print $1, $2 }')
  [ "$header" = "$header_expected" ] ||
    fail "$program.exe: the PE header says $(tr '\n' ' ' <<<"$header")"

  summary=$(sed -n "s/^$program \\\\- //p" "$source_folder"/*/"$program.1.in")
  expected=$(printf '%s\n' "fixed_file_version $version.0" \
    "fixed_product_version $version.0" "file_os 00040004" \
    "file_type 00000001" "translation 040904b0" \
    "FileDescription ${summary^}" "FileVersion $version" \
    "InternalName $program" "LegalCopyright $copyright" \
    "OriginalFilename $program.exe" "ProductName $package" \
    "ProductVersion $version")
  status=0
  actual=$(cd "$folder" && "${runner[@]}" "$show_resources" "$program.exe" \
    "$program.manifest" | tr -d '\r') || status=$?
  case $status in
  0 | 3)
    if [ "$actual" != "$expected" ]; then
      fail "$program.exe: the version resource differs (expected, then actual):"
      diff <(echo "$expected") <(echo "$actual") || true
    fi
    [ $status -eq 0 ] || fail "$program.exe has no manifest"
    ;;
  1) fail "$program.exe has no version resource" ;;
  *) fail "show_resources ended with $status on $program.exe" ;;
  esac

  manifest=$folder/$program.manifest
  [ -f "$manifest" ] || continue
  xmllint --noout "$manifest" || {
    fail "$program.exe: its manifest is no well-formed XML"
    continue
  }
  for row in "${manifest_rows[@]}"; do
    IFS="|" read -r setting path wanted <<<"$row"
    value=$(xmllint --xpath "$path" "$manifest")
    [ "$value" = "$wanted" ] ||
      fail "$program.exe: the manifest's $setting is '$value', not '$wanted'"
  done
  while read -r id; do
    [[ $id =~ $guid ]] || fail "$program.exe: supportedOS Id '$id' is no GUID"
  done < <(xmllint --xpath "$os_list$(element supportedOS $compatibility)/@Id" \
    "$manifest" | sed 's/^ *Id="\(.*\)"$/\1/')
done
exit $failed
