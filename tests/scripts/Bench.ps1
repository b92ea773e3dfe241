# Helpers shared by the script tests. Dot-source in BeforeAll:
#   . (Join-Path $PSScriptRoot 'Bench.ps1')
# The tests run in the bench's PowerShell, whose System.Windows.Forms and
# System.Drawing are the headless stand-ins (tests/scripts/standin).

$BenchDir = $PSScriptRoot
$RepoRoot = [System.IO.Path]::GetFullPath([System.IO.Path]::Combine($PSScriptRoot, '..', '..'))
$BenchBin = [System.IO.Path]::Combine($PSScriptRoot, 'bin')
$InstallerScript = [System.IO.Path]::Combine($RepoRoot, 'setup', 'scripts', 'installer-gui.ps1')
$BenchPwsh = [System.IO.Path]::Combine($RepoRoot, '.tools', 'bench-pwsh')

Add-Type -AssemblyName System.Windows.Forms
Add-Type -AssemblyName System.Drawing

# Windows-only cmdlets that the scripts call. Each test mocks them as it needs
# (Pester mocks only commands that exist); unmocked they describe a machine
# that has nothing of the kind, and a signature counts as not valid.
# Drives, registry values and special folders are .NET or provider calls: the
# scripts reach them through small functions of their own, which tests mock.
if (-not (Get-Command Get-AuthenticodeSignature -ErrorAction SilentlyContinue)) {
    function global:Get-AuthenticodeSignature {
        param([string[]]$LiteralPath, [string[]]$FilePath)
        New-Object PSObject -Property @{ Status = 'NotSigned'; Path = $LiteralPath }
    }
}
if (-not (Get-Command Get-NetTCPConnection -ErrorAction SilentlyContinue)) {
    function global:Get-NetTCPConnection { param([int[]]$LocalPort, [string[]]$State) }
}
if (-not (Get-Command Get-CimInstance -ErrorAction SilentlyContinue)) {
    function global:Get-CimInstance { param([string]$ClassName, [string]$Filter) }
}

# A folder named the way users' folders are: Persian letters, spaces, an
# apostrophe, brackets and a percent sign.
$AwkwardName = "پوشه کاربر ['x] 100%"

function New-BenchRoot {
    $base = [System.IO.Path]::Combine([System.IO.Path]::GetTempPath(), 'nivra-bench-' + [guid]::NewGuid().ToString('N').Substring(0, 8))
    $root = [System.IO.Path]::Combine($base, $AwkwardName)
    [void][System.IO.Directory]::CreateDirectory($root)
    return $root
}

function New-BenchDir {
    param([string]$Path)
    [void][System.IO.Directory]::CreateDirectory($Path)
    return $Path
}

# One of the Vazirmatn faces the suite ships (Style: Regular or Bold), copied
# into Folder as Uninstall.exe writes it and the pack carries it.
function Copy-BenchFont {
    param([string]$Folder, [string]$Style)
    $name = 'Vazirmatn-' + $Style + '.ttf'
    $shipped = [System.IO.Path]::Combine($RepoRoot, 'uninstall', 'fonts', 'node_modules', 'vazirmatn', 'fonts', 'ttf', $name)
    [void][System.IO.Directory]::CreateDirectory($Folder)
    $target = Join-Path $Folder $name
    [System.IO.File]::Copy($shipped, $target, $true)
    return $target
}

function Remove-BenchRoot {
    param([string]$Root)
    if ([string]::IsNullOrEmpty($Root)) { return }
    $base = [System.IO.Path]::GetDirectoryName($Root)
    if ($base -like '*nivra-bench-*' -and [System.IO.Directory]::Exists($base)) { [System.IO.Directory]::Delete($base, $true) }
}

function Write-BenchText {
    param([string]$Path, [string]$Text)
    [void][System.IO.Directory]::CreateDirectory([System.IO.Path]::GetDirectoryName($Path))
    [System.IO.File]::WriteAllText($Path, $Text, (New-Object System.Text.UTF8Encoding($false)))
}

# Puts a copy of the stand-in program at Path (a runtime, an installer file ...),
# answering Output and ending with ExitCode (a comma list for successive calls).
function New-StandinProgram {
    param([string]$Path, [string]$Output = '', [string]$ExitCode = '')
    [void][System.IO.Directory]::CreateDirectory([System.IO.Path]::GetDirectoryName($Path))
    [System.IO.File]::Copy([System.IO.Path]::Combine($BenchBin, 'standin-program'), $Path, $true)
    & chmod +x -- $Path
    if ($Output) { Write-BenchText ($Path + '.out') $Output }
    if ($ExitCode) { Write-BenchText ($Path + '.exit') $ExitCode }
    return $Path
}

