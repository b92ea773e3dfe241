#!/usr/bin/env bash
# Sets the machine up and builds the deliverables into dist/: the three
# programs, and in dist/release the folder a user downloads, made from the
# application folder given (the sample application when none is).
#   tools/build.sh [APPLICATION_FOLDER]
set -euo pipefail
app=$(realpath "${1:-$(dirname "${BASH_SOURCE[0]}")/sample-app}")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows
mkdir -p dist
for program in Update Setup Uninstall; do
  cp "build/windows/${program,,}/$program.exe" "dist/$program.exe"
done
rm -rf dist/release
bash tools/release.sh "$app" dist dist/release
echo "build: $(ls dist | tr '\n' ' ')in $root/dist"
