#!/usr/bin/env bash
# The whole user journey on the Windows Forms bench: makes the bench prefix
# when needed, the downloads of three versions of the sample application
# (the one installed, the one Update.exe brings, the one Setup.exe brings
# over it), and runs journey_tests.exe in the prefix on the display.
#   tools/forms-journey.sh [BUILD_DIR] [gtest options...]
# NIVRA_SCREENS=DIR also photographs every screen into DIR.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:-$root/build/windows}")
shift || true
prefix="$build/formsprefix"
forms="$build/tests/forms"
[ -n "${DISPLAY:-}" ] || { echo "forms-journey: no DISPLAY; start Xvfb and export DISPLAY" >&2; exit 2; }
bash "$root/tools/forms-prefix.sh" "$prefix" "$forms/powershell.exe" "$forms/msedge.exe" "$forms/robocopy.exe"

work=$(mktemp -d /tmp/nivra-journey.XXXXXX)
stop_prefix() { WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; }
trap 'stop_prefix; rm -rf "$work"' EXIT
stop_prefix  # nothing of an earlier run may still hold port 8787 or the desktop

mkdir -p "$work/programs"
cp "$build/setup/Setup.exe" "$build/uninstall/Uninstall.exe" "$build/update/Update.exe" "$work/programs/"
release() {  # version -> $work/release-<version>, the sample application at that version
  local version=$1 app="$work/app-$1"
  cp -r "$root/tools/sample-app" "$app"
  # The application carries the installer's fonts, as Nivra does. Without
  # them the window falls back to installed fonts by name, and under Wine a
  # family that New-Object failed to find leaves the next one hanging.
  mkdir -p "$app/installer/windows/fonts"
  cp "$root"/uninstall/fonts/node_modules/vazirmatn/fonts/ttf/Vazirmatn-{Regular,Bold}.ttf "$app/installer/windows/fonts/"
  python3 - "$app/package.json" "$version" <<'PY'
import json, sys
path, version = sys.argv[1], sys.argv[2]
data = json.load(open(path, encoding="utf-8"))
data["version"] = version
open(path, "w", encoding="utf-8").write(json.dumps(data, indent=2) + "\n")
PY
  bash "$root/tools/release.sh" "$app" "$work/programs" "$work/release-$version" >/dev/null
}
release 0.33.29
release 0.34.0
release 0.35.0

winpath() { local p; p=$(realpath "$1"); echo "Z:${p//\//\\}"; }
args=(--release "$(winpath "$work/release-0.33.29")" --update-release "$(winpath "$work/release-0.34.0")"
      --newer-release "$(winpath "$work/release-0.35.0")" --netstat-exe "$(winpath "$build/tests/gui/netstat.exe")"
      --old-node-exe "$(winpath "$build/tests/forms/old-node/node.exe")")
[ -z "${NIVRA_SCREENS:-}" ] || { mkdir -p "$NIVRA_SCREENS"; args+=(--screens "$(winpath "$NIVRA_SCREENS")"); }
"$root/tools/forms-run.sh" "$prefix" "$forms/journey_tests.exe" "${args[@]}" --gtest_color=no "$@"
