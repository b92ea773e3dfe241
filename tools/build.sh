#!/usr/bin/env bash
# Sets the machine up and builds the deliverables into dist/: the three
# programs, and in dist/release the folder a user downloads, made from the
# application folder given (the sample application when none is).
#   tools/build.sh [options] [APPLICATION_FOLDER]
# Options (see the README's "Signed releases"):
#   --publisher-key PUBLIC.pem    build this public key into Update.exe and
#                                 Setup.exe (repeat for more than one key);
#                                 they then refuse any package without a good
#                                 signature by one of them
#   --publisher-keys FILE         the same for every PEM file FILE lists, one
#                                 path a line (relative to FILE's folder;
#                                 blank lines and lines from # on are skipped)
#   --signing-key PRIVATE.pem     sign the release's packages with this key
#   --code-signing-cert CERT.pem --code-signing-key KEY.pem
#                                 sign the three programs with Authenticode
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
keys=() release_options=() app=""
while [ $# -gt 0 ]; do
  case $1 in
    --publisher-key) keys+=("$(realpath "$2")"); shift 2 ;;
    --publisher-keys)
      list_dir=$(dirname "$(realpath "$2")")
      while IFS= read -r line || [ -n "$line" ]; do
        line=${line%%#*}
        line="${line#"${line%%[![:space:]]*}"}"
        line="${line%"${line##*[![:space:]]}"}"
        [ -z "$line" ] && continue
        case $line in /*) keys+=("$line") ;; *) keys+=("$list_dir/$line") ;; esac
      done <"$2"
      shift 2 ;;
    --signing-key|--code-signing-cert|--code-signing-key) release_options+=("$1" "$(realpath "$2")"); shift 2 ;;
    -*) echo "build: unknown option $1" >&2; exit 2 ;;
    *) app=$1; shift ;;
  esac
done
app=$(realpath "${app:-$root/tools/sample-app}")
cd "$root"
bash tools/setup.sh
if [ ${#keys[@]} -eq 0 ]; then
  # The test build's own folder, kept without keys so its tests stay as they are.
  build=build/windows
  cmake --preset windows -DNIVRA_PUBLISHER_KEYS= >/dev/null
  cmake --build --preset windows
else
  for key in "${keys[@]}"; do [ -f "$key" ] || { echo "build: publisher key $key: no such file" >&2; exit 1; }; done
  python3 tools/publisher_keys.py id "${keys[@]}" | sed 's/^/build: publisher key /'
  # A folder of its own: the test build never gets the publisher's keys.
  build=build/windows-publisher
  cmake --preset windows -B "$build" "-DNIVRA_PUBLISHER_KEYS=$(IFS=';'; echo "${keys[*]}")" >/dev/null
  cmake --build "$build" --target Update Setup Uninstall
fi
mkdir -p dist
for program in Update Setup Uninstall; do
  cp "$build/${program,,}/$program.exe" "dist/$program.exe"
done
rm -rf dist/release
bash tools/release.sh "$app" dist dist/release "${release_options[@]}"
echo "build: $(ls dist | tr '\n' ' ')in $root/dist"
