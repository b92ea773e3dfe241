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
# folder is emptied or removed only when Test-RemovableAppFolder accepts it.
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
# by Test-RemovableAppFolder.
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

function Join-NivraPath {
    param([Parameter(ValueFromRemainingArguments = $true)][string[]]$Parts)
    return [System.IO.Path]::Combine([string[]]$Parts)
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

# A Windows tool by its full path under %SystemRoot%\System32, else as the
# search path finds it. Never the bare name: the process runs elevated with
# the pack folder (often Downloads) as working folder, which Windows would
# search for a bare name before the system folder.
function Get-SystemTool {
    param([string]$Name)
    if (-not [string]::IsNullOrEmpty($env:SystemRoot)) {
        $p = Join-NivraPath $env:SystemRoot 'System32' $Name
        if (Test-NivraFile $p) { return $p }
    }
    try {
        $cmd = Get-Command -Name $Name -CommandType Application -ErrorAction Stop | Select-Object -First 1
        if ($null -ne $cmd -and $cmd.Path) { return $cmd.Path }
    } catch { }
    return $null
}

# ---------------------------------------------------------------------------
# Fonts
# ---------------------------------------------------------------------------

function Add-NivraFontFile {
    param([string]$Path)
    if ([string]::IsNullOrEmpty($Path)) { return $false }
    if (-not (Test-NivraFile $Path)) { return $false }
    try {
        $script:FontCol.AddFontFile($Path)
        return $true
    } catch {
        return $false
    }
}

# Uninstall.exe writes the two fonts beside this script; the staging folder
# is tried too, in case the script was started from elsewhere.
function Load-NivraFonts {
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
        } catch { }
    }
    foreach ($name in @('Vazirmatn', 'Tahoma', 'Segoe UI')) {
        try {
            $fam = New-Object -TypeName System.Drawing.FontFamily -ArgumentList @($name) -ErrorAction Stop
            return (New-Object -TypeName System.Drawing.Font -ArgumentList @($fam, $Size, $style) -ErrorAction Stop)
        } catch { }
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

function Get-NivraConfigPath {
    if ([string]::IsNullOrEmpty($env:APPDATA)) { return $null }
    return (Join-NivraPath $env:APPDATA 'Nivra' 'config.json')
}

# The parsed settings file, or nothing when it is missing or unreadable.
# A byte-order mark is accepted.
function Get-NivraConfig {
    $path = Get-NivraConfigPath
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
    $path = Get-NivraConfigPath
    if (-not (Test-NivraFile $path)) { return }
    try { Remove-Item -LiteralPath $path -Force -ErrorAction Stop } catch { }
}

# ---------------------------------------------------------------------------
# Which folder may be emptied and removed
# ---------------------------------------------------------------------------

# The full form of a path without trailing separators (a root keeps its own).
# A bare drive designation such as "C:" (a cleaned "C:\") means that drive's
# root, not its current folder. A path that is not rooted throws.
function Get-NivraFullPath {
    param([string]$Path)
    if ($Path -match '^[A-Za-z]:$') { $Path = $Path + '\' }
    if ($Path -match '^[A-Za-z]:[^\\/]' -or -not [System.IO.Path]::IsPathRooted($Path)) {
        throw ('not a full path: ' + $Path)
    }
    $full = [System.IO.Path]::GetFullPath($Path)
    $root = [System.IO.Path]::GetPathRoot($full)
    $trimmed = $full.TrimEnd([char]'\', [char]'/')
    if ($trimmed.Length -lt $root.Length) { return $root }
    return $trimmed
}

# True when Inner is Outer or lies below it (both full paths).
function Test-SameOrInside {
    param([string]$Inner, [string]$Outer)
    $cmp = [System.StringComparison]::OrdinalIgnoreCase
    if ([string]::Equals($Inner, $Outer, $cmp)) { return $true }
    $prefix = $Outer.TrimEnd([char]'\', [char]'/') + [System.IO.Path]::DirectorySeparatorChar
    return $Inner.StartsWith($prefix, $cmp)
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

# The user's profile and its Desktop, Documents and Downloads folders.
function Get-UserKnownFolders {
    $list = @([Environment]::GetFolderPath('UserProfile'), [Environment]::GetFolderPath('Desktop'),
        [Environment]::GetFolderPath('MyDocuments'), (Get-ShellDownloadsFolder))
    if (-not [string]::IsNullOrEmpty($env:USERPROFILE)) {
        $list += $env:USERPROFILE
        foreach ($name in @('Desktop', 'Documents', 'Downloads')) { $list += (Join-NivraPath $env:USERPROFILE $name) }
    }
    return $list
}

# Folders that are never emptied or removed, nor any folder that holds one:
# the Windows and Program Files folders, the user's own folders, and the
# install root and data folders that the settings file names.
function Get-ProtectedFolders {
    param($Config)
    $list = @($env:SystemRoot, $env:windir, [Environment]::GetFolderPath('Windows'),
        $env:ProgramFiles, [Environment]::GetEnvironmentVariable('ProgramFiles(x86)'), $env:ProgramW6432,
        [Environment]::GetFolderPath('ProgramFiles'), [Environment]::GetFolderPath('ProgramFilesX86'))
    $list += @(Get-UserKnownFolders)
    foreach ($key in @('installRoot', 'dbsRoot', 'backupDir')) { $list += (Get-NivraConfigText $Config $key) }
    $list += (Get-NivraParent (Get-NivraConfigText $Config 'dbPath'))
    return @($list | Where-Object { -not [string]::IsNullOrEmpty($_) })
}

function Test-ProtectedFolder {
    param([string]$Full, $Config)
    foreach ($p in (Get-ProtectedFolders $Config)) {
        try { $pf = Get-NivraFullPath $p } catch { continue }
        if (Test-SameOrInside $pf $Full) { return $true }
    }
    return $false
}

# The full path of Folder when it is Nivra's application folder and may be
# emptied and removed; else nothing. It must hold bin\nivra.js and be none
# of: a drive root, the data root DBs or a folder that holds one (the install
# root), a protected folder or a folder that holds one.
function Get-RemovableAppFolder {
    param([string]$Folder, $Config)
    if ([string]::IsNullOrEmpty($Folder)) { return $null }
    try { $full = Get-NivraFullPath $Folder } catch { return $null }
    if (-not (Test-NivraFile (Join-NivraPath $full 'bin' 'nivra.js'))) { return $null }
    if ($full -eq [System.IO.Path]::GetPathRoot($full)) { return $null }
    if ([System.IO.Path]::GetFileName($full) -eq 'DBs') { return $null }
    if (Test-NivraFolder (Join-NivraPath $full 'DBs')) { return $null }
    if (Test-ProtectedFolder $full $Config) { return $null }
    return $full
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
    } catch { }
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
            try { Stop-Process -Id $id -Force -ErrorAction Stop } catch { }
        }
    } catch { }
    try {
        $procs = @(Get-CimInstance -ClassName Win32_Process -ErrorAction Stop)
        foreach ($p in $procs) {
            if ([string]$p.Name -notmatch 'node' -or [string]$p.CommandLine -notmatch 'nivra\.js') { continue }
            try { Stop-Process -Id $p.ProcessId -Force -ErrorAction Stop } catch { }
        }
    } catch { }
    Start-Sleep -Milliseconds 600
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

# Steps 5 and 6 of the removal: the backup through the application's worker.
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

function Remove-Shortcuts {
    $folders = @(Get-ShortcutFolders)
    foreach ($name in @('نیورا.lnk', 'حذف نیورا.lnk')) {
        foreach ($dir in $folders) {
            if ([string]::IsNullOrEmpty($dir)) { continue }
            $path = Join-NivraPath $dir $name
            if (-not (Test-NivraFile $path)) { continue }
            try { Remove-Item -LiteralPath $path -Force -ErrorAction Stop } catch { }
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
            try { Remove-NivraEntry $child } catch { }
        }
    }
    [System.IO.File]::SetAttributes($Path, [System.IO.FileAttributes]::Normal)
    if ($isDir) { [System.IO.Directory]::Delete($Path, $false) } else { [System.IO.File]::Delete($Path) }
}

# Empties the application folder except Uninstall.exe, which is running when
# the folder is the pack folder; the delayed removal takes it with the folder.
function Remove-AppFiles {
    param([string]$Folder)
    if (-not (Test-NivraFolder $Folder)) { return }
    foreach ($child in [System.IO.Directory]::GetFileSystemEntries($Folder)) {
        if ([string]::Equals([System.IO.Path]::GetFileName($child), 'Uninstall.exe', [System.StringComparison]::OrdinalIgnoreCase)) { continue }
        try { Remove-NivraEntry $child } catch { }
    }
}

# True when cmd.exe would take Text inside double quotes as it stands: it
# holds no double quote, and no pair of percent signs around the name of a
# variable that cmd would expand (an undefined name stays as written).
function Test-CmdSafeText {
    param([string]$Text)
    if ($Text.Contains('"')) { return $false }
    # cmd's own dynamic variables, then the environment (names without regard to case)
    $names = @('CD', 'DATE', 'TIME', 'RANDOM', 'ERRORLEVEL', 'CMDEXTVERSION', 'CMDCMDLINE', 'HIGHESTNUMANODENUMBER')
    $names += @([Environment]::GetEnvironmentVariables().Keys)
    $parts = $Text.Split([char]'%')
    for ($i = 1; $i -lt $parts.Length - 1; $i++) {
        $name = $parts[$i].Split([char]':')[0]
        if ($name.Length -gt 0 -and $names -contains $name) { return $false }
    }
    return $true
}

# Removes the folder with what is left in it (Uninstall.exe) two seconds from
# now, after this window has let go of it. cmd runs from the temporary folder
# so that its own working folder does not keep the folder alive. False when
# the folder cannot be handed to cmd as it stands.
function Start-DelayedRemoval {
    param([string]$Folder)
    if (-not (Test-CmdSafeText $Folder)) { return $false }
    try {
        $psi = New-Object System.Diagnostics.ProcessStartInfo
        $psi.FileName = Get-SystemTool 'cmd.exe'
        $psi.Arguments = '/c timeout /t 2 /nobreak >nul & rmdir /s /q ' + '"' + $Folder + '"'
        $psi.UseShellExecute = $false
        $psi.CreateNoWindow = $true
        $temp = Get-NivraTemp
        if (Test-NivraFolder $temp) { $psi.WorkingDirectory = $temp }
        $p = [System.Diagnostics.Process]::Start($psi)
        if ($null -ne $p) { $p.Dispose() }
    } catch { }
    return $true
}

# ---------------------------------------------------------------------------
# Screens and the removal
# ---------------------------------------------------------------------------

$NotAppFolderLine = '   ! این پوشه، پوشه برنامه نیورا نیست؛ چیزی از آن پاک نشد.'
$ManualRemovalLine = '   ! خود پوشه برنامه خودکار پاک نمیشود؛ پس از بستن این پنجره آن را پاک کنید.'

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
    Write-ULog ''
    Write-ULog 'حذف انجام شد. اطلاعات در پوشه پشتیبان مانده است.'
    $script:lbl.Text = 'حذف انجام شد'
    $script:btnMain.Text = 'بستن'
    $script:btnMain.Enabled = $true
    $script:btnAlt.Visible = $false
    $script:UninstallDone = $true
}

# The settings file's appDir when it names one, else AppDir.
function Get-UninstallFolder {
    param($Config)
    $fromConfig = Get-NivraConfigText $Config 'appDir'
    if ($fromConfig.Length -gt 0) { return $fromConfig }
    return $AppDir
}

# Steps 7 to 10: shortcuts, application files, settings file, delayed
# removal. The folder's own steps run only for a folder that qualifies.
function Invoke-RemovalSteps {
    param([string]$Folder, $Config)
    Write-ULog 'حذف میانبرها...'
    Remove-Shortcuts
    Write-ULog 'حذف فایلهای برنامه...'
    $removable = Get-RemovableAppFolder $Folder $Config
    if ($null -eq $removable) { Write-ULog $NotAppFolderLine } else { Remove-AppFiles $removable }
    Remove-NivraConfig
    if ($null -ne $removable -and -not (Start-DelayedRemoval $removable)) { Write-ULog $ManualRemovalLine }
}

# The whole removal. No step depends on an earlier one: each runs whatever
# the others did, and the window always reaches its final state.
function Invoke-Uninstall {
    Enter-Working
    try {
        $config = Get-NivraConfig
        $folder = Get-UninstallFolder $config
        Write-ULog ('محل برنامه: ' + $folder)
        Write-ULog 'توقف برنامه در حال اجرا...'
        Stop-Nivra
        Write-ULog '   انجام شد'
        try { Invoke-BackupStep $folder } catch { Write-ULog ('   ! ' + $_.Exception.Message) }
        Invoke-RemovalSteps $folder $config
    } finally {
        Enter-Done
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
    Load-NivraFonts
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
        try { [Console]::Error.WriteLine(($_ | Out-String)) } catch { }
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
