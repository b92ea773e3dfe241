#!/usr/bin/env bash
# Makes the folder a user downloads (see tools/make-release.py) from an
# application folder and a folder holding the three built programs.
#   tools/release.sh APPLICATION_FOLDER PROGRAMS_FOLDER OUT [make-release.py options...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
app=$1 programs=$2 out=$3
python3 "$root/tools/make-release.py" --app "$app" \
  --setup "$programs/Setup.exe" --uninstall "$programs/Uninstall.exe" --update "$programs/Update.exe" \
  --font-licence "$root/uninstall/fonts/node_modules/vazirmatn/OFL.txt" --full-pack --out "$out" "${@:4}"