# A clean simulated machine in a new folder under Root: temp, program folders,
# the stand-in programs first on PATH, and a fresh record folder for their calls.
function Reset-BenchMachine {
    param([string]$Root)
    [Nivra.Bench.Ui]::Reset()
    $m = New-BenchDir ([System.IO.Path]::Combine($Root, 'machine ' + [guid]::NewGuid().ToString('N').Substring(0, 8)))
    $env:TEMP = New-BenchDir ([System.IO.Path]::Combine($m, 'Temp'))
    $env:ProgramFiles = New-BenchDir ([System.IO.Path]::Combine($m, 'Program Files'))
    $env:LOCALAPPDATA = New-BenchDir ([System.IO.Path]::Combine($m, 'Local'))
    [Environment]::SetEnvironmentVariable('ProgramFiles(x86)', $null)
    $env:NIVRA_BENCH_RECORD = New-BenchDir ([System.IO.Path]::Combine($m, 'calls'))
    Get-ChildItem Env: | Where-Object { $_.Name -like 'NIVRA_BENCH_EXIT_*' -or $_.Name -like 'NIVRA_BENCH_OUT_*' } |
        ForEach-Object { [Environment]::SetEnvironmentVariable($_.Name, $null) }
    # Only the stand-ins (and the shell they need) are on PATH: no real node.
    $env:PATH = $BenchBin + [System.IO.Path]::PathSeparator + '/bin'
    return $m
}

# The recorded calls of the stand-in programs, in order, optionally of one name.
function Get-BenchCalls {
    param([string]$Name = '')
    $dir = $env:NIVRA_BENCH_RECORD
    if (-not [System.IO.Directory]::Exists($dir)) { return @() }
    $files = @([System.IO.Directory]::GetFiles($dir) | Sort-Object)
    $calls = @()
    foreach ($f in $files) {
        $n = [System.IO.Path]::GetFileName($f) -replace '^\d+-\d+-', ''
        if ($Name -and $n -ne $Name) { continue }
        $call = New-Object PSObject -Property @{ Name = $n; Program = ''; Cwd = ''; Args = @(); Env = @{} }
        $argList = New-Object System.Collections.Generic.List[string]
        foreach ($line in [System.IO.File]::ReadAllLines($f)) {
            if ($line.StartsWith('prog=')) { $call.Program = $line.Substring(5) }
            elseif ($line.StartsWith('cwd=')) { $call.Cwd = $line.Substring(4) }
            elseif ($line.StartsWith('arg=')) { $argList.Add($line.Substring(4)) }
            elseif ($line.StartsWith('env=')) { $kv = $line.Substring(4).Split([char]'=', 2); $call.Env[$kv[0]] = $kv[1] }
        }
        $call.Args = $argList.ToArray()
        $calls += $call
    }
    return $calls
}

# The calls of a program that was started without waiting, once Count are recorded.
function Wait-BenchCalls {
    param([string]$Name, [int]$Count = 1)
    $deadline = [DateTime]::UtcNow.AddSeconds(10)
    do {
        $calls = @(Get-BenchCalls $Name)
        if ($calls.Count -ge $Count) { return $calls }
        Start-Sleep -Milliseconds 50
    } while ([DateTime]::UtcNow -lt $deadline)
    return $calls
}

# Every control under Root (depth first, in child order) that matches Where.
function Find-Controls {
    param($Root, [scriptblock]$Where = { $true })
    $found = @()
    foreach ($c in $Root.Controls) {
        if (& $Where $c) { $found += $c }
        $found += @(Find-Controls $c $Where)
    }
    return $found
}

# The items of the content stack as simple records: kind, text, font, colour, height.
function Get-StackItems {
    param($Stack)
    $items = @()
    foreach ($c in $Stack.Controls) {
        $kind = $c.GetType().Name
        $text = $c.Text
        $bar = $null
        if ($kind -eq 'Panel' -and $c.Controls.Count -eq 2) {
            $kind = 'Box'
            $text = $c.Controls[0].Text
            $bar = $c.Controls[1].BackColor.ToArgb()
        } elseif ($kind -eq 'Panel') { $kind = 'Gap' }
        $items += New-Object PSObject -Property @{
            Kind = $kind; Text = $text; Height = $c.Height; Width = $c.Width
            Font = $c.Font; Color = $c.ForeColor.ToArgb(); Bar = $bar; Control = $c
        }
    }
    return $items
}

function ConvertTo-Argb {
    param([int]$R, [int]$G, [int]$B)
    return [System.Drawing.Color]::FromArgb($R, $G, $B).ToArgb()
}

# Compares a control's properties with a table, one row a property: its name
# (a dotted name reads one level deeper) and the value it must have. A colour
# compares by its ARGB value, a padding by its text; the row's name says which
# property differs.
function Assert-Properties {
    param($Control, [System.Collections.IDictionary]$Expected)
    foreach ($name in $Expected.Keys) {
        $actual = $Control
        foreach ($part in $name.Split('.')) { $actual = $actual.$part }
        if ($actual -is [System.Drawing.Color]) { $actual = $actual.ToArgb() }
        if ($actual -is [System.Windows.Forms.Padding]) { $actual = $actual.ToString() }
        $actual | Should -BeExactly $Expected[$name] -Because $name
    }
}
