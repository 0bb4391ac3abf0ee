#!/usr/bin/env bash
# Runs a windowless program on a screen of its own and answers the box it
# shows: waits for the window titled by the caption, saves a screenshot of
# the screen, presses Enter and compares the exit code.
#
#   show_box.sh CAPTION FOLDER EXIT_CODE SCREENSHOT WINE_RUN PREFIX PROGRAM
#
# The program runs in FOLDER (made when missing), through WINE_RUN in the
# Wine prefix PREFIX, which belongs to this test alone: at the end every
# process of that prefix is stopped, and so is the screen. Whatever the test
# starts, it stops, also when it fails.
set -euo pipefail

caption=$1
folder=$2
expected_exit=$3
screenshot=$4
wine_run=$5
prefix=$6
program=$7

wait_seconds=120
work=$(mktemp -d)
source "$(dirname "$0")/../support/screen_session.sh"
trap 'stop_session; rm -rf "$work"' EXIT

start_screen

# The prefix is made on the first run, on this screen.
"$wine_run" "$prefix" --boot

run_in_folder() {
  cd "$folder" && exec "$wine_run" "$prefix" "$program"
}
mkdir -p "$folder"
start_process run_in_folder </dev/null >/dev/null 2>"$work/errors"
program_pid=${session_pids[-1]}

window=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible \
  --name "^${caption}\$" | head -n 1) || true
[ -n "$window" ] || fail "no window titled \"$caption\" appeared"

# The box has drawn itself once its window maps; give it a moment to paint.
sleep 1
mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"

xdotool windowfocus --sync "$window" key Return

status=0
timeout "$wait_seconds" tail --pid="$program_pid" -f /dev/null ||
  fail "the program did not end after Enter"
wait "$program_pid" || status=$?
[ "$status" = "$expected_exit" ] || fail "exit code $status, expected $expected_exit"
echo "box \"$caption\" answered; screenshot in $screenshot"
