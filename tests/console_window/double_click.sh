#!/usr/bin/env bash
# Starts srcpatch as a double click in Explorer starts it: through `start`,
# from the folder that holds it and the project files, which is then the
# current folder. No console window may appear.
#
#   double_click.sh clean|read_only|device FIXTURES SCREENSHOT WINE_RUN PREFIX
#                   SRCPATCH
#
# clean: hello.dpr is converted and the run ends with exit code 0.
# read_only: hello.dpr is read-only; the box captioned "Application Error"
# must be the only window on the screen; Enter answers it, the run ends with
# exit code 1, hello.dpr is unchanged and out.txt holds its converted text.
# device: the source is aux.dpr, which Windows takes for its serial port:
# the same box, and after Enter exit code 1, aux.dpr unchanged, no out.txt.
# The screenshot is of the screen while the box waits, or after the clean run.
set -euo pipefail
export LC_ALL=C

action=$1
fixtures=$2
screenshot=$3
wine_run=$4
prefix=$5
srcpatch=$6

work=$(mktemp -d)
source "$(dirname "$0")/../support/screen_session.sh"
trap 'stop_session; chmod -R u+w "$work"; rm -rf "$work"' EXIT

folder=$work/project
mkdir -p "$folder"
source_name=hello.dpr
[ "$action" = device ] && source_name=aux.dpr
cp "$fixtures/hello.dpr" "$folder/$source_name"
cp "$srcpatch" "$folder/srcpatch.exe"
[ "$action" = read_only ] && chmod a-w "$folder/hello.dpr"

# The names of the windows on the screen that have one.
named_windows() {
  local window
  for window in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    xdotool getwindowname "$window"
  done | sed '/^$/d'
}

start_screen
"$wine_run" "$prefix" --boot
start_process "$wine_run" "$prefix" start /wait /d "$(windows_path "$folder")" \
  "$(windows_path "$folder/srcpatch.exe")" </dev/null >"$work/start.log" 2>&1
start_pid=${session_pids[-1]}

expected_exit=0
if [ "$action" != clean ]; then
  expected_exit=1
  box=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible \
    --name '^Application Error$' | head -n 1) || true
  [ -n "$box" ] || fail "no box captioned \"Application Error\" appeared"
  sleep 1
  windows=$(named_windows)
  [ "$windows" = "Application Error" ] ||
    fail "windows on the screen besides the box: $windows"
  mkdir -p "$(dirname "$screenshot")"
  import -window root "$screenshot"
  keys windowfocus --sync "$box" key Return
fi

timeout "$wait_seconds" tail --pid="$start_pid" -f /dev/null ||
  fail "srcpatch did not end"
status=0
wait "$start_pid" || status=$?
[ "$status" = "$expected_exit" ] || fail "exit code $status, expected $expected_exit"

if [ "$action" = clean ]; then
  windows=$(named_windows)
  [ -z "$windows" ] || fail "windows left on the screen: $windows"
  mkdir -p "$(dirname "$screenshot")"
  import -window root "$screenshot"
  cmp "$fixtures/hello.expected" "$folder/hello.dpr"
  [ ! -e "$folder/out.txt" ] || fail "out.txt was left in the folder"
elif [ "$action" = read_only ]; then
  cmp "$fixtures/hello.dpr" "$folder/hello.dpr"
  cmp "$fixtures/hello.expected" "$folder/out.txt"
else
  cmp "$fixtures/hello.dpr" "$folder/aux.dpr"
  [ ! -e "$folder/out.txt" ] || fail "out.txt was made"
fi
echo "srcpatch by double click: exit code $status; screenshot in $screenshot"
