# A screen of its own and a Wine prefix, for a test script that shows
# Windows programs on a screen to source. The script sets wine_run, prefix
# and work (an empty folder of its own) first; everything started here is
# stopped by stop_session, by process id, and the prefix's processes by its
# wineserver. A program's standard error, kept in work/errors, is shown when
# the test fails.

wait_seconds=${wait_seconds:-30}
screen_pid=
session_pids=()

stop_session() {
  local pid
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$wine_run" "$prefix" --stop
  [ -n "$screen_pid" ] && kill "$screen_pid" 2>/dev/null
  wait 2>/dev/null || true
}

fail() {
  echo "$*"
  if [ -s "$work/errors" ]; then
    echo "standard error:"
    head -c 2000 "$work/errors"
  fi
  exit 1
}

# Xvfb picks a free display number itself and tells it once it listens.
start_screen() {
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 \
    3>"$work/display" 2>"$work/screen.log" &
  screen_pid=$!
  local tries
  for tries in $(seq $((wait_seconds * 10))); do
    [ -s "$work/display" ] && break
    kill -0 "$screen_pid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start in time"
  export DISPLAY=:$(head -n 1 "$work/display")
}

# Starts a command in the background and keeps its process id for the end.
start_process() {
  "$@" &
  session_pids+=($!)
}

# Waits, at most wait_seconds, until the command succeeds.
wait_until() {
  local tries
  for tries in $(seq $((wait_seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# xdotool, bounded in time: a window that is gone must not hold the test.
keys() {
  timeout 10 xdotool "$@"
}

# The Windows path of a file under Wine's drive Z:, the root folder.
windows_path() {
  local path
  path=$(realpath -m "$1")
  echo "Z:${path//\//\\}"
}
