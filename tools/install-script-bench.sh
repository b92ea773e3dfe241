#!/usr/bin/env bash
# Installs the script test bench into .tools/ at the repo root:
#   - PowerShell 7 (pinned) as a .NET tool in .tools/pwsh
#   - Pester 5 (pinned) from NuGet through a PackageDownload restore in .tools/nuget
#   - the headless Windows Forms / System.Drawing stand-ins, built from
#     tests/scripts/standin, and .tools/bench-pwsh, the PowerShell that loads them
# Idempotent: quiet when everything is already present; non-zero exit on failure.
# Nothing is installed globally. No registry host name is written here: the
# machine's configured NuGet sources are used as they are.
set -euo pipefail

PWSH_VERSION="7.6.9"
PESTER_VERSION="5.7.1"

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TOOLS="$ROOT/.tools"
PWSH_DIR="$TOOLS/pwsh"
PKG_DIR="$TOOLS/nuget"
PESTER_DIR="$PKG_DIR/pester/$PESTER_VERSION/tools"

export DOTNET_CLI_TELEMETRY_OPTOUT=1
export DOTNET_NOLOGO=1
export DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

fail() { echo "install-script-bench: $*" >&2; exit 1; }

command -v dotnet >/dev/null 2>&1 || fail "dotnet SDK not found on PATH"

# Runs a command quietly; prints its output only when it fails.
quiet() {
    local log
    log="$(mktemp)"
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

mkdir -p "$TOOLS"

# --- PowerShell 7 -----------------------------------------------------------
have_pwsh() {
    [ -x "$PWSH_DIR/pwsh" ] || return 1
    local v
    v="$("$PWSH_DIR/pwsh" -NoLogo -NoProfile -NonInteractive -Command '$PSVersionTable.PSVersion.ToString()' 2>/dev/null)" || return 1
    [ "$v" = "$PWSH_VERSION" ]
}

if ! have_pwsh; then
    if [ -d "$PWSH_DIR" ]; then
        quiet dotnet tool uninstall PowerShell --tool-path "$PWSH_DIR" || rm -rf "$PWSH_DIR"
    fi
    quiet dotnet tool install PowerShell --version "$PWSH_VERSION" --tool-path "$PWSH_DIR" \
        || fail "could not install PowerShell $PWSH_VERSION as a .NET tool"
    have_pwsh || fail "PowerShell $PWSH_VERSION installed but does not run"
fi

# --- Pester 5 ---------------------------------------------------------------
if [ ! -f "$PESTER_DIR/Pester.psd1" ]; then
    proj="$TOOLS/pester-restore"
    mkdir -p "$proj"
    cat >"$proj/pester-restore.csproj" <<PROJ
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup>
    <TargetFramework>net10.0</TargetFramework>
  </PropertyGroup>
  <ItemGroup>
    <PackageDownload Include="Pester" Version="[$PESTER_VERSION]" />
  </ItemGroup>
</Project>
PROJ
    quiet dotnet restore "$proj/pester-restore.csproj" --packages "$PKG_DIR" \
        || fail "could not download Pester $PESTER_VERSION from NuGet"
    [ -f "$PESTER_DIR/Pester.psd1" ] || fail "Pester $PESTER_VERSION downloaded but Pester.psd1 is missing under $PESTER_DIR"
fi

# --- Windows Forms / System.Drawing stand-ins and the bench's PowerShell -----
bash "$ROOT/tests/scripts/standin/build.sh" || fail "could not build the Windows Forms stand-in"

exit 0
