#!/usr/bin/env bash
# Sets the machine up and builds the deliverables into dist/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows
mkdir -p dist
for program in Update; do
  cp "build/windows/${program,,}/$program.exe" "dist/$program.exe"
done
echo "build: $(ls dist | tr '\n' ' ')in $root/dist"
