#!/usr/bin/env bash
# Sets the machine up, builds both targets and runs every test: the core
# natively under the sanitizers and its fuzzer, the Windows tests and the
# GUI tests under Wine on an Xvfb display, and the scripts' Pester tests.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh || exit 1

failed=()
step() {
  local name=$1
  shift
  echo "=== $name"
  if ! "$@"; then
    failed+=("$name")
  fi
}

# One display for every GUI test of this run, gone when the run ends.
if [ -z "${DISPLAY:-}" ]; then
  display=":$((90 + RANDOM % 500))"
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
  export DISPLAY=$display
  sleep 1
fi

step "native build" bash -c "cmake --preset native >/dev/null && cmake --build --preset native"
step "native tests" ctest --preset native
step "windows build" bash -c "cmake --preset windows >/dev/null && cmake --build --preset windows"
step "windows tests" ctest --preset windows
step "script tests" bash tests/scripts/run.sh

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test steps passed"
