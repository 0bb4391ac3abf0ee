#!/usr/bin/env bash
# Control-C in a console window while namesub writes a long line to a file:
# `wineconsole cmd /c "namesub.exe < line.txt > out.txt"`, with Ctrl-C
# pressed at a moment of the run taken from a seeded loop. In every run that
# the key stops, out.txt holds a start of the whole output, then the
# run-time error line: no block written twice, nothing left out; the exit
# code is 217, or cmd's 0 where cmd, which the key reaches as well, gives its
# own. A key that comes after the run's end finds the whole output and exit
# code 0.
#
#   control_c_to_file.sh RUNS WINE_RUN PREFIX NAMESUB
set -euo pipefail
export LC_ALL=C

runs=$1
wine_run=$2
prefix=$3
program=$4

work=$(mktemp -d)
source "$(dirname "$0")/../support/screen_session.sh"
trap 'stop_session; rm -rf "$work"' EXIT

# About 34,000,000 bytes of counted numbers, in which no block of 128 bytes
# repeats another, with the surname near the end: a run long enough for its
# window to appear a second before it ends.
{
  seq -w 1 4280000 | tr '\n' ' '
  printf 'tarbek'
  seq -w 1 100 | tr '\n' ' '
  printf '\n'
} >"$work/line.txt"
cp "$program" "$work/namesub.exe"

start_screen
"$wine_run" "$prefix" --boot
(cd "$work" && "$wine_run" "$prefix" namesub.exe <line.txt >whole.txt)

window_of_run() {
  xdotool search --onlyvisible --name 'cmd\.exe$' 2>/dev/null | head -n 1
}

# Runs namesub in a console window; presses Ctrl-C the given seconds after
# the window appears, unless "never". Sets status, and shown to the moment
# the window appeared.
run_in_window() {
  local moment=$1
  rm -f "$work/out.txt"
  (cd "$work" && exec "$wine_run" "$prefix" wineconsole cmd /c \
    "namesub.exe < line.txt > out.txt") </dev/null >"$work/console.log" 2>&1 &
  local console=$!
  local window=
  for _ in $(seq $((wait_seconds * 100))); do
    window=$(window_of_run) && [ -n "$window" ] && break
    kill -0 $console 2>/dev/null || break
    sleep 0.01
  done
  [ -n "$window" ] || fail "no console window appeared"
  shown=$EPOCHREALTIME
  if [ "$moment" != never ]; then
    sleep "$moment"
    keys windowfocus --sync "$window" key ctrl+c 2>/dev/null || true
  fi
  status=0
  timeout "$wait_seconds" tail --pid=$console -f /dev/null || fail "the run did not end"
  wait $console || status=$?
}

# How long a whole run goes on after its window has appeared, as a bound
# for the moments.
run_in_window never
[ "$status" = 0 ] || fail "the whole run ended with $status"
cmp -s "$work/out.txt" "$work/whole.txt" || fail "the whole run's output differs"
run_time=$(echo "$EPOCHREALTIME - $shown" | bc)

stopped=0
for ((seed = 1; seed <= runs; seed++)); do
  RANDOM=$seed
  moment=$(echo "scale=3; $run_time * $RANDOM / 32767" | bc)
  run_in_window "$moment"
  what="seed $seed, Ctrl-C at ${moment}s"
  if cmp -s "$work/out.txt" "$work/whole.txt"; then
    [ "$status" = 0 ] || fail "$what: the whole output, and exit code $status"
    continue
  fi
  # cmd, which the key reaches too, sometimes ends with 0 after the program.
  [ "$status" = 217 ] || [ "$status" = 0 ] || fail "$what: exit code $status"
  size=$(stat -c %s "$work/out.txt")
  start=$((size - 31))
  [[ $(tail -c 31 "$work/out.txt") =~ ^Runtime\ error\ 217\ at\ [0-9A-F]{8}$'\r'$ ]] ||
    fail "$what: out.txt does not end with the error line: $(tail -c 80 "$work/out.txt" | cat -A)"
  cmp -s <(head -c "$start" "$work/out.txt") <(head -c "$start" "$work/whole.txt") ||
    fail "$what: the $start bytes before the error line are not the start of the output"
  stopped=$((stopped + 1))
  echo "$what: $start bytes, then the error line; exit code $status"
done
echo "$stopped of $runs runs stopped by Ctrl-C, each with a start of its output and the error line"
