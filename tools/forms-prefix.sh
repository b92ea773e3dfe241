#!/usr/bin/env bash
# Makes the Wine prefix of the Windows Forms bench, where the real scripts
# run on the real Windows Forms: the .NET runtime for Windows under
# C:\Program Files\dotnet, PowerShell 7 under C:\Program Files\PowerShell\7,
# Node.js under C:\Program Files\nodejs (on the machine's Path, as its
# installer leaves it), Wine's own fonts in C:\windows\Fonts (Tahoma with
# Persian letters for GDI+), Windows 8.1 as the version Wine reports, one
# virtual desktop; our powershell.exe, which hands everything over to
# pwsh.exe, where Windows keeps Windows PowerShell; and a stand-in web
# browser (C:\Program Files\NivraBench\msedge.exe, also the program for
# http links) that only records what it was asked to open; and a robocopy
# of ours in place of Wine's, which refuses the options the installer uses.
#   tools/forms-prefix.sh PREFIX POWERSHELL_SHIM_EXE BROWSER_STANDIN_EXE ROBOCOPY_EXE
# Made once (about half a minute); later calls only put the shim in again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix=$1
shim=$2
browser=$3
robocopy=$4
versions="$root/.tools/forms/versions.sh"
[ -f "$versions" ] || { echo "forms-prefix: run tools/install-forms-bench.sh first" >&2; exit 1; }
# shellcheck source=/dev/null
. "$versions"
pwsh_win="$root/.tools/pwsh/.store/powershell/7.6.9/powershell/7.6.9/tools/net10.0/any/win"
[ -f "$pwsh_win/pwsh.exe" ] || { echo "forms-prefix: no pwsh.exe in $pwsh_win (tools/install-script-bench.sh)" >&2; exit 1; }

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
ready="$prefix/.nivra-forms-ready-4"
drive_c="$prefix/drive_c"
shim_target="$drive_c/windows/system32/WindowsPowerShell/v1.0/powershell.exe"

lay_out() {  # files of a runtime package's lib and native folders, side by side
  local target=$1; shift
  mkdir -p "$target"
  for from in "$@"; do cp -a "$from"/. "$target"/; done
}

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$ready" ]; then
    rm -rf "$prefix"
    # No Mono or Gecko while the prefix is made (their installers would ask);
    # mscoree stays enabled at run time.
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    cp -a /usr/share/wine/fonts/. "$drive_c/windows/Fonts/"

    dotnet="$drive_c/Program Files/dotnet"
    mkdir -p "$dotnet/host/fxr/$dotnet_version"
    cp "$dotnet_core/native/hostfxr.dll" "$dotnet/host/fxr/$dotnet_version/"
    lay_out "$dotnet/shared/Microsoft.NETCore.App/$dotnet_version" "$dotnet_core/lib/net10.0" "$dotnet_core/native"
    rm -f "$dotnet/shared/Microsoft.NETCore.App/$dotnet_version/hostfxr.dll"
    lay_out "$dotnet/shared/Microsoft.WindowsDesktop.App/$dotnet_version" "$dotnet_desktop/lib/net10.0" "$dotnet_desktop/native"
    lay_out "$drive_c/Program Files/PowerShell/7" "$pwsh_win"
    # Wine has no WMI behind the CIM cmdlets: a failed Get-CimInstance left
    # the process hanging at its next wait (the uninstall window stopped
    # answering after its first step). Without the module the command is
    # unknown, which the scripts take like any failure of it.
    rm -rf "$drive_c/Program Files/PowerShell/7/Modules/CimCmdlets"
    mkdir -p "$drive_c/Program Files/nodejs"
    cp "$node_exe" "$drive_c/Program Files/nodejs/node.exe"

    reg=$(mktemp --suffix=.reg)
    # Windows 10 makes Windows Forms call a user32 function that Wine 8
    # lacks; the CLR's write-xor-execute mapping fails under Wine; Wine
    # prefers its own programs to ours of the same name unless told.
    cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine]
"Version"="win81"

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"powershell.exe"="native"
"robocopy.exe"="native"

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1280x800"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe]
@="C:\\Program Files\\NivraBench\\msedge.exe"

[HKEY_CLASSES_ROOT\http\shell\open\command]
@="\"C:\\Program Files\\NivraBench\\msedge.exe\" \"%1\""

[HKEY_CLASSES_ROOT\https\shell\open\command]
@="\"C:\\Program Files\\NivraBench\\msedge.exe\" \"%1\""

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Session Manager\Environment]
"DOTNET_EnableWriteXorExecute"="0"
"PATH"="C:\\windows\\system32;C:\\windows;C:\\windows\\system32\\wbem;C:\\windows\\system32\\WindowsPowershell\\v1.0;C:\\Program Files\\nodejs\\;C:\\Program Files\\NivraBench"
REG
    WINEDLLOVERRIDES="mscoree,mshtml=" wine regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1
    rm -f "$reg"
    wineserver -w
    touch "$ready"
  fi
  put() {  # a built program into the prefix, whole or not at all
    mkdir -p "$(dirname "$2")"
    cp "$1" "$2.part"
    mv -f "$2.part" "$2"
  }
  put "$shim" "$shim_target"
  put "$browser" "$drive_c/Program Files/NivraBench/msedge.exe"
  put "$robocopy" "$drive_c/windows/system32/robocopy.exe"
) 9>"$prefix.lock"
