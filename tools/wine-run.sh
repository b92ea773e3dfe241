#!/usr/bin/env bash
# Runs a Windows program under Wine, in a prefix of the build tree's own
# (never the user's ~/.wine), made on first use, with Wine's chatter off.
#   tools/wine-run.sh [--prefix DIR] program.exe [args...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix="${NIVRA_WINEPREFIX:-$root/build/wineprefix}"
if [ "${1:-}" = "--prefix" ]; then
  prefix=$2
  shift 2
fi
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
if [ ! -f "$prefix/.nivra-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.nivra-ready" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w
      touch "$prefix/.nivra-ready"
    fi
  ) 9>"$prefix.lock"
fi
[ $# -gt 0 ] || exit 0
exec wine "$@"
