#!/usr/bin/env bash
# Makes the Wine prefix that the console-window tests share, and gives its
# console windows one size: 80 columns and 25 rows on the screen, 300 rows in
# the buffer, so that no dialogue of the cases scrolls off its top.
#
#   console_prefix.sh WINE_RUN PREFIX
set -euo pipefail

wine_run=$1
prefix=$2

# A size is two 16-bit halves: the rows above, the columns below.
size() { echo $(($1 * 65536 + $2)); }

"$wine_run" "$prefix" --boot
"$wine_run" "$prefix" reg add 'HKCU\Console' /v WindowSize /t REG_DWORD \
  /d "$(size 25 80)" /f >/dev/null
"$wine_run" "$prefix" reg add 'HKCU\Console' /v ScreenBufferSize \
  /t REG_DWORD /d "$(size 300 80)" /f >/dev/null
"$wine_run" "$prefix" --stop
