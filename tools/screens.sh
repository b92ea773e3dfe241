#!/usr/bin/env bash
# Photographs the screens of the whole journey (tools/forms-journey.sh) on
# the real Windows Forms into docs/screens/, one PNG per screen and box, and
# every message box the GUI tests of the three programs meet into
# docs/screens/boxes/ (named after the test), on a display of its own. Run
# again whenever a screen or a box changes.
#   tools/screens.sh [BUILD_DIR]
# Needs the Windows build and the bench (tools/setup.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${1:-$root/build/windows}"
display=":$((600 + RANDOM % 300))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
sleep 1
mkdir -p "$root/docs/screens"
DISPLAY=$display NIVRA_SCREENS="$root/docs/screens" bash "$root/tools/forms-journey.sh" "$build"
rm -rf "$root/docs/screens/boxes"
(cd "$root" && DISPLAY=$display NIVRA_SCREENS="$root/docs/screens" \
  ctest --test-dir "$build" -R '^(gui_tests|gui_launchers|gui_end_to_end)$' --output-on-failure)
ls "$root/docs/screens"
