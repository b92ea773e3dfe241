#!/usr/bin/env bash
# Makes the release pack of the sample application from the programs just
# built, then lets the Windows tests take it apart under Wine.
#   release-pack-check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
out=$build/release-pack-test
rm -rf "$out"
python3 "$src/tools/make-release.py" --app "$src/tools/sample-app" \
  --setup "$build/setup/Setup.exe" --uninstall "$build/uninstall/Uninstall.exe" --update "$build/update/Update.exe" \
  --font-licence "$src/uninstall/fonts/node_modules/vazirmatn/OFL.txt" --out "$out" >/dev/null
export NIVRA_RELEASE_DIR="Z:${out//\//\\}"
exec "$src/tools/wine-run.sh" --prefix "$build/wineprefix" "$build/tests/win/win_tests.exe" --gtest_filter='ReleasePack.*'
