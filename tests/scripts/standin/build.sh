#!/usr/bin/env bash
# Builds the headless Windows Forms / System.Drawing stand-ins from the C#
# source beside this file and makes the bench's PowerShell folder:
#   .tools/pwsh-bench/   the installed PowerShell 7 tool's files (hard links),
#                        with System.Drawing.Common.dll replaced by the Drawing
#                        stand-in and System.Windows.Forms.dll added to its
#                        trusted assemblies, so that a script's own
#                        `Add-Type -AssemblyName System.Windows.Forms` and
#                        `... System.Drawing` load the stand-ins;
#   .tools/bench-pwsh    the command that runs that PowerShell.
# Skips the work when the stamp matches the sources. Quiet unless it fails.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../../.." && pwd)"
TOOLS="$ROOT/.tools"
PWSH_VERSION="${PWSH_VERSION:-7.6.9}"
REAL="$TOOLS/pwsh/.store/powershell/$PWSH_VERSION/powershell/$PWSH_VERSION/tools/net10.0/any/unix"
BENCH="$TOOLS/pwsh-bench"
ART="$TOOLS/standin-artifacts"
STAMP="$TOOLS/standin.stamp"

fail() { echo "standin build: $*" >&2; exit 1; }
[ -f "$REAL/pwsh.dll" ] || fail "PowerShell $PWSH_VERSION is not installed under .tools (run tools/install-script-bench.sh)"

sum="$(cat "$HERE/build.sh" "$HERE"/Drawing/*.cs "$HERE"/Drawing/*.csproj "$HERE"/Forms/*.cs "$HERE"/Forms/*.csproj | sha256sum | cut -d' ' -f1)"
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$sum" ] && [ -f "$BENCH/System.Windows.Forms.dll" ] && [ -x "$TOOLS/bench-pwsh" ]; then
    exit 0
fi

export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
run() { if ! "$@" >"$log" 2>&1; then cat "$log" >&2; fail "failed: $*"; fi; }

mkdir -p "$ART"
# The Drawing stand-in takes the real assembly's public key (public signing:
# identity only, no private key exists here) so that the runtime's
# System.Drawing facade, which forwards to that identity, binds to it.
run "$TOOLS/pwsh/pwsh" -NoLogo -NoProfile -NonInteractive -Command \
    "[IO.File]::WriteAllBytes('$ART/drawing.pubkey', [Reflection.AssemblyName]::GetAssemblyName('$REAL/System.Drawing.Common.dll').GetPublicKey())"

run dotnet build "$HERE/Forms/Forms.csproj" -c Release --nologo -v q \
    --artifacts-path "$ART" -p:KeyFile="$ART/drawing.pubkey" -p:TreatWarningsAsErrors=false
out="$ART/bin/Forms/release"
[ -f "$out/System.Windows.Forms.dll" ] && [ -f "$out/System.Drawing.Common.dll" ] || fail "build output missing in $out"

rm -rf "$BENCH.new"
cp -al "$REAL" "$BENCH.new"
rm -f "$BENCH.new/System.Drawing.Common.dll" "$BENCH.new/pwsh.deps.json"
cp "$out/System.Drawing.Common.dll" "$out/System.Windows.Forms.dll" "$BENCH.new/"
# Add the Windows Forms stand-in to the trusted assemblies of the bench's PowerShell.
run "$TOOLS/pwsh/pwsh" -NoLogo -NoProfile -NonInteractive -Command "
\$d = Get-Content -Raw -LiteralPath '$REAL/pwsh.deps.json' | ConvertFrom-Json
\$target = \$d.targets.PSObject.Properties | Select-Object -First 1
\$lib = [pscustomobject]@{ runtime = [pscustomobject]@{ 'System.Windows.Forms.dll' = [pscustomobject]@{ assemblyVersion = '4.0.0.0'; fileVersion = '4.0.0.0' } } }
\$target.Value | Add-Member -NotePropertyName 'System.Windows.Forms/4.0.0.0' -NotePropertyValue \$lib
\$d.libraries | Add-Member -NotePropertyName 'System.Windows.Forms/4.0.0.0' -NotePropertyValue ([pscustomobject]@{ type = 'project'; serviceable = \$false; sha512 = '' })
[IO.File]::WriteAllText('$BENCH.new/pwsh.deps.json', (\$d | ConvertTo-Json -Depth 64), [Text.UTF8Encoding]::new(\$false))
"
rm -rf "$BENCH"
mv "$BENCH.new" "$BENCH"

cat >"$TOOLS/bench-pwsh" <<'SH'
#!/bin/sh
# PowerShell 7 of the script bench, with the Windows Forms / System.Drawing stand-ins.
exec dotnet "$(dirname "$0")/pwsh-bench/pwsh.dll" "$@"
SH
chmod +x "$TOOLS/bench-pwsh"

run "$TOOLS/bench-pwsh" -NoLogo -NoProfile -NonInteractive -Command '
Add-Type -AssemblyName System.Windows.Forms
Add-Type -AssemblyName System.Drawing
$f = New-Object System.Windows.Forms.Form
$f.Font = New-Object System.Drawing.Font("Tahoma", 10, [System.Drawing.FontStyle]::Bold)
if ($f.Font.Name -ne "Tahoma" -or -not $f.Font.Bold) { throw "stand-in self-test failed" }
if ([System.Windows.Forms.Form].Assembly.Location -notlike "*pwsh-bench*") { throw "wrong Windows Forms assembly" }
'
echo "$sum" >"$STAMP"
