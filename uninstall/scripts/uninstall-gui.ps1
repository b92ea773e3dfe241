# Nivra uninstall window: asks once, then stops the application, runs its
# uninstall worker (which backs up the data), and removes the shortcuts, the
# application files and the settings file. The data root DBs is never touched.
#
# Runs under Windows PowerShell 5.1 only: Uninstall.exe stages this file as
# UTF-16LE in %TEMP%\Nivra-Uninstall beside the two Vazirmatn fonts and starts
# it with -STA -File ... -AppDir <application folder> -PackDir <its own folder>.
# Everything is defined in functions; the window is built and shown only when
# the script is run (by -File or &), not when it is dot-sourced, so that a test
# can load the functions without opening the window.
#
# The one rule above all: remove the application folder and nothing else. The
# folder handed over can be wrong (Uninstall.exe started from a Downloads
# folder hands over that folder; the settings file can name anything), so a
# folder is emptied or removed only when Get-FolderVerdict accepts it.
#
# Paths can hold Persian letters, spaces, apostrophes, brackets and percent
# signs: paths go to cmdlets through -LiteralPath or to .NET calls, and are
# never pasted unquoted into command text.

param(
    [string]$AppDir = '',
    [string]$PackDir = ''
)

# ---------------------------------------------------------------------------
# Parameter cleaning (AppDir only; PackDir is accepted and not used)
# ---------------------------------------------------------------------------

