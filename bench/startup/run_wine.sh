#!/usr/bin/env bash
# Start-up of each console program of the Windows build under Wine, from the
# start of the Wine process to its end, on the same short typed input as on
# Linux, against startup_baseline.exe making as many block reads and writes
# (the counts the Linux benchmark found: the same platform layer, the same
# 128-byte blocks). Runs in turns, medians; then the size of each file
# against the static C baseline and a static C++ program using std::string.
#
#   run_wine.sh LINUX_STARTUP_LOG WINE_PREFIX BIN_FOLDER WORK PROGRAM... [RUNS=N]
set -euo pipefail
export LC_ALL=C
source "$(dirname "$0")/typed_inputs.sh"

log=$1
export WINEPREFIX=$(realpath -m "$2")
bin=$3
work=$4
shift 4
runs=${RUNS:-21}
mkdir -p "$work"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$(dirname "$0")/../../cmake/wine-run" "$WINEPREFIX" --boot
# One Wine server for all the runs, as a desktop session keeps one.
wineserver -p
trap 'wineserver -k || true' EXIT

microseconds_of_run() {
  local input=$1 start end
  shift
  start=$(date +%s%N)
  wine "$@" <"$input" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median() {
  printf '%s\n' "$@" | sort -n | sed -n "$(($# / 2 + 1))p"
}

least() {
  printf '%s\n' "$@" | sort -n | head -1
}

# Hundredths as a ratio: 1.07x.
ratio() {
  local hundredths=$(($1 * 100 / $2))
  printf '%d.%02dx' $((hundredths / 100)) $((hundredths % 100))
}

# The medians, and the fastest runs, which the load of the machine touches
# least.
printf '%-10s %8s %8s %7s %8s %8s %7s %s\n' program "ours us" "base us" \
  ratio "ours min" "base min" ratio "reads writes"
for name in "$@"; do
  read -r reads writes < <(awk -v n="$name" '$1 == n {print $8, $9}' "$log")
  input=$work/$name.input
  printf '%s' "${typed[$name]}" >"$input"
  ours=() base=()
  for ((i = 0; i < runs; i++)); do
    ours+=("$(microseconds_of_run "$input" "$bin/$name.exe")")
    base+=("$(microseconds_of_run "$input" "$bin/startup_baseline.exe" \
      "$reads" "$writes")")
  done
  o=$(median "${ours[@]}") b=$(median "${base[@]}")
  lo=$(least "${ours[@]}") lb=$(least "${base[@]}")
  printf '%-10s %8d %8d %7s %8d %8d %7s %s %s\n' "$name" "$o" "$b" \
    "$(ratio "$o" "$b")" "$lo" "$lb" "$(ratio "$lo" "$lb")" "$reads" "$writes"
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
