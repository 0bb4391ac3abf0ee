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
screen_pid=
program_pid=

stop_all() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  "$wine_run" "$prefix" --stop
  [ -n "$screen_pid" ] && kill "$screen_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap stop_all EXIT

fail() {
  echo "$*"
  if [ -s "$work/errors" ]; then
    echo "standard error:"
    head -c 2000 "$work/errors"
  fi
  exit 1
}

# Xvfb picks a free display number itself and tells it once it listens.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 \
  3>"$work/display" 2>"$work/screen.log" &
screen_pid=$!
for _ in $(seq $((wait_seconds * 10))); do
  [ -s "$work/display" ] && break
  kill -0 "$screen_pid" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start in time"
export DISPLAY=:$(head -n 1 "$work/display")

# The prefix is made on the first run, on this screen.
"$wine_run" "$prefix" --boot

mkdir -p "$folder"
(cd "$folder" && exec "$wine_run" "$prefix" "$program") \
  </dev/null >/dev/null 2>"$work/errors" &
program_pid=$!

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
program_pid=
[ "$status" = "$expected_exit" ] || fail "exit code $status, expected $expected_exit"
echo "box \"$caption\" answered; screenshot in $screenshot"
