#!/usr/bin/env bash
# Runs every Pester test of the script suite with the bench's PowerShell
# (installed by tools/install-script-bench.sh) and ends with the line
# "N passed, N failed, N skipped". Exits non-zero when a test fails or the
# run breaks.
set -uo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
if [ ! -x "$ROOT/.tools/pwsh/pwsh" ]; then
    echo "run.sh: the script bench is not installed; run tools/install-script-bench.sh first" >&2
    exit 2
fi
# rebuilds the Windows Forms stand-in only when its source changed
bash "$HERE/standin/build.sh" || exit 2
export NO_COLOR=1
"$ROOT/.tools/bench-pwsh" -NoLogo -NoProfile -NonInteractive -File "$HERE/Invoke-Tests.ps1"
