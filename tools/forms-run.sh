#!/usr/bin/env bash
# Runs a Windows program in the Windows Forms bench's prefix (see
# tools/forms-prefix.sh), under a pseudo-terminal: PowerShell's console host
# under Wine needs one, or pwsh.exe ends at once without a word.
#   tools/forms-run.sh PREFIX program.exe [args...]
# Exit code: the program's. Its output comes through the terminal, freed of
# the console's cursor and title sequences (a step right is a blank) and of CR.
set -euo pipefail
prefix=$1
shift
[ -f "$prefix/.nivra-forms-ready-4" ] || { echo "forms-run: no bench prefix at $prefix" >&2; exit 2; }
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
# No Gecko; mscoree stays on (the .NET host of the prefix needs it).
export WINEDLLOVERRIDES="mshtml="
command=$(printf '%q ' wine "$@")
script -qefc "$command" /dev/null </dev/null \
  | sed -u -e 's/\x1b\[1C/ /g' -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' -e 's/\r//g'
exit "${PIPESTATUS[0]}"
