#!/usr/bin/env bash
# The long kill series, run once by hand: the updater's worker killed at
# random moments of the snapshot and the copy, each time followed by a
# second run of the same update, with the figures printed at the end.
#   tools/kill-series.sh [kills (default 15)] [seed]
# Needs the Windows build (cmake --preset windows && cmake --build --preset
# windows). Uses DISPLAY when set, else an Xvfb display of its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${NIVRA_BUILD:-$root/build/windows}"
kills=${1:-15}
seed=${2:-0}
bin="$build/tests/gui"
for program in end_to_end_tests.exe netstat.exe port_helper.exe; do
  [ -f "$bin/$program" ] || { echo "kill-series: $bin/$program missing; build the windows preset first" >&2; exit 1; }
done
[ -f "$build/update/Update.exe" ] || { echo "kill-series: $build/update/Update.exe missing" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  display=":$((600 + RANDOM % 300))"
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=$display
  sleep 1
fi

"$root/tools/wine-run.sh" --prefix "$build/wineprefix" "$bin/end_to_end_tests.exe" \
  --update-exe "$build/update/Update.exe" --netstat-exe "$bin/netstat.exe" --port-helper-exe "$bin/port_helper.exe" \
  --kills "$kills" --seed "$seed" --gtest_filter='*KilledDuringTheCopy.*'
