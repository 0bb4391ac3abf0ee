#!/usr/bin/env bash
# Runs a console program in a console window of Wine's own, on a screen of
# its own, types a dialogue into it and compares the screen before every
# typed line, the screen it leaves, and its exit code.
#
#   run_window_case.sh CASE SCREENSHOT WINE_RUN PREFIX CONSOLE_SCREEN PROGRAM
#
# A case file starts with the line "exit N", the exit code expected, and may
# go on with the line "double click": the program is then started as
# Explorer starts it, through `start`, in a console of its own. The rest is
# the screen as the dialogue leaves it, in lines as the program writes them
# (the window folds a longer line at its width; a line of exactly the width
# would leave an empty row, and the cases have none). What the user types
# stands in [[ ]]: the text is typed and Enter pressed; ^Z in it is Ctrl-Z,
# and a ^C at its end is Ctrl-C, without Enter. The console shows what is
# typed as it stands there, but not the ^C. Before each [[ ]] the screen must
# show exactly what comes before it, and still a moment later (the program
# waits for the line); after the last one, the program must end and leave the
# whole text on the screen, but for the empty rows at its end. In an expected
# line, ???????? stands for the eight hexadecimal digits of a run-time error
# location.
#
# The program runs through `wineconsole` (or `start`) in the Wine prefix
# PREFIX, which this test shares with the other console-window tests, one at
# a time; the screen is read by CONSOLE_SCREEN, a Windows program that
# attaches to the program's console. The screenshot is of the window as the
# program left it. Whatever the test starts, it stops, also when it fails.
set -euo pipefail
export LC_ALL=C

case_file=$1
screenshot=$2
wine_run=$3
prefix=$4
console_screen=$5
program=$6

work=$(mktemp -d)
source "$(dirname "$0")/../support/screen_session.sh"
trap 'stop_session; rm -rf "$work"' EXIT

# How long the screen must stay as expected to show that the program waits.
settle_seconds=0.3

# The case: expected_before[i] is the screen before typed[i]; final_screen is
# the whole text.
expected_exit=$(head -n 1 "$case_file")
expected_exit=${expected_exit#exit }
body_from=2
start_as=wineconsole
if [ "$(sed -n 2p "$case_file")" = "double click" ]; then
  body_from=3
  start_as=double_click
fi
rest=$(tail -n +$body_from "$case_file"; echo .)
rest=${rest%.}
expected_before=()
typed=()
shown=
while [[ $rest == *"[["* ]]; do
  shown+=${rest%%"[["*}
  rest=${rest#*"[["}
  expected_before+=("$shown")
  typed+=("${rest%%"]]"*}")
  shown+=${typed[-1]%"^C"}
  rest=${rest#*"]]"}
done
final_screen=$shown$rest

screen_file=$work/screen

# The screen as the reader saw it last, without its first line (the width),
# and with error locations masked where the expected text masks them.
actual_screen() {
  local expected=$1
  [ -s "$screen_file" ] || return 0
  if [[ $expected == *"at ????????"* ]]; then
    tail -n +2 "$screen_file" |
      sed -E 's/(Runtime error +[0-9]+ at )[0-9A-F]{8}/\1????????/'
  else
    tail -n +2 "$screen_file"
  fi
}

# Text as the window shows it: every line folded at the window's width, each
# row without its trailing blanks.
as_rows() {
  local columns
  columns=$(head -n 1 "$screen_file")
  columns=${columns#columns }
  printf '%s' "$1" | awk -v width="$columns" '{
    do {
      row = substr($0, 1, width)
      $0 = substr($0, width + 1)
      sub(/ +$/, "", row)
      print row
    } while (length($0) > 0)
  }'
  # The cursor stands on a row of its own after a line end.
  if [[ -z $1 || $1 == *$'\n' ]]; then echo; fi
}

screen_is() {
  [ -s "$screen_file" ] &&
    [ "$(actual_screen "$1"; echo .)" = "$(as_rows "$1"; echo .)" ]
}

# The screen a program leaves, up to its last row that is not empty: where
# the cursor stands then is not compared (see docs/windows.md on control-C).
screen_ends_as() {
  [ -s "$screen_file" ] && [ "$(actual_screen "$1")" = "$(as_rows "$1")" ]
}

show_difference() {
  echo "expected screen:"
  as_rows "$1" | sed 's/^/  |/'
  echo "screen shown:"
  actual_screen "$1" | sed 's/^/  |/'
}

program_ended() { [ -e "$screen_file.ended" ]; }

window_shown() {
  xdotool search --onlyvisible --name "$(basename "$program")\$" >/dev/null
}

# Types one [[ ]] into the window that has the input focus.
type_line() {
  local text=$1 enter=yes piece
  if [[ $text == *"^C" ]]; then
    text=${text%"^C"}
    enter=no
  fi
  while [ -n "$text" ]; do
    piece=${text%%"^Z"*}
    [ -n "$piece" ] && keys type --delay 5 -- "$piece"
    text=${text#"$piece"}
    if [[ $text == "^Z"* ]]; then
      keys key ctrl+z
      text=${text#"^Z"}
    fi
  done
  if [ $enter = yes ]; then keys key Return; else keys key ctrl+c; fi
}

start_screen
"$wine_run" "$prefix" --boot
cd "$work"
if [ $start_as = wineconsole ]; then
  start_process "$wine_run" "$prefix" wineconsole "$(windows_path "$program")" \
    </dev/null >"$work/console.log" 2>&1
else
  start_process "$wine_run" "$prefix" start /wait /d "$(windows_path "$work")" \
    "$(windows_path "$program")" </dev/null >"$work/console.log" 2>&1
fi
console_pid=${session_pids[-1]}
start_process "$wine_run" "$prefix" "$console_screen" "$(basename "$program")" \
  "$(windows_path "$screen_file")" </dev/null >"$work/reader.log" 2>&1
reader_pid=${session_pids[-1]}

window=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible \
  --name "$(basename "$program")\$" | head -n 1) || true
[ -n "$window" ] || fail "no console window for $(basename "$program") appeared"

for i in "${!typed[@]}"; do
  expected=${expected_before[$i]}
  if ! wait_until screen_is "$expected"; then
    show_difference "$expected"
    fail "before typing [[${typed[$i]}]], the screen is not as expected"
  fi
  sleep "$settle_seconds"
  program_ended && fail "the program ended before [[${typed[$i]}]] was typed"
  screen_is "$expected" || {
    show_difference "$expected"
    fail "the screen changed while the program waited for [[${typed[$i]}]]"
  }
  window_shown || fail "the window is gone before [[${typed[$i]}]] was typed"
  keys windowfocus --sync "$window"
  type_line "${typed[$i]}"
done

wait_until program_ended || {
  show_difference "$final_screen"
  fail "the program did not end"
}
# The window paints what the program wrote last a moment later.
sleep 0.5
mkdir -p "$(dirname "$screenshot")"
import -window "$window" "$screenshot"
screen_ends_as "$final_screen" || {
  show_difference "$final_screen"
  fail "the program left the screen otherwise than expected"
}
touch "$screen_file.release"

timeout "$wait_seconds" tail --pid="$console_pid" -f /dev/null ||
  fail "$start_as did not end with the program"
status=0
wait "$console_pid" || status=$?
[ "$status" = "$expected_exit" ] || fail "exit code $status, expected $expected_exit"
echo "dialogue as expected, exit code $status; screenshot in $screenshot"
