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
if [ ! -f "$prefix/.nivra-ready-2" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.nivra-ready-2" ]; then
      wineboot -i >/dev/null 2>&1 || true
      # Wine's Tahoma has no Persian letters: boxes and dialogs fall back to
      # DejaVu Sans for them, as Windows falls back through its font links.
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v Tahoma /t REG_MULTI_SZ /d 'DejaVuSans.ttf,DejaVu Sans' /f >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.nivra-ready-2"
    fi
  ) 9>"$prefix.lock"
fi
[ $# -gt 0 ] || exit 0
exec wine "$@"
