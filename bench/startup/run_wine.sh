#!/usr/bin/env bash
# Start-up of each console program of the Windows build under Wine, from the
# start of the Wine process to its end, on the same short typed input as on
# Linux, against startup_baseline.exe making as many block reads and writes
# (the counts the Linux benchmark found: the same platform layer, the same
# 128-byte blocks). Runs in pairs, in turns: the medians and the median of
# the pair ratios with their min and max; then the size of each file
# against the static C baseline and a static C++ program using std::string.
#
#   run_wine.sh LINUX_STARTUP_LOG WINE_PREFIX BIN_FOLDER WORK PROGRAM... [RUNS=N]
set -euo pipefail
export LC_ALL=C
source "$(dirname "$0")/typed_inputs.sh"
source "$(dirname "$0")/../measure.sh"

log=$1
export WINEPREFIX=$(realpath -m "$2")
bin=$3
work=$4
shift 4
runs=${RUNS:-21}
mkdir -p "$work"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$(dirname "$0")/../../cmake/wine-run" "$WINEPREFIX" --boot
# One Wine server for all the runs, as a desktop session keeps one (after
# the one of an earlier run has ended).
wineserver -w
wineserver -p
trap 'wineserver -k || true' EXIT

run_ours() {
  wine "$bin/$name.exe" <"$input" >/dev/null 2>&1 || true
}
run_baseline() {
  wine "$bin/startup_baseline.exe" "$reads" "$writes" <"$input" \
    >/dev/null 2>&1 || true
}

printf '%-10s %s %s\n' program "$(pair_timing_header ours base)" \
  "reads writes"
for name in "$@"; do
  read -r reads writes < <(awk -v n="$name" '$1 == n {print $8, $9}' "$log")
  input=$work/$name.input
  printf '%s' "${typed[$name]}" >"$input"
  run_pairs "$runs" true run_ours run_baseline
  printf '%-10s %s %s %s\n' "$name" "$(pair_timing_columns)" "$reads" "$writes"
done
echo "goal: start-up within 1.1x of the baseline under Wine"

echo
printf '%-22s %10s %9s %9s\n' file bytes "/ C" "/ C++"
c_size=$(stat -c %s "$bin/startup_baseline.exe")
cpp_size=$(stat -c %s "$bin/string_program.exe")
for file in startup_baseline string_program "$@"; do
  size=$(stat -c %s "$bin/$file.exe")
  printf '%-22s %10d %8d%% %8d%%\n' "$file.exe" "$size" \
    $((size * 100 / c_size)) $((size * 100 / cpp_size))
done
