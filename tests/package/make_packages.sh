# Sourced by the package tests, with build set to the build folder: makes
# its packages with cpack, as `cpack` in the build folder does but into
# $work/packages, a folder removed at the exit; and fail(), which marks the
# test failed and says why.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/log" || {
  cat "$work/log"
  exit 1
}

failed=0
fail() {
  echo "$*"
  failed=1
}