# Removes, in this order and each from both ends (all of them, not only one):
# white space, double quotes, single quotes; then every trailing \ and /.
# A caller that quotes a folder ending in a backslash leaves a quote behind.
function Get-CleanParam {
    param([string]$Value)
    if ($null -eq $Value) { return '' }
    $v = $Value.Trim()
    $v = $v.Trim([char]'"')
    $v = $v.Trim([char]"'")
    $v = $v.TrimEnd([char]'\', [char]'/')
    return $v
}

# Parent folder of a path, or '' when it has none.
function Get-NivraParent {
    param([string]$Path)
    if ([string]::IsNullOrEmpty($Path)) { return '' }
    try {
        $p = [System.IO.Path]::GetDirectoryName($Path)
        if ($null -eq $p) { return '' }
        return $p
    } catch { return '' }
}

# An empty AppDir becomes the parent of the script's folder; then it is
# cleaned. It is not tested for existence here: what is removed is decided
# by Get-FolderVerdict.
function Get-CleanAppDir {
    param([string]$AppDir, [string]$ScriptDir)
    if ([string]::IsNullOrEmpty($AppDir)) { $AppDir = Get-NivraParent $ScriptDir }
    return (Get-CleanParam $AppDir)
}

$ScriptDir = $PSScriptRoot
if ([string]::IsNullOrEmpty($ScriptDir) -and $MyInvocation.MyCommand.Path) {
    $ScriptDir = [System.IO.Path]::GetDirectoryName($MyInvocation.MyCommand.Path)
}
$AppDir = Get-CleanAppDir -AppDir $AppDir -ScriptDir $ScriptDir

# ---------------------------------------------------------------------------
# Small helpers
# ---------------------------------------------------------------------------

$NL = [Environment]::NewLine
$NivraPort = 8787
$ResultFileName = 'Nivra-Uninstall-result.json'

# Joined as text with one separator: Path.Combine on .NET Framework throws
# for characters such as | < > " that a settings file can hold.
function Join-NivraPath {
    param([Parameter(ValueFromRemainingArguments = $true)][string[]]$Parts)
    $sep = [string][System.IO.Path]::DirectorySeparatorChar
    $seps = [char[]]@([char]'\', [char]'/')
    $out = ''
    foreach ($part in $Parts) {
        if ([string]::IsNullOrEmpty($part)) { continue }
        if ($out -eq '') { $out = $part; continue }
        $out = $out.TrimEnd($seps) + $sep + $part.TrimStart($seps)
    }
    return $out
}

# A failure that the user is spared still leaves one line in the error
# stream, which reaches the run log: where it was caught and its message.
# It stays a non-terminating error whatever the caller's error action.
function Write-NivraTrace {
    param($ErrorRecord)
    $at = (Get-PSCallStack)[1]
    $text = ([string]$ErrorRecord) -replace '\s*[\r\n]+\s*', ' '
    $line = 'passed over in {0} (line {1}): {2}' -f $at.FunctionName, $at.ScriptLineNumber, $text
    Write-Error -Message $line -ErrorAction Continue
}

function Get-NivraTemp {
    if (-not [string]::IsNullOrEmpty($env:TEMP)) { return $env:TEMP }
    return [System.IO.Path]::GetTempPath()
}

function Test-NivraFolder {
    param([string]$Path)
    if ([string]::IsNullOrEmpty($Path)) { return $false }
    try { return [System.IO.Directory]::Exists($Path) } catch { return $false }
}

# A pause on the window's thread, which is busy meanwhile either way.
# Start-Sleep waits on an event, and on the window's thread such a wait
# pumps messages; under Wine that wait never returned.
function Wait-NivraPause {
    param([int]$Milliseconds)
    [System.Threading.Thread]::Sleep($Milliseconds)
}

function Test-NivraFile {
    param([string]$Path)
    if ([string]::IsNullOrEmpty($Path)) { return $false }
    try { return [System.IO.File]::Exists($Path) } catch { return $false }
}

# One argument for a Windows command line, as the C runtime splits it: quoted
# when it is empty or holds white space or a quote; a quote inside is escaped
# and the backslashes before a quote (the closing one too) are doubled.
function Format-NivraArgument {
    param([string]$Value)
    if ($null -eq $Value) { $Value = '' }
    if ($Value.Length -gt 0 -and $Value -notmatch '[\s"]') { return $Value }
    $sb = New-Object System.Text.StringBuilder
    [void]$sb.Append('"')
    $slashes = 0
    foreach ($ch in $Value.ToCharArray()) {
        if ($ch -eq [char]'\') { $slashes++; continue }
        if ($ch -eq [char]'"') { [void]$sb.Append([char]'\', 2 * $slashes + 1) }
        elseif ($slashes -gt 0) { [void]$sb.Append([char]'\', $slashes) }
        $slashes = 0
        [void]$sb.Append($ch)
    }
    [void]$sb.Append([char]'\', 2 * $slashes)
    [void]$sb.Append('"')
    return $sb.ToString()
}

# A Windows tool by its full path under %SystemRoot%\System32, or nothing.
# Never by bare name, and never from the search path: the process runs
# elevated with the pack folder (often Downloads) as working folder, which
# Windows would search for a bare name before the system folder.
function Get-SystemTool {
    param([string]$Name)
    if ([string]::IsNullOrEmpty($env:SystemRoot)) { return $null }
    $p = Join-NivraPath $env:SystemRoot 'System32' $Name
    if (Test-NivraFile $p) { return $p }
    return $null
}

# ---------------------------------------------------------------------------
# Fonts
# ---------------------------------------------------------------------------

# The SHA-256 of the two Vazirmatn faces the suite ships (vazirmatn 33.0.3).
# The window runs with administrator rights and finds the faces in folders any
# program of the user can write; a font file is parsed by the system's font
# engine, so only these exact bytes are loaded.
function Get-NivraFontDigest {
    param([string]$Name)
    $digests = @{
        'Vazirmatn-Regular.ttf' = 'b69fd4c680b8f3f225feabcc655a2c585d97627b8f5f5c0f9985e894069f3a56'
        'Vazirmatn-Bold.ttf'    = 'f635fdbea28f265de395ba83b4b1570dcf2f58d13c65469e61903b1c2d2ae723'
    }
    return $digests[$Name]
}

# A font file's bytes, read once with writers shut out; $null for a file that
# cannot be read or is far larger than a face.
function Read-NivraFontBytes {
    param([string]$Path)
    $stream = $null
    try {
        $stream = New-Object -TypeName System.IO.FileStream -ArgumentList @($Path, [System.IO.FileMode]::Open,
            [System.IO.FileAccess]::Read, [System.IO.FileShare]::Read)
        if ($stream.Length -gt 4MB) { return $null }
        $bytes = New-Object -TypeName byte[] -ArgumentList ([int]$stream.Length)
        $read = 0
        while ($read -lt $bytes.Length) {
            $n = $stream.Read($bytes, $read, $bytes.Length - $read)
            if ($n -le 0) { return $null }
            $read += $n
        }
        return , $bytes
    } catch {
        Write-NivraTrace $_
        return $null
    } finally {
        if ($null -ne $stream) { $stream.Dispose() }
    }
}

function Get-NivraSha256Text {
    param([byte[]]$Bytes)
    $sha = [System.Security.Cryptography.SHA256]::Create()
    try {
        return ([System.BitConverter]::ToString($sha.ComputeHash($Bytes)) -replace '-', '').ToLowerInvariant()
    } finally {
        $sha.Dispose()
    }
}

# AddFontMemResourceEx from gdi32, declared in memory: the controls draw
# their text with GDI, which does not see a face that only GDI+ holds. A
# declaration compiled by Add-Type would pass through files in the user's
# temporary folder.
function Get-NivraGdiFonts {
    if ($null -ne $script:NivraGdiFonts) { return $script:NivraGdiFonts }
    $name = New-Object -TypeName System.Reflection.AssemblyName -ArgumentList 'Nivra.GdiFonts'
    $assembly = [System.Reflection.Emit.AssemblyBuilder]::DefineDynamicAssembly($name, [System.Reflection.Emit.AssemblyBuilderAccess]::Run)
    $type = $assembly.DefineDynamicModule('Nivra.GdiFonts').DefineType('Nivra.GdiFonts', 'Public, Class, Sealed')
    $method = $type.DefinePInvokeMethod('AddFontMemResourceEx', 'gdi32.dll', 'Public, Static, PinvokeImpl',
        [System.Reflection.CallingConventions]::Standard, [IntPtr],
        [Type[]]@([IntPtr], [UInt32], [IntPtr], [UInt32].MakeByRefType()),
        [System.Runtime.InteropServices.CallingConvention]::Winapi, [System.Runtime.InteropServices.CharSet]::Auto)
    $method.SetImplementationFlags('PreserveSig')
    $script:NivraGdiFonts = $type.CreateType()
    return $script:NivraGdiFonts
}

# Hands checked bytes to the font collection and to GDI. The memory stays
# allocated while the process lives: both read the face from it whenever
# text is drawn.
function Add-NivraMemoryFont {
    param([byte[]]$Bytes)
    $memory = [System.Runtime.InteropServices.Marshal]::AllocCoTaskMem($Bytes.Length)
    [System.Runtime.InteropServices.Marshal]::Copy($Bytes, 0, $memory, $Bytes.Length)
    try {
        $script:FontCol.AddMemoryFont($memory, $Bytes.Length)
    } catch {
        [System.Runtime.InteropServices.Marshal]::FreeCoTaskMem($memory)
        return $false
    }
    try {
        $gdi = Get-NivraGdiFonts
        [UInt32]$faces = 0
        [void]$gdi::AddFontMemResourceEx($memory, [UInt32]$Bytes.Length, [IntPtr]::Zero, [ref]$faces)
    } catch { Write-NivraTrace $_ }
    return $true
}

# Loads the face at Path when its bytes are the shipped ones for its file
# name.
function Add-NivraFontFile {
    param([string]$Path)
    if ([string]::IsNullOrEmpty($Path)) { return $false }
    if (-not (Test-NivraFile $Path)) { return $false }
    $bytes = Read-NivraFontBytes $Path
    if ($null -eq $bytes) { return $false }
    $name = $Path.Substring($Path.LastIndexOfAny([char[]]@([char]'\', [char]'/')) + 1)
    if ((Get-NivraSha256Text $bytes) -ne (Get-NivraFontDigest $name)) {
        Write-NivraTrace ('font not loaded, its bytes are not the shipped ones: ' + $Path)
        return $false
    }
    return (Add-NivraMemoryFont $bytes)
}

# Uninstall.exe writes the two fonts beside this script; the staging folder
# is tried too, in case the script was started from elsewhere.
function Load-UninstallFonts {
    $folders = @($ScriptDir)
    if (-not [string]::IsNullOrEmpty($env:TEMP)) { $folders += (Join-NivraPath $env:TEMP 'Nivra-Uninstall') }
    foreach ($dir in $folders) {
        if ([string]::IsNullOrEmpty($dir)) { continue }
        [void](Add-NivraFontFile (Join-NivraPath $dir 'Vazirmatn-Regular.ttf'))
        [void](Add-NivraFontFile (Join-NivraPath $dir 'Vazirmatn-Bold.ttf'))
        if ($script:FontCol.Families.Count -ge 1) { break }
    }
    if ($script:FontCol.Families.Count -ge 1) { $script:FamReg = $script:FontCol.Families[0] }
}

# A font of the private family when it can give the style; else the first of
# the named families that is installed (a family name that is not installed
# would silently give another font, so each is probed as a FontFamily first);
# last of all "Microsoft Sans Serif".
function NewFont {
    param([single]$Size, [bool]$Bold = $false)
    $style = [System.Drawing.FontStyle]::Regular
    if ($Bold) { $style = [System.Drawing.FontStyle]::Bold }
    if ($null -ne $script:FamReg) {
        try {
            return (New-Object -TypeName System.Drawing.Font -ArgumentList @($script:FamReg, $Size, $style) -ErrorAction Stop)
        } catch { Write-NivraTrace $_ }
    }
    foreach ($name in @('Vazirmatn', 'Tahoma', 'Segoe UI')) {
        try {
            $fam = New-Object -TypeName System.Drawing.FontFamily -ArgumentList @($name) -ErrorAction Stop
            return (New-Object -TypeName System.Drawing.Font -ArgumentList @($fam, $Size, $style) -ErrorAction Stop)
        } catch { Write-NivraTrace $_ }
    }
    return (New-Object -TypeName System.Drawing.Font -ArgumentList @('Microsoft Sans Serif', $Size, $style))
}

# ---------------------------------------------------------------------------
# Log box
# ---------------------------------------------------------------------------

function Write-ULog {
    param([string]$Text)
    $script:log.AppendText($Text + $NL)
    [System.Windows.Forms.Application]::DoEvents()
}

# ---------------------------------------------------------------------------
# Settings file
# ---------------------------------------------------------------------------

# %APPDATA%\Nivra\config.json, or nothing when APPDATA is not set: the file
# is deleted here, so no other place is guessed. (The installer's
# Get-NivraConfigPath falls back to the system's application-data folder.)
function Get-AppDataConfigPath {
    if ([string]::IsNullOrEmpty($env:APPDATA)) { return $null }
    return (Join-NivraPath $env:APPDATA 'Nivra' 'config.json')
}

# The parsed settings file, or nothing when it is missing or unreadable.
# A byte-order mark is accepted.
function Get-NivraConfig {
    $path = Get-AppDataConfigPath
    if (-not (Test-NivraFile $path)) { return $null }
    try {
        $text = [System.IO.File]::ReadAllText($path, [System.Text.Encoding]::UTF8)
        return ($text | ConvertFrom-Json -ErrorAction Stop)
    } catch {
        return $null
    }
}

# A key of the settings file as text ('' when missing); keys match without
# regard to case.
function Get-NivraConfigText {
    param($Config, [string]$Key)
    if ($null -eq $Config -or $null -eq $Config.PSObject) { return '' }
    $prop = $Config.PSObject.Properties[$Key]
    if ($null -eq $prop -or $null -eq $prop.Value) { return '' }
    return [string]$prop.Value
}

function Remove-NivraConfig {
    $path = Get-AppDataConfigPath
    if (-not (Test-NivraFile $path)) { return }
    try { Remove-Item -LiteralPath $path -Force -ErrorAction Stop } catch { Write-NivraTrace $_ }
}

# ---------------------------------------------------------------------------
# Which folder may be emptied and removed
# ---------------------------------------------------------------------------

# Folders are compared by what they are, not by how their path is spelled:
# on Windows one folder is reached through junctions and symbolic links
# ("C:\Documents and Settings" is a junction to C:\Users), \\?\ and \\.\
# prefixes, administrative shares, subst drives and 8.3 short names. The
# system answers for an open folder with its final path and its volume
# serial number and file index. Windows PowerShell 5.1 runs on .NET
# Framework, which has no call for that, hence this small helper. Elsewhere
# (the test bench) realpath() of the C library resolves symbolic links.
$FolderIdentitySource = @'
using System;
using System.Runtime.InteropServices;
using System.Text;
using Microsoft.Win32.SafeHandles;

namespace Nivra.Uninstall {
    public static class FolderIdentity {
        const uint ReadAttributes = 0x80;
        const uint ShareAll = 7;                   // read, write and delete
        const uint OpenExisting = 3;
        const uint BackupSemantics = 0x02000000;   // lets CreateFileW open a folder
        const uint VolumeNameGuid = 1;             // for a volume without a drive letter

        [StructLayout(LayoutKind.Sequential)]
        struct ByHandleFileInformation {
            public uint Attributes;
            public uint Created1, Created2, Accessed1, Accessed2, Written1, Written2;
            public uint VolumeSerial;
            public uint SizeHigh, SizeLow, Links;
            public uint IndexHigh, IndexLow;
        }

        [DllImport("kernel32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
        static extern SafeFileHandle CreateFileW(string name, uint access, uint share, IntPtr security,
            uint disposition, uint flags, IntPtr template);

        [DllImport("kernel32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
        static extern uint GetFinalPathNameByHandleW(SafeFileHandle file, StringBuilder path, uint size, uint flags);

        [DllImport("kernel32.dll", SetLastError = true)]
        static extern bool GetFileInformationByHandle(SafeFileHandle file, out ByHandleFileInformation info);

        [DllImport("libc", EntryPoint = "realpath", SetLastError = true)]
        static extern IntPtr RealPath(byte[] path, IntPtr resolved);

        [DllImport("libc", EntryPoint = "free")]
        static extern void Free(IntPtr block);

        static bool OnWindows() {
            return Environment.OSVersion.Platform == PlatformID.Win32NT;
        }

        // Opened to read its attributes only, shared for everything: enough
        // to ask about it, and it blocks nobody. Links on the way are followed.
        static SafeFileHandle Open(string path) {
            string name = path;
            if (name.Length >= 248 && !name.StartsWith(@"\\")) name = @"\\?\" + name;
            return CreateFileW(name, ReadAttributes, ShareAll, IntPtr.Zero, OpenExisting, BackupSemantics, IntPtr.Zero);
        }

        static string QueryFinalPath(SafeFileHandle file, uint flags) {
            StringBuilder buffer = new StringBuilder(512);
            uint n = GetFinalPathNameByHandleW(file, buffer, (uint)buffer.Capacity, flags);
            if (n >= buffer.Capacity) {
                buffer = new StringBuilder((int)n + 1);
                n = GetFinalPathNameByHandleW(file, buffer, (uint)buffer.Capacity, flags);
            }
            if (n == 0 || n >= buffer.Capacity) return null;
            return buffer.ToString(0, (int)n);
        }

        static string PosixFinalPath(string path) {
            IntPtr resolved = RealPath(Encoding.UTF8.GetBytes(path + "\0"), IntPtr.Zero);
            if (resolved == IntPtr.Zero) return null;
            try {
                int n = 0;
                while (Marshal.ReadByte(resolved, n) != 0) n++;
                byte[] bytes = new byte[n];
                Marshal.Copy(resolved, bytes, 0, n);
                return Encoding.UTF8.GetString(bytes);
            } finally {
                Free(resolved);
            }
        }

        // The final path of an existing file or folder; null when it cannot be opened.
        public static string FinalPath(string path) {
            if (!OnWindows()) return PosixFinalPath(path);
            using (SafeFileHandle file = Open(path)) {
                if (file.IsInvalid) return null;
                string final = QueryFinalPath(file, 0);
                if (final == null) final = QueryFinalPath(file, VolumeNameGuid);
                return final;
            }
        }

        // Volume serial number and file index, "serial:high:low"; null when
        // they cannot be had (and always off Windows).
        public static string FileId(string path) {
            if (!OnWindows()) return null;
            using (SafeFileHandle file = Open(path)) {
                if (file.IsInvalid) return null;
                ByHandleFileInformation info;
                if (!GetFileInformationByHandle(file, out info)) return null;
                return info.VolumeSerial.ToString("x8") + ":" + info.IndexHigh.ToString("x8") + ":" + info.IndexLow.ToString("x8");
            }
        }
    }
}
'@

# Compiles C# source. Windows PowerShell writes the source and the compiled
# assembly into the temporary folder and then loads the assembly; the
# user's own temporary folder can be written by any program of the user,
# and this script runs with administrator rights. So the compilation gets a
# fresh folder below %SystemRoot%\Temp, where programs of other users may
# add files but can neither list, read nor change those of this one.
function Invoke-NivraCompile {
    param([string]$Source)
    if ([string]::IsNullOrEmpty($env:SystemRoot)) { throw 'SystemRoot is not set' }
    $base = Join-NivraPath $env:SystemRoot 'Temp'
    if (-not (Test-NivraFolder $base)) { throw ('no folder ' + $base) }
    $private = Join-NivraPath $base ('Nivra-Uninstall-' + [guid]::NewGuid().ToString('N'))
    [void][System.IO.Directory]::CreateDirectory($private)
    $tmp = $env:TMP
    $temp = $env:TEMP
    try {
        $env:TMP = $private
        $env:TEMP = $private
        Add-Type -TypeDefinition $Source -ErrorAction Stop
    } finally {
        $env:TMP = $tmp
        $env:TEMP = $temp
        try { [System.IO.Directory]::Delete($private, $true) } catch { Write-NivraTrace $_ }
    }
}

# True when the helper above is there; it is compiled once per process.
function Initialize-FolderIdentity {
    if ($null -ne ('Nivra.Uninstall.FolderIdentity' -as [type])) { return $true }
    try {
        Invoke-NivraCompile $FolderIdentitySource
        return $true
    } catch {
        return $false
    }
}

# The same path without the spellings that name a local drive's folder in
# a roundabout way: \\?\C:\x and \\.\C:\x are C:\x, \\?\UNC\srv\share is
# \\srv\share, and an administrative share of this computer
# (\\localhost\C$\x, \\127.0.0.1\C$\x, \\<its name>\C$\x) is C:\x.
function ConvertTo-NivraPlainPath {
    param([string]$Path)
    $p = $Path
    if ($p -match '^[\\/]{2}[?.][\\/]UNC[\\/](.*)$') { $p = '\\' + $Matches[1] }
    elseif ($p -match '^[\\/]{2}[?.][\\/]([A-Za-z]:.*)$') { $p = $Matches[1] }
    $hosts = @('localhost', '127.0.0.1', '::1', '[::1]', '0--1.ipv6-literal.net', '.')
    if (-not [string]::IsNullOrEmpty($env:COMPUTERNAME)) { $hosts += $env:COMPUTERNAME }
    if ($p -match '^[\\/]{2}([^\\/]+)[\\/]([A-Za-z])\$(?:[\\/](.*))?$' -and $hosts -contains $Matches[1]) {
        $p = $Matches[2] + ':\' + $Matches[3]
    }
    return $p
}

# A path is full when it names its drive and starts at its root (C:\x),
# or is a share (\\server\share\x). "\x" (the root of whatever drive is
# current) and "C:x" (the current folder of drive C) are not. On a system
# whose separator is / (the test bench) a full path starts with /.
function Test-NivraFullyQualified {
    param([string]$Path, [char]$Separator = [System.IO.Path]::DirectorySeparatorChar)
    if ($Separator -eq [char]'/') { return $Path.StartsWith('/') }
    return ($Path -match '^[A-Za-z]:[\\/]' -or $Path -match '^[\\/]{2}[^\\/]')
}

# The full form of a path without trailing separators (a root keeps its own).
# A bare drive designation such as "C:" (a cleaned "C:\") means that drive's
# root, not its current folder. A path that is not fully qualified throws.
function Get-NivraFullPath {
    param([string]$Path)
    $Path = ConvertTo-NivraPlainPath $Path
    if ($Path -match '^[A-Za-z]:$') { $Path = $Path + '\' }
    if (-not (Test-NivraFullyQualified $Path)) { throw ('not a full path: ' + $Path) }
    return (Get-NivraTrimmedPath ([System.IO.Path]::GetFullPath($Path)))
}

function Get-NivraTrimmedPath {
    param([string]$Full)
    $root = [System.IO.Path]::GetPathRoot($Full)
    $trimmed = $Full.TrimEnd([char]'\', [char]'/')
    if ($trimmed.Length -lt $root.Length) { return $root }
    return $trimmed
}

# The final path of an existing file or folder, in plain spelling; nothing
# when it does not exist or cannot be opened.
function Get-NivraFinalPath {
    param([string]$Path)
    $final = [Nivra.Uninstall.FolderIdentity]::FinalPath($Path)
    if ([string]::IsNullOrEmpty($final)) { return $null }
    return (Get-NivraTrimmedPath (ConvertTo-NivraPlainPath $final))
}

# What a folder is: Path, its final path (the part of it that exists
# resolved, the rest appended as written), and Id, its volume serial number
# and file index where the system gives them. Throws for a path that is not
# a full one, and when folders cannot be resolved at all.
function Get-FolderIdentity {
    param([string]$Path)
    if (-not (Initialize-FolderIdentity)) { throw 'folder identity helper unavailable' }
    $full = Get-NivraFullPath $Path
    $at = $full
    $rest = New-Object System.Collections.Generic.List[string]
    $final = Get-NivraFinalPath $at
    while ($null -eq $final) {
        $parent = Get-NivraParent $at
        if ($parent.Length -eq 0 -or $parent -eq $at) { $final = $at; break }
        $rest.Insert(0, [System.IO.Path]::GetFileName($at))
        $at = $parent
        $final = Get-NivraFinalPath $at
    }
    foreach ($name in $rest) { $final = Join-NivraPath $final $name }
    $id = $null
    if ($rest.Count -eq 0) { $id = [Nivra.Uninstall.FolderIdentity]::FileId($full) }
    return New-Object PSObject -Property @{ Path = $final; Id = $id }
}

# True when Inner is Outer or lies below it (both full paths).
function Test-SameOrInside {
    param([string]$Inner, [string]$Outer)
    $cmp = [System.StringComparison]::OrdinalIgnoreCase
    if ([string]::Equals($Inner, $Outer, $cmp)) { return $true }
    $prefix = $Outer.TrimEnd([char]'\', [char]'/') + [System.IO.Path]::DirectorySeparatorChar
    return $Inner.StartsWith($prefix, $cmp)
}

# Inner and its parents, nearest first, as final paths.
function Get-NivraLineage {
    param([string]$Path)
    $list = @()
    $at = $Path
    while (-not [string]::IsNullOrEmpty($at)) {
        $list += $at
        $parent = Get-NivraParent $at
        if ($parent -eq $at) { break }
        $at = $parent
    }
    return $list
}

# True when the folder Inner is the folder Outer or lies below it: by final
# path, or (for a spelling that the final path does not collapse) by the
# file index of Outer found among Inner's parents.
function Test-IdentityInside {
    param($Inner, $Outer)
    if (Test-SameOrInside $Inner.Path $Outer.Path) { return $true }
    if ([string]::IsNullOrEmpty($Outer.Id)) { return $false }
    foreach ($p in (Get-NivraLineage $Inner.Path)) {
        if ([Nivra.Uninstall.FolderIdentity]::FileId($p) -eq $Outer.Id) { return $true }
    }
    return $false
}

# The Downloads folder as Explorer has it (it can be moved); nothing when the
# registry cannot be read.
function Get-ShellDownloadsFolder {
    try {
        $key = 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
        $item = Get-ItemProperty -LiteralPath $key -ErrorAction Stop
        return [string]$item.'{374DE290-123F-4565-9164-39C4925E467B}'
    } catch {
        return ''
    }
}

# The user's profile and its known folders (Desktop, Documents, Downloads,
# pictures, music, videos, favourites, application data, Start menu), and
# the shared ones.
function Get-UserKnownFolders {
    $names = @('UserProfile', 'Desktop', 'DesktopDirectory', 'MyDocuments', 'MyMusic', 'MyPictures', 'MyVideos',
        'Favorites', 'ApplicationData', 'LocalApplicationData', 'StartMenu', 'Programs', 'Startup', 'Templates',
        'CommonApplicationData', 'CommonDesktopDirectory', 'CommonDocuments')
    $list = @($names | ForEach-Object { [Environment]::GetFolderPath($_) })
    $list += @((Get-ShellDownloadsFolder), $env:APPDATA, $env:LOCALAPPDATA, $env:PUBLIC, $env:ProgramData)
    if (-not [string]::IsNullOrEmpty($env:USERPROFILE)) {
        $list += $env:USERPROFILE
        foreach ($name in @('Desktop', 'Documents', 'Downloads')) { $list += (Join-NivraPath $env:USERPROFILE $name) }
    }
    return $list
}

# The data folders that the settings file names: the data root, the folder
# of the database file and the backup folder.
function Get-ConfigDataFolders {
    param($Config)
    $list = @((Get-NivraConfigText $Config 'dbsRoot'), (Get-NivraConfigText $Config 'backupDir'),
        (Get-NivraParent (Get-NivraConfigText $Config 'dbPath')))
    return @($list | Where-Object { -not [string]::IsNullOrEmpty($_) })
}

# Folders that are never emptied or removed, nor any folder that holds one:
# the Windows and Program Files folders, the user's own folders, and the
# install root and data folders that the settings file names.
function Get-ProtectedFolders {
    param($Config)
    $list = @($env:SystemRoot, $env:windir, [Environment]::GetFolderPath('Windows'),
        $env:ProgramFiles, [Environment]::GetEnvironmentVariable('ProgramFiles(x86)'), $env:ProgramW6432,
        [Environment]::GetFolderPath('ProgramFiles'), [Environment]::GetFolderPath('ProgramFilesX86'),
        [Environment]::GetFolderPath('CommonProgramFiles'), [Environment]::GetFolderPath('CommonProgramFilesX86'))
    $list += @(Get-UserKnownFolders)
    $list += (Get-NivraConfigText $Config 'installRoot')
    $list += @(Get-ConfigDataFolders $Config)
    return @($list | Where-Object { -not [string]::IsNullOrEmpty($_) })
}

# The identities of Paths; a path that is not a full one is passed over.
function Get-FolderIdentities {
    param([string[]]$Paths)
    $ids = @()
    foreach ($p in $Paths) {
        try { $ids += (Get-FolderIdentity $p) } catch { Write-NivraTrace $_ }
    }
    return $ids
}

# The first real folder named DBs anywhere below Folder. Links are not
# followed: one inside the application folder is removed as a link, so what
# it points to is never at risk. An error of listing throws.
function Find-DataFolderBelow {
    param([string]$Folder)
    $pending = New-Object System.Collections.Generic.Stack[string]
    $pending.Push($Folder)
    while ($pending.Count -gt 0) {
        foreach ($dir in [System.IO.Directory]::GetDirectories($pending.Pop())) {
            if (([System.IO.File]::GetAttributes($dir) -band [System.IO.FileAttributes]::ReparsePoint) -ne 0) { continue }
            if ([string]::Equals([System.IO.Path]::GetFileName($dir), 'DBs', [System.StringComparison]::OrdinalIgnoreCase)) { return $dir }
            $pending.Push($dir)
        }
    }
    return $null
}

# The first folder named DBs among Path and its parents, or nothing.
function Find-DataFolderAbove {
    param([string]$Path)
    foreach ($p in (Get-NivraLineage $Path)) {
        if ([string]::Equals([System.IO.Path]::GetFileName($p), 'DBs', [System.StringComparison]::OrdinalIgnoreCase)) { return $p }
    }
    return $null
}

# Why a folder is refused, each said in full in the log line.
$RefusalLine = '   ! از پوشه «{0}» چیزی پاک نمیشود؛ {1}.'
$ReasonNotFull = 'نشانی کامل و درست یک پوشه نیست'
$ReasonUnresolved = 'محل واقعی آن پیدا نشد'
$ReasonNotApp = 'پوشه برنامه نیورا نیست'
$ReasonRoot = 'ریشه یک درایو است'
$ReasonIs = 'همان پوشه «{0}» است'
$ReasonHolds = 'پوشه «{0}» را در بر دارد'
$ReasonInside = 'درون پوشه اطلاعات «{0}» است'
$ReasonUnreadable = 'فهرست فایلهای آن خوانده نشد ({0})'

# The verdict on Folder: Path, its final path when it is Nivra's
# application folder and may be emptied and removed, else empty with Reason,
# a refusal text. The folder must hold bin\nivra.js and must neither be nor
# hold a protected folder or a folder named DBs (at any depth), nor lie
# inside the data root, a data folder or any folder named DBs. Its own
# spelling does not matter: everything is compared by final path.
function Get-FolderVerdict {
    param([string]$Folder, $Config)
    $v = New-Object PSObject -Property @{ Path = ''; Reason = '' }
    if ([string]::IsNullOrEmpty($Folder)) { $v.Reason = $ReasonNotFull; return $v }
    try { $text = Get-NivraFullPath $Folder } catch { $v.Reason = $ReasonNotFull; return $v }
    try { $self = Get-FolderIdentity $text } catch { $v.Reason = $ReasonUnresolved; return $v }
    if (-not (Test-NivraFile (Join-NivraPath $self.Path 'bin' 'nivra.js'))) { $v.Reason = $ReasonNotApp; return $v }
    $v.Reason = Get-RefusalReason $text $self $Config
    if ($v.Reason.Length -eq 0) { $v.Path = $self.Path }
    return $v
}

function Get-RefusalReason {
    param([string]$Text, $Self, $Config)
    foreach ($p in @($Text, $Self.Path)) {
        if ($p -eq [System.IO.Path]::GetPathRoot($p)) { return $ReasonRoot }
        $dbs = Find-DataFolderAbove $p
        if ($null -ne $dbs) { return ($ReasonInside -f $dbs) }
    }
    foreach ($data in (Get-FolderIdentities (Get-ConfigDataFolders $Config))) {
        if (Test-IdentityInside $Self $data) { return ($ReasonInside -f $data.Path) }
    }
    $held = @(Get-FolderIdentities (Get-ProtectedFolders $Config) | Where-Object { Test-IdentityInside $_ $Self })
    foreach ($prot in $held) {
        if (Test-IdentityInside $Self $prot) { return ($ReasonIs -f $prot.Path) }
    }
    if ($held.Count -gt 0) { return ($ReasonHolds -f $held[0].Path) }
    try { $below = Find-DataFolderBelow $Self.Path } catch { return ($ReasonUnreadable -f $_.Exception.Message) }
    if ($null -ne $below) { return ($ReasonHolds -f $below) }
    return ''
}

# The final path of Folder when it may be emptied and removed, else nothing.
function Get-RemovableAppFolder {
    param([string]$Folder, $Config)
    $v = Get-FolderVerdict $Folder $Config
    if ($v.Path.Length -eq 0) { return $null }
    return $v.Path
}

# ---------------------------------------------------------------------------
# The removal steps
# ---------------------------------------------------------------------------

# Path of node.exe, or nothing.
function Find-Node {
    $cands = @()
    try {
        $cmd = Get-Command -Name 'node' -CommandType Application -ErrorAction Stop | Select-Object -First 1
        if ($null -ne $cmd -and $cmd.Path) { $cands += $cmd.Path }
    } catch { Write-NivraTrace $_ }
    if (-not [string]::IsNullOrEmpty($env:ProgramFiles)) { $cands += (Join-NivraPath $env:ProgramFiles 'nodejs' 'node.exe') }
    $pf86 = [Environment]::GetEnvironmentVariable('ProgramFiles(x86)')
    if (-not [string]::IsNullOrEmpty($pf86)) { $cands += (Join-NivraPath $pf86 'nodejs' 'node.exe') }
    foreach ($c in $cands) {
        if (Test-NivraFile $c) { return $c }
    }
    return $null
}

# Stops whatever listens on the application's port, and every node process
# running nivra.js (a server that has not started listening yet is one).
function Stop-Nivra {
    try {
        $conns = @(Get-NetTCPConnection -LocalPort $NivraPort -State Listen -ErrorAction Stop)
        $ids = @($conns | ForEach-Object { $_.OwningProcess } | Where-Object { $null -ne $_ -and [int]$_ -gt 0 } | Sort-Object -Unique)
        foreach ($id in $ids) {
            try { Stop-Process -Id $id -Force -ErrorAction Stop } catch { Write-NivraTrace $_ }
        }
    } catch { Write-NivraTrace $_ }
    try {
        $procs = @(Get-CimInstance -ClassName Win32_Process -ErrorAction Stop)
        foreach ($p in $procs) {
            if ([string]$p.Name -notmatch 'node' -or [string]$p.CommandLine -notmatch 'nivra\.js') { continue }
            try { Stop-Process -Id $p.ProcessId -Force -ErrorAction Stop } catch { Write-NivraTrace $_ }
        }
    } catch { Write-NivraTrace $_ }
    Wait-NivraPause 600
}

# The application's uninstall worker: its own, else one beside this script.
function Find-UninstallWorker {
    param([string]$Folder)
    $own = Join-NivraPath $Folder 'tools' 'uninstall-worker.js'
    if (Test-NivraFile $own) { return $own }
    $beside = Join-NivraPath $ScriptDir 'uninstall-worker.js'
    if (Test-NivraFile $beside) { return $beside }
    return $null
}

# Runs the worker hidden and waits; its standard output goes byte for byte
# into ResultPath (replacing an earlier file). Gives the exit code.
function Start-NivraWorker {
    param([string]$Node, [string]$Worker, [string]$Folder, [string]$ResultPath)
    $psi = New-Object System.Diagnostics.ProcessStartInfo
    $psi.FileName = $Node
    $psi.Arguments = (Format-NivraArgument $Worker) + ' ' + (Format-NivraArgument $Folder)
    $psi.UseShellExecute = $false
    $psi.CreateNoWindow = $true
    $psi.RedirectStandardOutput = $true
    $out = New-Object System.IO.FileStream($ResultPath, [System.IO.FileMode]::Create, [System.IO.FileAccess]::Write)
    try {
        $p = [System.Diagnostics.Process]::Start($psi)
        try {
            $p.StandardOutput.BaseStream.CopyTo($out)
            $p.WaitForExit()
            return $p.ExitCode
        } finally { $p.Dispose() }
    } finally { $out.Dispose() }
}

# What the worker printed, with its line breaks as the log box shows them,
# or its exit code when it printed nothing.
function Write-WorkerResult {
    param([string]$ResultPath, [int]$ExitCode)
    $text = ''
    if (Test-NivraFile $ResultPath) { $text = [System.IO.File]::ReadAllText($ResultPath, [System.Text.Encoding]::UTF8) }
    if ($text.Length -eq 0) {
        Write-ULog ('کد خروج: ' + $ExitCode)
        return
    }
    $text = $text.Replace("`r`n", "`n").Replace("`n", $NL)
    if ($text.EndsWith($NL)) { $text = $text.Substring(0, $text.Length - $NL.Length) }
    Write-ULog $text
}

# The backup before anything is removed: finds the runtime and the
# application's uninstall worker and runs it on the folder, or says in the log
# box why the backup is skipped.
function Invoke-BackupStep {
    param([string]$Folder)
    $node = Find-Node
    $worker = Find-UninstallWorker $Folder
    if ($null -eq $node -or $null -eq $worker) {
        Write-ULog '   ! پیشنیاز اجرا پیدا نشد؛ فقط فایلهای برنامه پاک میشوند.'
        return
    }
    Write-ULog 'گرفتن پشتیبان از اطلاعات...'
    $result = Join-NivraPath (Get-NivraTemp) $ResultFileName
    try {
        $code = Start-NivraWorker -Node $node -Worker $worker -Folder $Folder -ResultPath $result
        Write-WorkerResult $result $code
    } catch {
        Write-ULog ('   ! ' + $_.Exception.Message)
    }
}

# The current user's desktop and Start-menu programs folders.
function Get-ShortcutFolders {
    return @([Environment]::GetFolderPath('Desktop'), [Environment]::GetFolderPath('Programs'))
}

# The names of the shortcuts that the installer makes.
function Get-NivraLinkName {
    return 'نیورا.lnk'
}

function Get-NivraUninstallLinkName {
    return 'حذف نیورا.lnk'
}

function Remove-Shortcuts {
    $folders = @(Get-ShortcutFolders)
    foreach ($name in @((Get-NivraLinkName), (Get-NivraUninstallLinkName))) {
        foreach ($dir in $folders) {
            if ([string]::IsNullOrEmpty($dir)) { continue }
            $path = Join-NivraPath $dir $name
            if (-not (Test-NivraFile $path)) { continue }
            try { Remove-Item -LiteralPath $path -Force -ErrorAction Stop } catch { Write-NivraTrace $_ }
        }
    }
}

# Removes a file or a folder with everything below it, hidden, system and
# read-only entries too. A link (junction or symbolic link) is removed as a
# link: what it points to is outside the application and is never entered.
function Remove-NivraEntry {
    param([string]$Path)
    $attr = [System.IO.File]::GetAttributes($Path)
    $isDir = ($attr -band [System.IO.FileAttributes]::Directory) -ne 0
    if (($attr -band [System.IO.FileAttributes]::ReparsePoint) -ne 0) {
        if (-not $isDir) { [System.IO.File]::Delete($Path); return }
        try { [System.IO.Directory]::Delete($Path, $false) } catch { [System.IO.File]::Delete($Path) }
        return
    }
    if ($isDir) {
        foreach ($child in [System.IO.Directory]::GetFileSystemEntries($Path)) {
            try { Remove-NivraEntry $child } catch { Write-NivraTrace $_ }
        }
    }
    [System.IO.File]::SetAttributes($Path, [System.IO.FileAttributes]::Normal)
    if ($isDir) { [System.IO.Directory]::Delete($Path, $false) } else { [System.IO.File]::Delete($Path) }
}

# The direct children of Folder, hidden and system ones included.
function Get-NivraChildren {
    param([string]$Folder)
    return @([System.IO.Directory]::GetFileSystemEntries($Folder))
}

function Test-UninstallExeName {
    param([string]$Path)
    return [string]::Equals([System.IO.Path]::GetFileName($Path), 'Uninstall.exe', [System.StringComparison]::OrdinalIgnoreCase)
}

# Empties the application folder except Uninstall.exe, which is running when
# the folder is the pack folder; the delayed removal takes it with the folder.
# Gives, for each child that could not be removed, its name and the error.
# An error of listing the folder throws.
function Remove-AppFiles {
    param([string]$Folder)
    if (-not (Test-NivraFolder $Folder)) { return }
    foreach ($child in (Get-NivraChildren $Folder)) {
        if (Test-UninstallExeName $child) { continue }
        try { Remove-NivraEntry $child } catch { [System.IO.Path]::GetFileName($child) + ': ' + $_.Exception.Message }
    }
}

# The children of the application folder that are still there, besides
# Uninstall.exe. An error of listing throws.
function Get-LeftoverAppFiles {
    param([string]$Folder)
    if (-not (Test-NivraFolder $Folder)) { return @() }
    return @(Get-NivraChildren $Folder | Where-Object { -not (Test-UninstallExeName $_) })
}

# The delayed command hands the folder to cmd.exe in an environment variable
# that cmd expands once, inside quotes, with delayed expansion off: no part
# of the folder's name is read as a command, an operator or another
# variable (%TEMP%, %=C:%, %__CD__%, !x!). A Windows folder name holds no
# double quote and no control character, so nothing can end the quotes.
$DelayedFolderVariable = 'NIVRA_REMOVE_FOLDER'

function Get-DelayedRemovalArguments {
    return ('/d /v:off /c %SystemRoot%\System32\timeout.exe /t 2 /nobreak >nul & rmdir /s /q "%' + $DelayedFolderVariable + '%"')
}

function Test-QuotableFolder {
    param([string]$Folder)
    return ($Folder.Length -gt 0 -and $Folder -notmatch '["\x00-\x1f]')
}

# Removes the folder with what is left in it (Uninstall.exe) two seconds from
# now, after this window has let go of it. cmd runs from the temporary folder
# so that its own working folder does not keep the folder alive. False when
# it could not be started.
function Start-DelayedRemoval {
    param([string]$Folder)
    if (-not (Test-QuotableFolder $Folder)) { return $false }
    $cmd = Get-SystemTool 'cmd.exe'
    if ($null -eq $cmd) { return $false }
    try {
        $psi = New-Object System.Diagnostics.ProcessStartInfo
        $psi.FileName = $cmd
        $psi.Arguments = Get-DelayedRemovalArguments
        $psi.EnvironmentVariables[$DelayedFolderVariable] = $Folder
        $psi.UseShellExecute = $false
        $psi.CreateNoWindow = $true
        $temp = Get-NivraTemp
        if (Test-NivraFolder $temp) { $psi.WorkingDirectory = $temp }
        $p = [System.Diagnostics.Process]::Start($psi)
        if ($null -ne $p) { $p.Dispose() }
        return $true
    } catch {
        return $false
    }
}

# ---------------------------------------------------------------------------
# Screens and the removal
# ---------------------------------------------------------------------------

$ManualRemovalLine = '   ! خود پوشه برنامه خودکار پاک نمیشود؛ پس از بستن این پنجره آن را پاک کنید.'

# The last log line and the label of each way the removal can end.
$Outcomes = @{
    Done    = @('حذف انجام شد. اطلاعات در پوشه پشتیبان مانده است.', 'حذف انجام شد')
    Partial = @('حذف کامل نشد. برخی فایلهای برنامه پاک نشدند؛ اطلاعات در پوشه پشتیبان مانده است.', 'حذف کامل نشد')
    Refused = @('حذف انجام نشد. پوشه برنامه پیدا نشد و چیزی پاک یا متوقف نشد؛ اطلاعات سر جای خود مانده است.', 'حذف انجام نشد')
}

function Show-Ask {
    $script:lbl.Text = (@('اگر تأیید کنید:', '• از اطلاعات یک پشتیبان گرفته میشود', '• فایلهای برنامه پاک میشوند', '', 'پوشه اطلاعات و پشتیبانها باقی میمانند.') -join $NL)
    $script:log.Visible = $false
    $script:btnMain.Text = 'تأیید و حذف'
    $script:btnAlt.Text = 'انصراف'
    $script:btnAlt.Visible = $true
}

function Enter-Working {
    $script:btnMain.Enabled = $false
    $script:btnAlt.Enabled = $false
    $script:lbl.Height = 48
    $script:lbl.Text = 'در حال حذف...'
    $script:log.Visible = $true
    $script:log.Clear()
    [System.Windows.Forms.Application]::DoEvents()
}

function Enter-Done {
    param([string]$Outcome)
    $texts = $Outcomes[$Outcome]
    Write-ULog ''
    Write-ULog $texts[0]
    $script:lbl.Text = $texts[1]
    $script:btnMain.Text = 'بستن'
    $script:btnMain.Enabled = $true
    $script:btnAlt.Visible = $false
    $script:UninstallDone = $true
}

# Runs one step of the removal; an error it lets out is written as a
# warning and the removal goes on. True when the step ended normally.
function Invoke-UninstallStep {
    param([scriptblock]$Step)
    try {
        $null = . $Step
        return $true
    } catch {
        Write-ULog ('   ! ' + $_.Exception.Message)
        return $false
    }
}

# The folder to remove: the settings file's appDir, else (or when that one
# is refused) AppDir; each folder tried is written with the reason of its
# refusal. Gives the final path of the first that passes, or nothing.
function Select-UninstallFolder {
    param($Config)
    $tried = @()
    foreach ($folder in @((Get-NivraConfigText $Config 'appDir'), $AppDir)) {
        if ($folder.Length -eq 0 -or $tried -contains $folder) { continue }
        $tried += $folder
        Write-ULog ('محل برنامه: ' + $folder)
        $v = Get-FolderVerdict $folder $Config
        if ($v.Path.Length -gt 0) { return $v.Path }
        Write-ULog ($RefusalLine -f $folder, $v.Reason)
    }
    if ($tried.Count -eq 0) { Write-ULog ($RefusalLine -f '', $ReasonNotFull) }
    return $null
}

# The removal of a folder that passed: stop the application, back up the
# data, remove the shortcuts, the application files and the settings file,
# and start the delayed removal of the folder itself. Each runs whatever the
# others did. Gives Done, or Partial when application files are left behind.
function Invoke-RemovalSteps {
    param([string]$Folder)
    Write-ULog 'توقف برنامه در حال اجرا...'
    if (Invoke-UninstallStep { Stop-Nivra }) { Write-ULog '   انجام شد' }
    [void](Invoke-UninstallStep { Invoke-BackupStep $Folder })
    Write-ULog 'حذف میانبرها...'
    [void](Invoke-UninstallStep { Remove-Shortcuts })
    Write-ULog 'حذف فایلهای برنامه...'
    [void](Invoke-UninstallStep { foreach ($failure in @(Remove-AppFiles $Folder)) { Write-ULog ('   ! ' + $failure) } })
    $complete = Invoke-UninstallStep { $script:Leftovers = @(Get-LeftoverAppFiles $Folder) }
    $complete = $complete -and $script:Leftovers.Count -eq 0
    [void](Invoke-UninstallStep { Remove-NivraConfig })
    if (-not (Start-DelayedRemoval $Folder)) { Write-ULog $ManualRemovalLine }
    if ($complete) { return 'Done' }
    return 'Partial'
}

# The whole removal. When no folder passes, nothing is stopped, run,
# removed or deleted: the shortcuts and the settings file (the record of
# where the data live) stay, and the window says so.
function Invoke-Uninstall {
    Enter-Working
    $outcome = 'Refused'
    try {
        $config = Get-NivraConfig
        $folder = Select-UninstallFolder $config
        if ($null -ne $folder) { $outcome = Invoke-RemovalSteps $folder }
    } catch {
        Write-ULog ('   ! ' + $_.Exception.Message)
    } finally {
        Enter-Done $outcome
    }
}

function Invoke-MainButton {
    if ($script:UninstallDone) { $script:form.Close(); return }
    Invoke-Uninstall
}

# ---------------------------------------------------------------------------
# The window
# ---------------------------------------------------------------------------

function New-UninstallHeader {
    $header = New-Object System.Windows.Forms.Panel
    $header.Dock = [System.Windows.Forms.DockStyle]::Top
    $header.Height = 64
    $header.BackColor = $script:clBrand
    $title = New-Object System.Windows.Forms.Label
    $title.Dock = [System.Windows.Forms.DockStyle]::Fill
    $title.Text = 'حذف نرمافزار حسابداری نیورا'
    $title.Font = $script:fTitle
    $title.ForeColor = $script:clWhite
    $title.TextAlign = [System.Drawing.ContentAlignment]::MiddleCenter
    $header.Controls.Add($title)
    return $header
}

# Main button, gap, second button, all docked right: the second button ends
# up at the right edge, which right-to-left layout shows as the left one.
function New-UninstallFooter {
    $footer = New-Object System.Windows.Forms.Panel
    $footer.Dock = [System.Windows.Forms.DockStyle]::Bottom
    $footer.Height = 64
    $footer.Padding = New-Object System.Windows.Forms.Padding(20, 12, 20, 12)
    $main = New-Object System.Windows.Forms.Button
    $main.Dock = [System.Windows.Forms.DockStyle]::Right
    $main.Width = 160
    $main.BackColor = $script:clBrand
    $main.ForeColor = $script:clWhite
    $main.FlatStyle = [System.Windows.Forms.FlatStyle]::Flat
    $main.FlatAppearance.BorderSize = 0
    $main.Font = NewFont 10 $true
    $gap = New-Object System.Windows.Forms.Panel
    $gap.Dock = [System.Windows.Forms.DockStyle]::Right
    $gap.Width = 10
    $alt = New-Object System.Windows.Forms.Button
    $alt.Dock = [System.Windows.Forms.DockStyle]::Right
    $alt.Width = 120
    $alt.BackColor = $script:clPanel
    $alt.FlatStyle = [System.Windows.Forms.FlatStyle]::Flat
    $alt.Font = $script:fBody
    $footer.Controls.Add($main)
    $footer.Controls.Add($gap)
    $footer.Controls.Add($alt)
    $script:btnMain = $main
    $script:btnAlt = $alt
    return $footer
}

# The log box (Fill) first, then the label (Top): the label takes the top.
function New-UninstallBody {
    $body = New-Object System.Windows.Forms.Panel
    $body.Dock = [System.Windows.Forms.DockStyle]::Fill
    $body.Padding = New-Object System.Windows.Forms.Padding(22, 16, 22, 12)
    $body.AutoScroll = $false
    $log = New-Object System.Windows.Forms.TextBox
    $log.Dock = [System.Windows.Forms.DockStyle]::Fill
    $log.Multiline = $true
    $log.ReadOnly = $true
    $log.ScrollBars = [System.Windows.Forms.ScrollBars]::Vertical
    $log.BorderStyle = [System.Windows.Forms.BorderStyle]::FixedSingle
    $log.BackColor = $script:clSoft
    $log.Font = $script:fSmall
    $log.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $log.Visible = $false
    $lbl = New-Object System.Windows.Forms.Label
    $lbl.Dock = [System.Windows.Forms.DockStyle]::Top
    $lbl.Height = 150
    $lbl.Font = $script:fBody
    $lbl.ForeColor = $script:clInk
    $lbl.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $lbl.TextAlign = [System.Drawing.ContentAlignment]::TopRight
    $body.Controls.Add($log)
    $body.Controls.Add($lbl)
    $script:log = $log
    $script:lbl = $lbl
    return $body
}

function Initialize-UninstallStyle {
    $script:FontCol = New-Object System.Drawing.Text.PrivateFontCollection
    $script:FamReg = $null
    Load-UninstallFonts
    $script:clBg = [System.Drawing.Color]::FromArgb(248, 250, 252)
    $script:clPanel = [System.Drawing.Color]::FromArgb(255, 255, 255)
    $script:clBrand = [System.Drawing.Color]::FromArgb(15, 118, 110)
    $script:clInk = [System.Drawing.Color]::FromArgb(15, 23, 42)
    $script:clSoft = [System.Drawing.Color]::FromArgb(241, 245, 249)
    $script:clWhite = [System.Drawing.Color]::FromArgb(255, 255, 255)
    $script:fTitle = NewFont 14 $true
    $script:fBody = NewFont 10
    $script:fSmall = NewFont 8.5
}

# Builds the window on the confirmation screen, not yet shown.
function Initialize-UninstallUi {
    $script:ErrorActionPreference = 'Continue'
    Add-Type -AssemblyName System.Windows.Forms
    Add-Type -AssemblyName System.Drawing
    [System.Windows.Forms.Application]::EnableVisualStyles()
    Initialize-UninstallStyle
    $f = New-Object System.Windows.Forms.Form
    $f.Text = 'حذف نیورا'
    $f.ClientSize = New-Object System.Drawing.Size(560, 420)
    $f.StartPosition = [System.Windows.Forms.FormStartPosition]::CenterScreen
    $f.FormBorderStyle = [System.Windows.Forms.FormBorderStyle]::FixedDialog
    $f.MaximizeBox = $false
    $f.MinimizeBox = $false
    $f.BackColor = $script:clBg
    $f.Font = $script:fBody
    $f.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $f.RightToLeftLayout = $true
    $f.AutoScroll = $false
    $script:form = $f
    $script:UninstallDone = $false
    # body (Fill) first, then footer and header: they take their edges first
    $f.Controls.Add((New-UninstallBody))
    $f.Controls.Add((New-UninstallFooter))
    $f.Controls.Add((New-UninstallHeader))
    $script:btnMain.Add_Click({ Invoke-MainButton })
    $script:btnAlt.Add_Click({ $script:form.Close() })
    Show-Ask
}

# Start-up with a last-resort handler; gives the exit code. An error that
# escapes the window goes to the error output, which Uninstall.exe appends
# to its run log, and exit code 1 makes Uninstall.exe report it.
function Invoke-NivraUninstaller {
    try {
        Initialize-UninstallUi
        [void]$script:form.ShowDialog()
        return 0
    } catch {
        try { [Console]::Error.WriteLine(($_ | Out-String)) } catch { Write-NivraTrace $_ }
        return 1
    }
}

# ---------------------------------------------------------------------------
# Main: only when run as a script, not when dot-sourced
# ---------------------------------------------------------------------------

if ($MyInvocation.InvocationName -ne '.') {
    $ErrorActionPreference = 'Continue'
    $exitCode = Invoke-NivraUninstaller
    exit $exitCode
}
