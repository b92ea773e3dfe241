# Nivra installer window: installs the application or updates an existing installation.
#
# Runs under Windows PowerShell 5.1 only: `Setup` stages this file as UTF-16LE
# and starts it with -STA -File ... -AppDir <application folder> -PackDir <pack folder>.
# Everything is defined in functions; the window is built and shown only when
# the script is run (by -File or &), not when it is dot-sourced, so that a test
# can load the functions without opening the window.
#
# Paths can hold Persian letters, spaces, apostrophes, brackets and percent
# signs: paths go to cmdlets through -LiteralPath or to .NET calls, and are
# never pasted unquoted into command or script text.

param(
    [string]$AppDir = '',
    [string]$PackDir = ''
)

# ---------------------------------------------------------------------------
# Parameter cleaning
# ---------------------------------------------------------------------------

# Removes, in this order and each from both ends (all of them, not only one):
# white space, double quotes, single quotes; then every trailing \ and /.
function Get-CleanParam {
    param([string]$Value)
    if ($null -eq $Value) { return '' }
    $v = $Value.Trim()
    $v = $v.Trim([char]'"')
    $v = $v.Trim([char]"'")
    $v = $v.TrimEnd([char]'\', [char]'/')
    return $v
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

# Cleans and defaults both parameters. ScriptDir is the folder
# that holds the script; its parent is the fallback application folder.
function Get-CleanParams {
    param([string]$AppDir, [string]$PackDir, [string]$ScriptDir)
    $fallback = Get-NivraParent $ScriptDir
    if ([string]::IsNullOrEmpty($AppDir)) { $AppDir = $fallback }
    $AppDir = Get-CleanParam $AppDir
    if (-not (Test-NivraFolder $AppDir)) { $AppDir = $fallback }
    if ([string]::IsNullOrEmpty($PackDir)) { $PackDir = $AppDir }
    $PackDir = Get-CleanParam $PackDir
    if (-not (Test-NivraFolder $PackDir)) { $PackDir = $AppDir }
    return @{ AppDir = $AppDir; PackDir = $PackDir }
}

$ScriptDir = $PSScriptRoot
if ([string]::IsNullOrEmpty($ScriptDir) -and $MyInvocation.MyCommand.Path) {
    $ScriptDir = [System.IO.Path]::GetDirectoryName($MyInvocation.MyCommand.Path)
}
$cleaned = Get-CleanParams -AppDir $AppDir -PackDir $PackDir -ScriptDir $ScriptDir
$AppDir = $cleaned.AppDir
$PackDir = $cleaned.PackDir
Remove-Variable -Name cleaned
# Only the window's start and its screens read AppDir and PackDir here; they
# hand them on to the helpers as parameters.

# ---------------------------------------------------------------------------
# Small helpers
# ---------------------------------------------------------------------------

$Caption = 'نیورا'
$INNER_W = 500
$NL = [Environment]::NewLine

# Joins by text, one separator between parts (a backslash on Windows), empty
# parts passed over. Path.Combine is not used: on .NET Framework it throws
# for | < > " and other characters a typed folder may hold, where a join
# should only join; the folder call that follows reports such a path.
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

# The message to show for a caught error: the .NET exception's own text, not
# PowerShell's "Exception calling ... with N argument(s)" wrapped around it.
function Get-NivraErrorText {
    param($ErrorRecord)
    $e = $ErrorRecord
    if ($e -is [System.Management.Automation.ErrorRecord]) { $e = $e.Exception }
    if ($null -eq $e) { return [string]$ErrorRecord }
    while ($null -ne $e.InnerException -and (
            $e -is [System.Management.Automation.MethodException] -or
            $e -is [System.Management.Automation.SetValueInvocationException] -or
            $e -is [System.Management.Automation.GetValueInvocationException] -or
            $e -is [System.Reflection.TargetInvocationException])) {
        $e = $e.InnerException
    }
    return $e.Message
}

# True for a path that names its drive and folder in full (C:\..., \\server\...,
# or / on the test machine); a relative or drive-relative path would be taken
# from the working folder, which for a download anyone may have written to.
function Test-NivraRooted {
    param([string]$Path)
    if ([string]::IsNullOrEmpty($Path)) { return $false }
    return ($Path -match '^[A-Za-z]:[\\/]' -or $Path.StartsWith('\\') -or $Path.StartsWith('/'))
}

# The Windows folder: %SystemRoot% when it is a full path, else the folder
# Windows itself reports; '' when neither is known.
function Get-NivraSystemRoot {
    $r = [string]$env:SystemRoot
    if (Test-NivraRooted $r) { return $r }
    try { $r = [string][Environment]::GetFolderPath('Windows') } catch { $r = '' }
    if (Test-NivraRooted $r) { return $r }
    return ''
}

# A Windows program by its full path below the Windows folder (Sub: the
# folder below it, '' for the Windows folder itself); nothing when that file
# is not there. Programs are never started by bare name: Windows would look
# in the working folder, the pack folder beside Setup.exe, before System32.
function Get-NivraSystemProgram {
    param([string]$Name, [string]$Sub = 'System32')
    $root = Get-NivraSystemRoot
    if ($root -eq '') { return $null }
    $p = Join-NivraPath $root $Sub $Name
    if (Test-NivraFile $p) { return $p }
    return $null
}

# A program as found in the folders of the Path, as a full path; nothing when
# no folder has it. Only full folder names count: an entry such as "." or a
# relative one would be taken from the working folder.
function Find-NivraOnPath {
    param([string]$Name)
    foreach ($dir in ([string][Environment]::GetEnvironmentVariable('PATH')).Split([System.IO.Path]::PathSeparator)) {
        $d = $dir.Trim().Trim([char]'"')
        if (-not (Test-NivraRooted $d)) { continue }
        $p = Join-NivraPath $d $Name
        if (Test-NivraFile $p) { return $p }
    }
    return $null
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

# Starts a program directly (no wildcard resolution of its path, unlike
# Start-Process) and, with -Wait, gives its exit code.
function Invoke-NivraProcess {
    param(
        [string]$FilePath,
        [string]$Arguments = '',
        [string]$WorkingDirectory = '',
        [switch]$Wait,
        [switch]$Hidden
    )
    $psi = New-Object System.Diagnostics.ProcessStartInfo
    $psi.FileName = $FilePath
    $psi.Arguments = $Arguments
    $psi.UseShellExecute = $true
    if (-not [string]::IsNullOrEmpty($WorkingDirectory)) { $psi.WorkingDirectory = $WorkingDirectory }
    if ($Hidden) { $psi.WindowStyle = [System.Diagnostics.ProcessWindowStyle]::Hidden }
    $p = [System.Diagnostics.Process]::Start($psi)
    if (-not $Wait) { return $null }
    if ($null -eq $p) { throw ('برنامه اجرا نشد: ' + $FilePath) }
    $p.WaitForExit()
    $code = $p.ExitCode
    $p.Dispose()
    return $code
}

# Every message box of the script: caption "نیورا", one OK button, the first
# button as default, right-to-left reading and right-aligned.
function Show-NivraMessage {
    param([string]$Text, [string]$Icon = 'Information')
    $opts = [System.Windows.Forms.MessageBoxOptions]([int][System.Windows.Forms.MessageBoxOptions]::RtlReading -bor [int][System.Windows.Forms.MessageBoxOptions]::RightAlign)
    [void][System.Windows.Forms.MessageBox]::Show($Text, $Caption,
        [System.Windows.Forms.MessageBoxButtons]::OK,
        [System.Windows.Forms.MessageBoxIcon]$Icon,
        [System.Windows.Forms.MessageBoxDefaultButton]::Button1,
        $opts)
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

function Load-NivraFonts {
    $folders = @()
    $folders += $ScriptDir
    if (-not [string]::IsNullOrEmpty($env:TEMP)) { $folders += (Join-NivraPath $env:TEMP 'Nivra-Setup') }
    if (-not [string]::IsNullOrEmpty($AppDir)) {
        $folders += (Join-NivraPath $AppDir 'installer' 'windows' 'fonts')
        $folders += (Join-NivraPath $AppDir 'installer' 'windows')
    }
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
    foreach ($name in @('Vazirmatn', 'Tahoma', 'Segoe UI', 'Arial')) {
        try {
            $fam = New-Object -TypeName System.Drawing.FontFamily -ArgumentList @($name) -ErrorAction Stop
            return (New-Object -TypeName System.Drawing.Font -ArgumentList @($fam, $Size, $style) -ErrorAction Stop)
        } catch { Write-NivraTrace $_ }
    }
    return (New-Object -TypeName System.Drawing.Font -ArgumentList @('Microsoft Sans Serif', $Size, $style))
}

# ---------------------------------------------------------------------------
# Content operations, buttons, log
# ---------------------------------------------------------------------------

function Clear-Body {
    $script:stack.Controls.Clear()
}

function Add-Gap {
    param([int]$Height = 10)
    $p = New-Object System.Windows.Forms.Panel
    $p.Width = $INNER_W
    $p.Height = $Height
    $script:stack.Controls.Add($p)
}

function Add-Text {
    param([string]$Text, $Font = $null, $Color = $null, [int]$Height = 24)
    if ($null -eq $Font) { $Font = $script:fBody }
    if ($null -eq $Color) { $Color = $script:clInk }
    $l = New-Object System.Windows.Forms.Label
    $l.Width = $INNER_W
    $l.Height = $Height
    $l.Text = $Text
    $l.Font = $Font
    $l.ForeColor = $Color
    $l.TextAlign = [System.Drawing.ContentAlignment]::MiddleRight
    $l.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $script:stack.Controls.Add($l)
    return $l
}

function Add-Box {
    param([string]$Text, [int]$Height, $Color)
    $box = New-Object System.Windows.Forms.Panel
    $box.Width = $INNER_W
    $box.Height = $Height
    $box.BackColor = $script:clSoft
    $box.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $bar = New-Object System.Windows.Forms.Panel
    $bar.Width = 4
    $bar.Dock = [System.Windows.Forms.DockStyle]::Right
    $bar.BackColor = $Color
    $l = New-Object System.Windows.Forms.Label
    $l.Dock = [System.Windows.Forms.DockStyle]::Fill
    $l.Text = $Text
    $l.Font = $script:fBody
    $l.ForeColor = $script:clInk
    $l.TextAlign = [System.Drawing.ContentAlignment]::MiddleRight
    $l.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $l.Padding = New-Object System.Windows.Forms.Padding(10, 0, 12, 0)
    # label (Fill) first, then the bar (Right): the bar takes its edge first
    $box.Controls.Add($l)
    $box.Controls.Add($bar)
    $script:stack.Controls.Add($box)
    return $box
}

function Add-Path {
    param([string]$Text)
    $t = New-Object System.Windows.Forms.TextBox
    $t.ReadOnly = $true
    $t.Multiline = $false
    $t.Width = $INNER_W
    $t.Height = 24
    $t.Text = $Text
    $t.Font = $script:fMono
    $t.BorderStyle = [System.Windows.Forms.BorderStyle]::FixedSingle
    $t.BackColor = $script:clSoft
    $t.RightToLeft = [System.Windows.Forms.RightToLeft]::No
    $t.TextAlign = [System.Windows.Forms.HorizontalAlignment]::Left
    $script:stack.Controls.Add($t)
    return $t
}

function Set-Busy {
    param([bool]$On, [string]$Message = '')
    $script:progress.Visible = $On
    if ($On) { $script:progress.MarqueeAnimationSpeed = 30 } else { $script:progress.MarqueeAnimationSpeed = 0 }
    $script:btnMain.Enabled = -not $On
    $script:btnAlt.Enabled = -not $On
    if (-not [string]::IsNullOrEmpty($Message)) { $script:lblStatus.Text = $Message }
    [System.Windows.Forms.Application]::DoEvents()
}

function Reset-Buttons {
    $script:btnMain.Text = ''
    $script:btnAlt.Text = ''
    $script:btnAlt.Visible = $false
    $script:MainAction = $null
    $script:AltAction = $null
}

function Write-Log {
    param([string]$Text)
    if ($null -eq $script:LogBox) { return }
    $script:LogBox.AppendText($Text + $NL)
    $script:LogBox.SelectionStart = $script:LogBox.TextLength
    $script:LogBox.ScrollToCaret()
    [System.Windows.Forms.Application]::DoEvents()
}

function Hide-HScroll {
    try { $script:stack.HorizontalScroll.Maximum = 0 } catch { Write-NivraTrace $_ }
    try { $script:stack.HorizontalScroll.Visible = $false } catch { Write-NivraTrace $_ }
    try { $script:stack.HorizontalScroll.Enabled = $false } catch { Write-NivraTrace $_ }
    try { $script:body.HorizontalScroll.Visible = $false } catch { Write-NivraTrace $_ }
    try { $script:outer.HorizontalScroll.Visible = $false } catch { Write-NivraTrace $_ }
    try { $script:form.HorizontalScroll.Visible = $false } catch { Write-NivraTrace $_ }
}

# What every screen does first: set the step labels (step 2's text only when
# given), then empty the content stack and the buttons, leave the busy state
# and hide the horizontal scroll bars.
function Enter-Screen {
    param([string]$Step1Text, $Step1Color, $Step2Color, [string]$Step2Text = '')
    $script:lblStep1.Text = $Step1Text
    $script:lblStep1.ForeColor = $Step1Color
    if (-not [string]::IsNullOrEmpty($Step2Text)) { $script:lblStep2.Text = $Step2Text }
    $script:lblStep2.ForeColor = $Step2Color
    Clear-Body
    Reset-Buttons
    Set-Busy $false
    Hide-HScroll
}

function Set-Status {
    param([string]$Text)
    $script:lblStatus.Text = $Text
}

# ---------------------------------------------------------------------------
# The window
# ---------------------------------------------------------------------------

# Fonts and colours, made once before the window.
function Initialize-InstallerStyle {
    $script:FontCol = New-Object System.Drawing.Text.PrivateFontCollection
    $script:FamReg = $null
    Load-NivraFonts
    $script:clBg = [System.Drawing.Color]::FromArgb(248, 250, 252)
    $script:clPanel = [System.Drawing.Color]::FromArgb(255, 255, 255)
    $script:clBrand = [System.Drawing.Color]::FromArgb(15, 118, 110)
    $script:clInk = [System.Drawing.Color]::FromArgb(15, 23, 42)
    $script:clMuted = [System.Drawing.Color]::FromArgb(100, 116, 139)
    $script:clOk = [System.Drawing.Color]::FromArgb(22, 163, 74)
    $script:clErr = [System.Drawing.Color]::FromArgb(220, 38, 38)
    $script:clWarn = [System.Drawing.Color]::FromArgb(217, 119, 6)
    $script:clLine = [System.Drawing.Color]::FromArgb(226, 232, 240)
    $script:clSoft = [System.Drawing.Color]::FromArgb(241, 245, 249)
    $script:clWhite = [System.Drawing.Color]::FromArgb(255, 255, 255)
    $script:fTitle = NewFont 15 $true
    $script:fHead = NewFont 11 $true
    $script:fStep = NewFont 10 $true
    $script:fBody = NewFont 10
    $script:fSmall = NewFont 8.5
    $script:fMono = New-Object System.Drawing.Font('Consolas', [single]8.5)
}

# The window itself, with the incoming application's icon when it has one.
function New-InstallerForm {
    param([string]$AppFolder)
    $f = New-Object System.Windows.Forms.Form
    $f.Text = 'نصب نرمافزار حسابداری نیورا'
    $f.ClientSize = New-Object System.Drawing.Size(640, 600)
    $f.StartPosition = [System.Windows.Forms.FormStartPosition]::CenterScreen
    $f.FormBorderStyle = [System.Windows.Forms.FormBorderStyle]::FixedDialog
    $f.MaximizeBox = $false
    $f.MinimizeBox = $true
    $f.BackColor = $script:clBg
    $f.Font = $script:fBody
    $f.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $f.RightToLeftLayout = $true
    $f.AutoScroll = $false
    $f.Padding = New-Object System.Windows.Forms.Padding(0)
    $iconPath = Join-NivraPath $AppFolder 'public' 'icon.ico'
    if (Test-NivraFile $iconPath) {
        try { $f.Icon = New-Object System.Drawing.Icon($iconPath) } catch { Write-NivraTrace $_ }
    }
    return $f
}

# The incoming application's mark, or the first letter of its name.
function New-InstallerLogo {
    param([string]$AppFolder)
    $markPath = Join-NivraPath $AppFolder 'public' 'icon-mark.png'
    if (Test-NivraFile $markPath) {
        try {
            # read whole into memory: the file is not left locked
            $bytes = [System.IO.File]::ReadAllBytes($markPath)
            $ms = New-Object System.IO.MemoryStream(, $bytes)
            $img = [System.Drawing.Image]::FromStream($ms)
            $pb = New-Object System.Windows.Forms.PictureBox
            $pb.Width = 64
            $pb.Dock = [System.Windows.Forms.DockStyle]::Right
            $pb.SizeMode = [System.Windows.Forms.PictureBoxSizeMode]::Zoom
            $pb.BackColor = [System.Drawing.Color]::Transparent
            $pb.Image = $img
            return $pb
        } catch { Write-NivraTrace $_ }
    }
    $ll = New-Object System.Windows.Forms.Label
    $ll.Width = 56
    $ll.Dock = [System.Windows.Forms.DockStyle]::Right
    $ll.Text = 'نیورا'.Substring(0, 1)
    $ll.Font = NewFont 26 $true
    $ll.ForeColor = $script:clWhite
    $ll.TextAlign = [System.Drawing.ContentAlignment]::MiddleCenter
    return $ll
}

# Title (Fill) first, then the logo (Right): the title does not run under it.
function New-InstallerHeader {
    param([string]$AppFolder)
    $header = New-Object System.Windows.Forms.Panel
    $header.Dock = [System.Windows.Forms.DockStyle]::Top
    $header.Height = 76
    $header.BackColor = $script:clBrand
    $header.Padding = New-Object System.Windows.Forms.Padding(20, 0, 20, 0)
    $title = New-Object System.Windows.Forms.Label
    $title.Dock = [System.Windows.Forms.DockStyle]::Fill
    $title.Text = 'نصب نیورا  —  نرمافزار حسابداری'
    $title.Font = $script:fTitle
    $title.ForeColor = $script:clWhite
    $title.TextAlign = [System.Drawing.ContentAlignment]::MiddleRight
    $title.Padding = New-Object System.Windows.Forms.Padding(0, 0, 12, 0)
    $logo = New-InstallerLogo $AppFolder
    $header.Controls.Add($title)
    $header.Controls.Add($logo)
    $script:header = $header
    $script:logo = $logo
    return $header
}

function New-StepLabel {
    param([string]$Text, $Font, $Color)
    $l = New-Object System.Windows.Forms.Label
    $l.AutoSize = $true
    $l.Anchor = [System.Windows.Forms.AnchorStyles]::None
    $l.Text = $Text
    if ($null -ne $Font) { $l.Font = $Font }
    $l.ForeColor = $Color
    return $l
}

# The two step labels and the arrow, in a right-to-left table of one row.
function New-InstallerStepBar {
    $stepBar = New-Object System.Windows.Forms.Panel
    $stepBar.Dock = [System.Windows.Forms.DockStyle]::Top
    $stepBar.Height = 44
    $stepBar.BackColor = $script:clPanel
    $steps = New-Object System.Windows.Forms.TableLayoutPanel
    $steps.Dock = [System.Windows.Forms.DockStyle]::Fill
    $steps.RowCount = 1
    $steps.ColumnCount = 3
    [void]$steps.ColumnStyles.Add((New-Object System.Windows.Forms.ColumnStyle([System.Windows.Forms.SizeType]::AutoSize)))
    [void]$steps.ColumnStyles.Add((New-Object System.Windows.Forms.ColumnStyle([System.Windows.Forms.SizeType]::AutoSize)))
    [void]$steps.ColumnStyles.Add((New-Object System.Windows.Forms.ColumnStyle([System.Windows.Forms.SizeType]::Percent, [single]100)))
    $steps.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $steps.Padding = New-Object System.Windows.Forms.Padding(20, 0, 20, 0)
    $script:lblStep1 = New-StepLabel '①  بررسی پیشنیازها' $script:fStep $script:clBrand
    $script:lblArrow = New-StepLabel '   ◄   ' $null $script:clMuted
    $script:lblStep2 = New-StepLabel '②  نصب نیورا' $script:fStep $script:clMuted
    $steps.Controls.Add($script:lblStep1, 0, 0)
    $steps.Controls.Add($script:lblArrow, 1, 0)
    $steps.Controls.Add($script:lblStep2, 2, 0)
    $stepBar.Controls.Add($steps)
    $script:stepBar = $stepBar
    $script:stepTable = $steps
    return $stepBar
}

# Main button, gap, second button, all docked right, and the two click
# handlers, attached once: each runs the action that the screen has set.
function New-InstallerFooter {
    $footer = New-Object System.Windows.Forms.Panel
    $footer.Dock = [System.Windows.Forms.DockStyle]::Bottom
    $footer.Height = 66
    $footer.BackColor = $script:clBg
    $footer.Padding = New-Object System.Windows.Forms.Padding(24, 12, 24, 14)
    $bm = New-Object System.Windows.Forms.Button
    $bm.Width = 150
    $bm.Dock = [System.Windows.Forms.DockStyle]::Right
    $bm.BackColor = $script:clBrand
    $bm.ForeColor = $script:clWhite
    $bm.FlatStyle = [System.Windows.Forms.FlatStyle]::Flat
    $bm.FlatAppearance.BorderSize = 0
    $bm.Font = NewFont 10 $true
    $bm.Cursor = [System.Windows.Forms.Cursors]::Hand
    $gap = New-Object System.Windows.Forms.Panel
    $gap.Width = 10
    $gap.Dock = [System.Windows.Forms.DockStyle]::Right
    $ba = New-Object System.Windows.Forms.Button
    $ba.Width = 140
    $ba.Dock = [System.Windows.Forms.DockStyle]::Right
    $ba.BackColor = $script:clPanel
    $ba.ForeColor = $script:clInk
    $ba.FlatStyle = [System.Windows.Forms.FlatStyle]::Flat
    $ba.FlatAppearance.BorderColor = $script:clLine
    $ba.Font = $script:fBody
    $ba.Cursor = [System.Windows.Forms.Cursors]::Hand
    $ba.Visible = $false
    $footer.Controls.Add($bm)
    $footer.Controls.Add($gap)
    $footer.Controls.Add($ba)
    $script:footer = $footer
    $script:footerGap = $gap
    $script:btnMain = $bm
    $script:btnAlt = $ba
    $bm.Add_Click({ if ($null -ne $script:MainAction) { & $script:MainAction } })
    $ba.Add_Click({ if ($null -ne $script:AltAction) { & $script:AltAction } })
    return $footer
}

# The status line, a row of its own across the window.
function New-InstallerStatusRow {
    $statusBar = New-Object System.Windows.Forms.Panel
    $statusBar.Dock = [System.Windows.Forms.DockStyle]::Bottom
    $statusBar.Height = 32
    $statusBar.BackColor = $script:clBg
    $script:lblStatus = New-Object System.Windows.Forms.Label
    $script:lblStatus.Dock = [System.Windows.Forms.DockStyle]::Fill
    $script:lblStatus.Font = $script:fSmall
    $script:lblStatus.ForeColor = $script:clMuted
    $script:lblStatus.TextAlign = [System.Drawing.ContentAlignment]::MiddleCenter
    $script:lblStatus.AutoEllipsis = $true
    $statusBar.Controls.Add($script:lblStatus)
    $script:statusBar = $statusBar
    return $statusBar
}

function New-InstallerProgressBar {
    $script:progress = New-Object System.Windows.Forms.ProgressBar
    $script:progress.Dock = [System.Windows.Forms.DockStyle]::Bottom
    $script:progress.Height = 5
    $script:progress.Style = [System.Windows.Forms.ProgressBarStyle]::Marquee
    $script:progress.MarqueeAnimationSpeed = 0
    $script:progress.Visible = $false
    return $script:progress
}

# The content area: margin panel, content panel, and the content stack that
# the screens fill.
function New-InstallerContent {
    $outer = New-Object System.Windows.Forms.Panel
    $outer.Dock = [System.Windows.Forms.DockStyle]::Fill
    $outer.BackColor = $script:clBg
    $outer.Padding = New-Object System.Windows.Forms.Padding(20, 14, 20, 8)
    $outer.AutoScroll = $false
    $body = New-Object System.Windows.Forms.Panel
    $body.Dock = [System.Windows.Forms.DockStyle]::Fill
    $body.BackColor = $script:clPanel
    $body.BorderStyle = [System.Windows.Forms.BorderStyle]::FixedSingle
    $body.Padding = New-Object System.Windows.Forms.Padding(16, 14, 16, 14)
    $body.AutoScroll = $false
    $stack = New-Object System.Windows.Forms.FlowLayoutPanel
    $stack.Dock = [System.Windows.Forms.DockStyle]::Fill
    $stack.FlowDirection = [System.Windows.Forms.FlowDirection]::TopDown
    $stack.WrapContents = $false
    $stack.AutoScroll = $true
    $stack.AutoScrollMinSize = New-Object System.Drawing.Size(0, 0)
    $stack.RightToLeft = [System.Windows.Forms.RightToLeft]::No
    $stack.Padding = New-Object System.Windows.Forms.Padding(0, 0, 6, 0)
    $body.Controls.Add($stack)
    $outer.Controls.Add($body)
    $script:outer = $outer
    $script:body = $body
    $script:stack = $stack
    return $outer
}

# The state that the screens share, at its initial values.
function Reset-InstallerState {
    $script:MainAction = $null
    $script:AltAction = $null
    $script:LogBox = $null
    $script:PathBox = $null
    $script:PrevApp = $null
    $script:PrevDb = $null
    $script:PrevBak = $null
    $script:PwaBox = $null
    $script:WantPwa = $true
    $script:AutoTried = $false
    $script:Existing = $null
    $script:WorkDir = $null
    $script:ShownOnce = $false
}

# Builds the window, not yet shown; its first screen comes with the first
# Shown event, once the window is on the screen.
function Initialize-NivraUi {
    $script:ErrorActionPreference = 'Continue'
    Add-Type -AssemblyName System.Windows.Forms
    Add-Type -AssemblyName System.Drawing
    [System.Windows.Forms.Application]::EnableVisualStyles()
    Initialize-InstallerStyle
    $f = New-InstallerForm $AppDir
    $script:form = $f
    $header = New-InstallerHeader $AppDir
    $stepBar = New-InstallerStepBar
    $footer = New-InstallerFooter
    $statusBar = New-InstallerStatusRow
    $progress = New-InstallerProgressBar
    $outer = New-InstallerContent
    Reset-InstallerState
    # in docking order: the last added takes its edge first
    $f.Controls.Add($outer)
    $f.Controls.Add($statusBar)
    $f.Controls.Add($footer)
    $f.Controls.Add($progress)
    $f.Controls.Add($stepBar)
    $f.Controls.Add($header)
    $f.Add_Shown({ Invoke-NivraShown })
}

function Invoke-NivraShown {
    if ($script:ShownOnce) { return }
    $script:ShownOnce = $true
    try {
        Hide-HScroll
        $info = Get-InstalledInfo $AppDir
        if ($null -ne $info) { Show-ExistingInstall } else { Show-Step1 }
    } catch {
        Show-NivraMessage (Get-NivraErrorText $_) 'Error'
    }
}

# The whole error record as text: message, position, category, id, script
# stack and the exception with its inner exceptions, lines kept whole.
function Format-NivraErrorRecord {
    param($ErrorRecord)
    $lines = @()
    try {
        $lines += [string]$ErrorRecord
        if ($ErrorRecord.InvocationInfo) { $lines += $ErrorRecord.InvocationInfo.PositionMessage }
        $lines += ('    + CategoryInfo          : ' + $ErrorRecord.CategoryInfo)
        $lines += ('    + FullyQualifiedErrorId : ' + $ErrorRecord.FullyQualifiedErrorId)
        if ($ErrorRecord.ScriptStackTrace) { $lines += $ErrorRecord.ScriptStackTrace }
        if ($ErrorRecord.Exception) { $lines += $ErrorRecord.Exception.ToString() }
    } catch {
        $lines += [string]$ErrorRecord
    }
    return ($lines -join $NL)
}

# Appends the error record, as text in UTF-8, to %TEMP%\Nivra-Setup.log. While
# Setup holds that file open as this process's output, it is opened for
# shared writing; when even that is refused, the text goes to the error
# output, which is the same file.
function Write-NivraCrashLog {
    param($ErrorRecord)
    $text = Format-NivraErrorRecord $ErrorRecord
    $text = $text.TrimEnd() + $NL
    $bytes = (New-Object System.Text.UTF8Encoding($false)).GetBytes($text)
    $path = Join-NivraPath (Get-NivraTemp) 'Nivra-Setup.log'
    try {
        $share = [System.IO.FileShare]([int][System.IO.FileShare]::ReadWrite -bor [int][System.IO.FileShare]::Delete)
        $fs = New-Object System.IO.FileStream($path, [System.IO.FileMode]::Append, [System.IO.FileAccess]::Write, $share)
        try { $fs.Write($bytes, 0, $bytes.Length) } finally { $fs.Dispose() }
    } catch {
        try {
            $err = [Console]::OpenStandardError()
            $err.Write($bytes, 0, $bytes.Length)
            $err.Flush()
        } catch { Write-NivraTrace $_ }
    }
}

# Start-up and the last-resort handler; gives the exit code.
function Invoke-NivraInstaller {
    try {
        Initialize-NivraUi
        [void]$script:form.ShowDialog()
        return 0
    } catch {
        $rec = $_
        Write-NivraCrashLog $rec
        try { Show-NivraMessage (Get-NivraErrorText $rec) 'Error' } catch { Write-NivraTrace $_ }
        return 1
    }
}

# ---------------------------------------------------------------------------
# Prerequisite check and runtime installation
# ---------------------------------------------------------------------------

$RequiredNodeMajor = 18
$NodeDownloadPage = 'https://nodejs.org/en/download'

# The machine's and the user's stored Path (wrapped so that tests can stand in for it).
function Get-NivraStoredPath {
    $m = [Environment]::GetEnvironmentVariable('Path', 'Machine')
    $u = [Environment]::GetEnvironmentVariable('Path', 'User')
    return ($m + ';' + $u)
}

function Find-Node {
    try { $env:Path = Get-NivraStoredPath } catch { Write-NivraTrace $_ }
    $cands = @()
    try {
        $cmd = Get-Command -Name 'node' -CommandType Application -ErrorAction SilentlyContinue | Select-Object -First 1
        if ($null -ne $cmd -and $cmd.Path) { $cands += $cmd.Path }
    } catch { Write-NivraTrace $_ }
    if (-not [string]::IsNullOrEmpty($env:ProgramFiles)) { $cands += (Join-NivraPath $env:ProgramFiles 'nodejs' 'node.exe') }
    $pf86 = [Environment]::GetEnvironmentVariable('ProgramFiles(x86)')
    if (-not [string]::IsNullOrEmpty($pf86)) { $cands += (Join-NivraPath $pf86 'nodejs' 'node.exe') }
    if (-not [string]::IsNullOrEmpty($env:LOCALAPPDATA)) { $cands += (Join-NivraPath $env:LOCALAPPDATA 'Programs' 'nodejs' 'node.exe') }
    foreach ($c in $cands) {
        if ([string]::IsNullOrEmpty($c)) { continue }
        if (-not (Test-NivraFile $c)) { continue }
        try {
            $out = & $c -v 2>$null
            $text = ((@($out) | ForEach-Object { [string]$_ }) -join "`n").Trim()
            if ($text -match '^v(\d+)\.') {
                return New-Object PSObject -Property @{ Path = $c; Version = $text; Major = [int]$Matches[1] }
            }
        } catch { Write-NivraTrace $_ }
    }
    return $null
}

function Get-SearchRoots {
    param([string]$AppDir, [string]$PackDir)
    $list = New-Object System.Collections.Generic.List[string]
    $base = @()
    if (-not [string]::IsNullOrEmpty($PackDir)) { $base += $PackDir }
    $base += $AppDir
    $parent = Get-NivraParent $AppDir
    if (-not [string]::IsNullOrEmpty($parent)) { $base += $parent }
    $all = @()
    $all += $base
    foreach ($b in $base) {
        if (-not [string]::IsNullOrEmpty($b)) { $all += (Join-NivraPath $b 'Prerequisites') }
    }
    foreach ($r in $all) {
        if ([string]::IsNullOrEmpty($r)) { continue }
        if (-not $list.Contains($r)) { $list.Add($r) }
    }
    return $list.ToArray()
}

# In the first of the folders that has any, the last by name of the plain
# files whose name passes Match; nothing when no folder has one. A folder
# that cannot be listed is passed over.
function Find-LastFileByName {
    param([string[]]$Folders, [scriptblock]$Match)
    foreach ($dir in $Folders) {
        if (-not (Test-NivraFolder $dir)) { continue }
        try {
            $names = New-Object System.Collections.Generic.List[string]
            foreach ($full in [System.IO.Directory]::GetFiles($dir)) {
                $name = [System.IO.Path]::GetFileName($full)
                if (& $Match $name) { $names.Add($name) }
            }
            if ($names.Count -gt 0) {
                $names.Sort([System.StringComparer]::OrdinalIgnoreCase)
                return (Join-NivraPath $dir $names[$names.Count - 1])
            }
        } catch { Write-NivraTrace $_ }
    }
    return $null
}

function Find-Installer {
    param([string]$AppDir, [string]$PackDir)
    return (Find-LastFileByName @(Get-SearchRoots $AppDir $PackDir) {
        param($name)
        $ext = [System.IO.Path]::GetExtension($name)
        ($name -like 'node*' -and ($ext -eq '.msi' -or $ext -eq '.exe'))
    })
}

function Get-PrereqFolder {
    param([string]$AppDir, [string]$PackDir)
    if (Test-NivraFolder $PackDir) { return $PackDir }
    $p = Join-NivraPath $AppDir 'Prerequisites'
    if (Test-NivraFolder $p) { return $p }
    return $AppDir
}

function Open-PrereqFolder {
    param([string]$AppDir, [string]$PackDir)
    $dir = Get-PrereqFolder $AppDir $PackDir
    try {
        if (-not (Test-NivraFolder $dir)) { [void][System.IO.Directory]::CreateDirectory($dir) }
        $explorer = Get-NivraSystemProgram 'explorer.exe' ''
        if ($null -ne $explorer) { [void](Invoke-NivraProcess -FilePath $explorer -Arguments ('"' + $dir + '"')) }
    } catch { Write-NivraTrace $_ }
}

function Open-NodeDownloadPage {
    try { [void](Invoke-NivraProcess -FilePath $NodeDownloadPage) } catch { Write-NivraTrace $_ }
}

# Which prerequisite screen the runtime and the installer file call for:
# Auto (the automatic installation, tried once a run), Ready, Installer (the
# install button) or Missing (no installer file).
function Select-PrereqScreen {
    param($Node, [string]$Installer, [bool]$AutoTried)
    $ready = ($null -ne $Node -and $Node.Major -ge $RequiredNodeMajor)
    if (-not $ready -and $Installer -and -not $AutoTried) { return 'Auto' }
    if ($ready) { return 'Ready' }
    if ($Installer) { return 'Installer' }
    return 'Missing'
}

# The top of the prerequisite screen; then the runtime and the installer
# file are looked for afresh. Gives them and the screen they call for.
function Open-PrereqScreen {
    param([string]$AppDir, [string]$PackDir)
    Enter-Screen '①  بررسی پیشنیازها' $script:clBrand $script:clMuted
    [void](Add-Text 'بررسی پیشنیازها' $script:fHead)
    [void](Add-Text 'ابتدا پیشنیاز اجرا بررسی میشود.' $script:fSmall $script:clMuted 20)
    Add-Gap 14
    $node = Find-Node
    $inst = Find-Installer $AppDir $PackDir
    return New-Object PSObject -Property @{ Node = $node; Installer = $inst; Screen = (Select-PrereqScreen $node $inst $script:AutoTried) }
}

# The prerequisite screen. When the automatic installation is due, it is
# announced and run first, and the screen is then opened afresh.
function Show-Step1 {
    $check = Open-PrereqScreen $AppDir $PackDir
    if ($check.Screen -eq 'Auto') {
        $script:AutoTried = $true
        Show-PrereqAutoInstall $check.Installer
        Invoke-NodeInstallation $AppDir $PackDir
        $check = Open-PrereqScreen $AppDir $PackDir
    }
    switch ($check.Screen) {
        'Ready' { Show-PrereqReady $check.Node }
        'Installer' { Show-PrereqInstaller $check.Node $check.Installer }
        default { Show-PrereqMissing $check.Node (Get-PrereqFolder $AppDir $PackDir) }
    }
}

function Show-PrereqAutoInstall {
    param([string]$Installer)
    [void](Add-Text 'نصب پیشنیاز اجرا' $script:fHead)
    [void](Add-Path $Installer)
    Add-Gap 10
    [void](Add-Text 'پیشنیاز روی این سیستم نیست. نصب خودکار شروع میشود.')
    Set-Status 'نصب پیشنیاز...'
    [System.Windows.Forms.Application]::DoEvents()
}

function Show-PrereqReady {
    param($Node)
    [void](Add-Box ('✓    پیشنیاز اجرا نصب است        —        ' + $Node.Version) 56 $script:clOk)
    Add-Gap 16
    [void](Add-Text 'همهچیز آماده است. برای ادامه دکمهی «مرحله بعد» را بزنید.')
    Set-ScreenButtons 'پیشنیازها کامل است' 'مرحله بعد  ◄' { Show-Step2 }
}

# The box of a runtime that is too old, or missing.
function Add-RuntimeBox {
    param($Node)
    if ($null -ne $Node) {
        [void](Add-Box ('!    پیشنیاز اجرا قدیمی است  —  ' + $Node.Version + '  (نسخه ۱۸ یا بالاتر لازم است)') 56 $script:clWarn)
    } else {
        [void](Add-Box '✗    پیشنیاز اجرا روی این سیستم نصب نیست' 56 $script:clErr)
    }
    Add-Gap 16
}

function Show-PrereqInstaller {
    param($Node, [string]$Installer)
    Add-RuntimeBox $Node
    [void](Add-Text 'فایل نصب پیشنیاز پیدا شد:')
    [void](Add-Path $Installer)
    Add-Gap 14
    [void](Add-Text 'دکمهی «نصب پیشنیاز» را بزنید. نصب بدون پرسش انجام میشود.')
    [void](Add-Text 'پس از پایان، خودکار دوباره بررسی میشود.' $script:fSmall $script:clMuted 20)
    Set-ScreenButtons 'در انتظار نصب پیشنیاز' 'نصب پیشنیاز' { Install-Node } 'بررسی دوباره' { Show-Step1 }
}

function Show-PrereqMissing {
    param($Node, [string]$Folder)
    Add-RuntimeBox $Node
    [void](Add-Text 'فایل نصب پیشنیاز در این پوشه پیدا نشد:')
    [void](Add-Path $Folder)
    Add-Gap 14
    [void](Add-Text 'فایل نصبی را در پوشهی بالا بگذارید و «بررسی دوباره» را بزنید.')
    Add-Gap 6
    $link = New-Object System.Windows.Forms.LinkLabel
    $link.Text = 'دریافت پیشنیاز از سایت رسمی'
    $link.Width = $INNER_W
    $link.Height = 22
    $link.TextAlign = [System.Drawing.ContentAlignment]::MiddleRight
    $link.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $link.LinkColor = $script:clBrand
    $link.Add_LinkClicked({ Open-NodeDownloadPage })
    $script:stack.Controls.Add($link)
    Set-ScreenButtons 'فایل نصبی یافت نشد' 'بررسی دوباره' { Show-Step1 } 'باز کردن پوشه' { Open-PrereqFolder $AppDir $PackDir }
}

# The runtime's publisher: the common name in the subject of the certificate
# that signs its installers.
$NodePublisher = 'OpenJS Foundation'

# The common name (CN) in a certificate subject such as
# 'CN="Name, Inc.", O=..., C=US'; '' when it has none.
function Get-NivraSubjectName {
    param([string]$Subject)
    if ([string]::IsNullOrEmpty($Subject)) { return '' }
    $m = [regex]::Match($Subject, '(?:^|,)\s*CN=(?:"((?:[^"]|"")*)"|((?:[^,\\]|\\.)*))')
    if (-not $m.Success) { return '' }
    if ($m.Groups[1].Success) { return $m.Groups[1].Value.Replace('""', '"') }
    return ($m.Groups[2].Value -replace '\\(.)', '$1').Trim()
}

# Safety: the runtime installer runs with administrator rights and without
# questions, so it runs only when its Authenticode signature is valid and
# made by the runtime's publisher; any other signer, however valid, is refused.
function Test-NivraSignature {
    param([string]$Path)
    try {
        $sig = Get-AuthenticodeSignature -LiteralPath $Path -ErrorAction Stop
        if ($null -eq $sig) { return $false }
        if ([string]$sig.Status -ne 'Valid') { return $false }
        if ($null -eq $sig.SignerCertificate) { return $false }
        return ((Get-NivraSubjectName ([string]$sig.SignerCertificate.Subject)) -ceq $NodePublisher)
    } catch {
        return $false
    }
}

# The installer file copied into a new folder of its own under the temporary
# folder and held there: the copy is read back through a handle that lets
# others read it but neither change nor delete nor rename it (nor its
# folders), and compared with the bytes taken from the pack folder. The
# pack folder can be written by any program of the user; what is checked and
# run is this copy, unchanged from the check until the handle is closed.
# Gives Path, Folder and Handle; throws when the copy cannot be made and held.
function New-NivraHeldCopy {
    param([string]$Source)
    $bytes = [System.IO.File]::ReadAllBytes($Source)
    $folder = Join-NivraPath (Get-NivraTemp) ('nivra-prereq-' + [guid]::NewGuid().ToString('N'))
    [void][System.IO.Directory]::CreateDirectory($folder)
    $path = Join-NivraPath $folder ([System.IO.Path]::GetFileName($Source))
    $out = New-Object System.IO.FileStream($path, [System.IO.FileMode]::CreateNew, [System.IO.FileAccess]::Write, [System.IO.FileShare]::None)
    try { $out.Write($bytes, 0, $bytes.Length); $out.Flush($true) } finally { $out.Dispose() }
    $held = New-Object System.IO.FileStream($path, [System.IO.FileMode]::Open, [System.IO.FileAccess]::Read, [System.IO.FileShare]::Read)
    try {
        $sha = [System.Security.Cryptography.SHA256]::Create()
        try {
            $want = [System.BitConverter]::ToString($sha.ComputeHash($bytes))
            $have = [System.BitConverter]::ToString($sha.ComputeHash($held))
        } finally { $sha.Dispose() }
        if ($held.Length -ne $bytes.Length -or $have -ne $want) { throw ('changed after copying: ' + $path) }
    } catch {
        $held.Dispose()
        throw
    }
    return New-Object PSObject -Property @{ Path = $path; Folder = $folder; Handle = $held }
}

function Remove-NivraHeldCopy {
    param($Copy)
    if ($null -eq $Copy) { return }
    try { $Copy.Handle.Dispose() } catch { Write-NivraTrace $_ }
    try { [System.IO.Directory]::Delete($Copy.Folder, $true) } catch { Write-NivraTrace $_ }
}

# Runs the runtime installer (the held copy); true when it went through.
function Invoke-NivraRuntimeInstaller {
    param([string]$File)
    if ($File.EndsWith('.msi', [System.StringComparison]::OrdinalIgnoreCase)) {
        $msiexec = Get-NivraSystemProgram 'msiexec.exe'
        if ($null -eq $msiexec) { return $false }
        $log = Join-NivraPath (Get-NivraTemp) 'Nivra-Prereq.log'
        $argLine = '/i "{0}" /qn /norestart /l*v "{1}"' -f $File, $log
        $code = Invoke-NivraProcess -FilePath $msiexec -Arguments $argLine -Wait
        return ($code -eq 0 -or $code -eq 3010)
    }
    $code = Invoke-NivraProcess -FilePath $File -Arguments '/S' -Wait
    if ($code -ne 0 -and $code -ne 3010) {
        [void](Invoke-NivraProcess -FilePath $File -Wait)
    }
    return $true
}

# Runs the runtime installer file from a held copy whose signature passed;
# a refusal or a failure is told in a message box. Shows no screen: the
# prerequisite screen that follows is the caller's.
function Invoke-NodeInstallation {
    param([string]$AppDir, [string]$PackDir)
    $file = Find-Installer $AppDir $PackDir
    if (-not $file) { return }
    Set-Busy $true 'در حال نصب پیشنیاز — چند دقیقه صبر کنید...'

    # a copy that cannot be made or held counts as a failed installation
    $copy = $null
    try { $copy = New-NivraHeldCopy $file } catch { $copy = $null }
    $ok = $false
    try {
        if ($null -ne $copy -and -not (Test-NivraSignature $copy.Path)) {
            Set-Busy $false
            Show-NivraMessage ('امضای دیجیتال این فایل نصب پیشنیاز تأیید نشد و برای امنیت سیستم اجرا نمیشود:' + $NL + $file + $NL + $NL + 'فایل نصب را از سایت رسمی دوباره دریافت کنید.') 'Warning'
            return
        }
        if ($null -ne $copy) {
            try { $ok = Invoke-NivraRuntimeInstaller $copy.Path } catch { $ok = $false }
        }
    } finally {
        Remove-NivraHeldCopy $copy
    }

    if (-not $ok) {
        Set-Busy $false
        Show-NivraMessage ('نصب خودکار پیشنیاز انجام نشد.' + $NL + $NL + 'روی این فایل دوبار کلیک کنید و مراحل را تمام کنید:' + $NL + $file) 'Warning'
        return
    }
    Set-Busy $false 'بررسی نتیجه...'
    Wait-NivraPause 900
}

# The install button: the runtime installation, then the prerequisite
# screen afresh.
function Install-Node {
    Invoke-NodeInstallation $AppDir $PackDir
    Show-Step1
}

# ---------------------------------------------------------------------------
# Application copy and unpack
# ---------------------------------------------------------------------------

# Creates the folder with every missing parent (.NET call: exact paths, no
# wildcards); an empty path does nothing, an existing folder is no error.
function Ensure-Dir {
    param([string]$Path)
    if ([string]::IsNullOrEmpty($Path)) { return }
    [void][System.IO.Directory]::CreateDirectory($Path)
}

# Full path without trailing separators, or the text itself when it cannot be
# made full: for comparing folders and naming a working folder. (The
# uninstall script's Get-NivraFullPath throws instead.)
function Get-NivraLenientFullPath {
    param([string]$Path)
    if ([string]::IsNullOrEmpty($Path)) { return '' }
    $full = $Path
    try { $full = [System.IO.Path]::GetFullPath($Path) } catch { Write-NivraTrace $_ }
    $trimmed = $full.TrimEnd([char]'\', [char]'/')
    if ($trimmed -eq '') { return $full }
    return $trimmed
}

# Runs a program directly (no shell), without a window, its output and error
# output read to the end and discarded; gives its exit code.
function Invoke-NivraQuiet {
    param([string]$FilePath, [string]$Arguments = '', [string]$WorkingDirectory = '')
    $psi = New-Object System.Diagnostics.ProcessStartInfo
    $psi.FileName = $FilePath
    $psi.Arguments = $Arguments
    $psi.UseShellExecute = $false
    $psi.CreateNoWindow = $true
    $psi.RedirectStandardOutput = $true
    $psi.RedirectStandardError = $true
    if (-not [string]::IsNullOrEmpty($WorkingDirectory)) { $psi.WorkingDirectory = $WorkingDirectory }
    $p = [System.Diagnostics.Process]::Start($psi)
    try {
        # both streams drained at once, so that neither pipe can fill and block the program
        $errTask = $p.StandardError.ReadToEndAsync()
        [void]$p.StandardOutput.ReadToEnd()
        [void]$errTask.Wait(-1)
        $p.WaitForExit()
        return $p.ExitCode
    } finally {
        $p.Dispose()
    }
}

# An update package near the incoming application: PackDir, AppDir, AppDir's
# parent (exact repeats dropped); in the first folder that has any, the last
# by name of the plain files named Nivra-Update-Package-*.zip in any letter case.
function Find-PayloadZip {
    param([string]$AppDir, [string]$PackDir)
    $dirs = New-Object System.Collections.Generic.List[string]
    $cands = @($PackDir, $AppDir, (Get-NivraParent $AppDir))
    foreach ($d in $cands) {
        if ([string]::IsNullOrEmpty($d)) { continue }
        if (-not $dirs.Contains($d)) { $dirs.Add($d) }
    }
    return (Find-LastFileByName $dirs.ToArray() { param($name) $name -like 'Nivra-Update-Package-*.zip' })
}

# Safety: the archive may come from anywhere. An entry name is taken
# only when it stays inside the unpack folder on Windows: not rooted (\ or /),
# no drive or stream colon, no ".." part (with either separator); and the
# joined full path must still lie below the folder.
function Get-NivraEntryTarget {
    param([string]$Folder, [string]$EntryName)
    $bad = 'بسته برنامه نام فایل نامعتبری دارد و استخراج نشد: ' + $EntryName
    if ([string]::IsNullOrEmpty($EntryName)) { throw $bad }
    if ($EntryName.StartsWith('\') -or $EntryName.StartsWith('/') -or $EntryName.Contains(':')) { throw $bad }
    $parts = @($EntryName.Split([char[]]@([char]'\', [char]'/')) | Where-Object { $_ -ne '' -and $_ -ne '.' })
    foreach ($p in $parts) { if ($p.Trim().Trim([char]'.') -eq '' ) { throw $bad } }
    if ($parts.Count -eq 0) { return $null }
    $base = [System.IO.Path]::GetFullPath($Folder).TrimEnd([char]'\', [char]'/')
    # a name with characters Windows forbids is refused like any other bad name
    try { $target = [System.IO.Path]::GetFullPath((Join-NivraPath -Parts ([string[]](@($base) + $parts)))) } catch { throw $bad }
    $sep = [string][System.IO.Path]::DirectorySeparatorChar
    if (-not $target.StartsWith($base + $sep, [System.StringComparison]::OrdinalIgnoreCase)) { throw $bad }
    return $target
}

# Extracts every entry of the package into Folder, one by one, each checked by
# Get-NivraEntryTarget (the framework's ExtractToDirectory is not relied on).
function Expand-NivraZip {
    param([string]$Zip, [string]$Folder)
    $fs = New-Object System.IO.FileStream($Zip, [System.IO.FileMode]::Open, [System.IO.FileAccess]::Read, [System.IO.FileShare]::Read)
    try {
        $archive = New-Object System.IO.Compression.ZipArchive($fs, [System.IO.Compression.ZipArchiveMode]::Read)
        try {
            # every name is checked before anything is written
            $plan = @()
            foreach ($e in $archive.Entries) {
                $target = Get-NivraEntryTarget $Folder $e.FullName
                if ($null -eq $target) { continue }
                $isDir = $e.FullName.EndsWith('/') -or $e.FullName.EndsWith('\')
                $plan += New-Object PSObject -Property @{ Entry = $e; Target = $target; IsDir = $isDir }
            }
            foreach ($item in $plan) {
                if ($item.IsDir) { Ensure-Dir $item.Target; continue }
                Ensure-Dir ([System.IO.Path]::GetDirectoryName($item.Target))
                $in = $item.Entry.Open()
                try {
                    $out = New-Object System.IO.FileStream($item.Target, [System.IO.FileMode]::Create, [System.IO.FileAccess]::Write, [System.IO.FileShare]::None)
                    try { $in.CopyTo($out) } finally { $out.Dispose() }
                } finally { $in.Dispose() }
            }
        } finally { $archive.Dispose() }
    } finally { $fs.Dispose() }
}

# The first file nivra.js (any letter case) in a folder named bin, depth
# first in name order; gives the parent of that bin folder, or nothing.
function Find-NivraBinRoot {
    param([string]$Folder)
    $files = @()
    try { $files = [System.IO.Directory]::GetFiles($Folder) } catch { Write-NivraTrace $_ }
    [System.Array]::Sort($files, [System.StringComparer]::OrdinalIgnoreCase)
    foreach ($f in $files) {
        if ([System.IO.Path]::GetFileName($f) -ieq 'nivra.js' -and [System.IO.Path]::GetFileName($Folder) -ieq 'bin') {
            return (Get-NivraParent $Folder)
        }
    }
    $subs = @()
    try { $subs = [System.IO.Directory]::GetDirectories($Folder) } catch { Write-NivraTrace $_ }
    [System.Array]::Sort($subs, [System.StringComparer]::OrdinalIgnoreCase)
    foreach ($s in $subs) {
        $r = Find-NivraBinRoot $s
        if ($r) { return $r }
    }
    return $null
}

function Expand-Payload {
    param([string]$Zip, [string]$Dest)
    try { Add-Type -AssemblyName System.IO.Compression } catch { Write-NivraTrace $_ }
    try { Add-Type -AssemblyName System.IO.Compression.FileSystem } catch { Write-NivraTrace $_ }
    $tmp = Join-NivraPath (Get-NivraTemp) ('nivra-unpack-' + [guid]::NewGuid().ToString('N'))
    try {
        Ensure-Dir $tmp
        Expand-NivraZip $Zip $tmp
        $root = $null
        if (Test-NivraFile (Join-NivraPath $tmp 'Nivra' 'bin' 'nivra.js')) { $root = Join-NivraPath $tmp 'Nivra' }
        elseif (Test-NivraFile (Join-NivraPath $tmp 'bin' 'nivra.js')) { $root = $tmp }
        else {
            $root = Find-NivraBinRoot $tmp
            if (-not $root) { $root = $tmp }
        }
        if (-not (Test-NivraFile (Join-NivraPath $root 'bin' 'nivra.js'))) { throw 'ساختار فایل برنامه ناقص است.' }
        Copy-Nivra $root $Dest
    } finally {
        try { if ([System.IO.Directory]::Exists($tmp)) { [System.IO.Directory]::Delete($tmp, $true) } } catch { Write-NivraTrace $_ }
    }
}

# %SystemRoot%\System32\robocopy.exe, else robocopy.exe as found on the Path,
# always as a full path; when neither is there, the System32 path, whose
# start then fails with the system's own message.
function Get-NivraCopier {
    $p = Get-NivraSystemProgram 'robocopy.exe'
    if ($null -ne $p) { return $p }
    $p = Find-NivraOnPath 'robocopy.exe'
    if ($null -ne $p) { return $p }
    return (Join-NivraPath (Get-NivraSystemRoot) 'System32' 'robocopy.exe')
}

function Copy-Nivra {
    param([string]$Src, [string]$Dst)
    Ensure-Dir $Dst
    $copier = Get-NivraCopier
    $s = $Src.TrimEnd([char]'\')
    $d = $Dst.TrimEnd([char]'\')
    # A double quote cannot be part of a Windows path; one here would break the quoting.
    if ($s.Contains('"') -or $d.Contains('"')) { throw ('کپی فایلها ناموفق بود (کد {0}).' -f 16) }
    $argLine = '"{0}" "{1}" /E /NFL /NDL /NJH /NJS /nc /ns /np /XD node_modules /XD .git /XD Prerequisites /XF Setup.exe' -f $s, $d
    $code = Invoke-NivraQuiet -FilePath $copier -Arguments $argLine
    if ($code -ge 8) { throw ('کپی فایلها ناموفق بود (کد {0}).' -f $code) }
}

# The version of <Folder>\package.json as text ('' without one); nothing
# when the folder is empty or the file is missing, unreadable or not JSON.
function Get-PkgVersion {
    param([string]$Folder)
    if ([string]::IsNullOrEmpty($Folder)) { return $null }
    $pkg = Join-NivraPath $Folder 'package.json'
    if (-not (Test-NivraFile $pkg)) { return $null }
    try {
        $json = [System.IO.File]::ReadAllText($pkg, [System.Text.Encoding]::UTF8) | ConvertFrom-Json -ErrorAction Stop
        if ($null -eq $json) { return $null }
        $v = $json.version
        if ($null -eq $v) { return '' }
        return [string]$v
    } catch {
        return $null
    }
}

# ---------------------------------------------------------------------------
# Settings file
# ---------------------------------------------------------------------------

# %APPDATA%\Nivra\config.json; without APPDATA, under the system's
# application-data folder.
function Get-NivraConfigPath {
    $base = $env:APPDATA
    if ([string]::IsNullOrEmpty($base)) { $base = [Environment]::GetFolderPath('ApplicationData') }
    return (Join-NivraPath $base 'Nivra' 'config.json')
}

# Writes the text, UTF-8 without byte-order mark, through a temporary file in
# the same folder and a rename: a failed write never leaves half a file.
function Write-NivraFileAtomic {
    param([string]$Path, [string]$Text)
    $dir = [System.IO.Path]::GetDirectoryName($Path)
    Ensure-Dir $dir
    $tmp = Join-NivraPath $dir ([System.IO.Path]::GetFileName($Path) + '.' + [guid]::NewGuid().ToString('N') + '.tmp')
    $bytes = (New-Object System.Text.UTF8Encoding($false)).GetBytes($Text)
    try {
        $fs = New-Object System.IO.FileStream($tmp, [System.IO.FileMode]::CreateNew, [System.IO.FileAccess]::Write, [System.IO.FileShare]::None)
        try {
            $fs.Write($bytes, 0, $bytes.Length)
            $fs.Flush($true)
        } finally { $fs.Dispose() }
        if ([System.IO.File]::Exists($Path)) {
            try {
                [System.IO.File]::Replace($tmp, $Path, [NullString]::Value)
            } catch {
                # some file systems refuse the replace call: delete, then rename
                [System.IO.File]::Delete($Path)
                [System.IO.File]::Move($tmp, $Path)
            }
        } else {
            [System.IO.File]::Move($tmp, $Path)
        }
    } finally {
        try { if ([System.IO.File]::Exists($tmp)) { [System.IO.File]::Delete($tmp) } } catch { Write-NivraTrace $_ }
    }
}

function Write-NivraConfig {
    param([string]$Root, [string]$AppFolder, [string]$DbFile, [string]$BackupDir)
    $cfgPath = Get-NivraConfigPath
    Ensure-Dir ([System.IO.Path]::GetDirectoryName($cfgPath))
    $ver = Get-PkgVersion $AppFolder
    $cfg = [ordered]@{
        dbPath      = $DbFile
        backupDir   = $BackupDir
        installRoot = $Root
        appDir      = $AppFolder
        dbsRoot     = (Join-NivraPath $Root 'DBs')
        appVersion  = $ver
        installedAt = [DateTime]::UtcNow.ToString("yyyy-MM-dd'T'HH:mm:ss.fffffff'Z'", [System.Globalization.CultureInfo]::InvariantCulture)
        autoBackup  = [ordered]@{ enabled = $true; intervalHours = 6; keep = 20; onStart = $true; onExit = $true }
        server      = [ordered]@{ host = '0.0.0.0'; port = 8787 }
    }
    $json = ConvertTo-Json -InputObject $cfg -Depth 6
    Write-NivraFileAtomic $cfgPath $json
}

# The parsed settings file, or nothing when it is missing or cannot be read or parsed.
function Get-NivraConfig {
    $p = Get-NivraConfigPath
    if (-not (Test-NivraFile $p)) { return $null }
    try {
        return ([System.IO.File]::ReadAllText($p, [System.Text.Encoding]::UTF8) | ConvertFrom-Json -ErrorAction Stop)
    } catch {
        return $null
    }
}

# ---------------------------------------------------------------------------
# Shortcuts and application start
# ---------------------------------------------------------------------------

# The names of the shortcuts, the same in the uninstall script, which removes
# shortcuts of exactly these names. Like every Persian text here they are
# literals: the launchers stage the script as UTF-16LE with a byte-order mark,
# which Windows PowerShell reads without regard to the code page.
function Get-NivraLinkName {
    return 'نیورا.lnk'
}

function Get-NivraUninstallLinkName {
    return 'حذف نیورا.lnk'
}

# Windows-only sources, each behind a function of its own so that tests can stand in for them.
function Get-NivraRegDesktop {
    $v = Get-ItemProperty -LiteralPath 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' -Name 'Desktop' -ErrorAction Stop
    return [string]$v.Desktop
}

function Get-NivraSpecialFolder {
    param([string]$Name)
    return [Environment]::GetFolderPath($Name)
}

function New-NivraShell {
    return (New-Object -ComObject 'WScript.Shell')
}

function Get-NivraDrives {
    return [System.IO.DriveInfo]::GetDrives()
}

function Get-NivraDrive {
    param([string]$Letter)
    return (New-Object System.IO.DriveInfo($Letter))
}

# The one desktop folder to use (callers take the result as a list: @(Get-DesktopDirs)).
function Get-DesktopDirs {
    try {
        $raw = Get-NivraRegDesktop
        $dir = [Environment]::ExpandEnvironmentVariables([string]$raw)
        if (-not [string]::IsNullOrEmpty($dir) -and (Test-NivraFolder $dir)) { return $dir }
    } catch { Write-NivraTrace $_ }
    try {
        $d = Get-NivraSpecialFolder 'Desktop'
        if (-not [string]::IsNullOrEmpty($d)) { return [string]$d }
    } catch { Write-NivraTrace $_ }
    return
}

function Get-NivraScriptHost {
    $root = Get-NivraSystemRoot
    if ($root -eq '') { return '' }
    return (Join-NivraPath $root 'System32' 'wscript.exe')
}

# One shortcut, saved over any link of the same name: an existing link is
# loaded by CreateShortcut, so every property is set, none left as it was.
function Save-NivraShortcut {
    param($Shell, [string]$Path, [string]$Target, [string]$Arguments, [string]$WorkingFolder, [string]$Icon, [int]$WindowStyle)
    $sc = $Shell.CreateShortcut($Path)
    $sc.TargetPath = $Target
    $sc.Arguments = $Arguments
    $sc.WorkingDirectory = $WorkingFolder
    $sc.IconLocation = $Icon
    $sc.WindowStyle = $WindowStyle
    $sc.Save()
}

function New-NivraShortcuts {
    param([string]$AppFolder, [bool]$Pwa)
    $vbs = Join-NivraPath $AppFolder 'Nivra.vbs'
    if (-not (Test-NivraFile $vbs)) { throw 'فایل راهانداز پیدا نشد' }
    $wscript = Get-NivraScriptHost
    if ((Get-NivraSystemRoot) -eq '' -or -not (Test-NivraFile $wscript)) { throw 'راهانداز ویندوز پیدا نشد' }
    $appFull = Get-NivraLenientFullPath $AppFolder
    $vbsFull = [System.IO.Path]::GetFullPath($vbs)
    $ico = Join-NivraPath $AppFolder 'public' 'icon.ico'
    if (Test-NivraFile $ico) { $icon = [System.IO.Path]::GetFullPath($ico) + ',0' } else { $icon = [System.IO.Path]::GetFullPath($wscript) + ',2' }
    $arguments = '"' + $vbsFull + '"'
    if ($Pwa) { $arguments += ' app' }
    $linkName = Get-NivraLinkName
    $shell = New-NivraShell

    $saved = 0
    foreach ($desk in @(Get-DesktopDirs)) {
        if ([string]::IsNullOrEmpty($desk) -or -not (Test-NivraFolder $desk)) { continue }
        try {
            $lnk = Join-NivraPath $desk $linkName
            Save-NivraShortcut $shell $lnk $wscript $arguments $appFull $icon 7
            if (Test-NivraFile $lnk) { $saved++ }
        } catch { Write-NivraTrace $_ }
    }

    $programs = ''
    try { $programs = [string](Get-NivraSpecialFolder 'Programs') } catch { Write-NivraTrace $_ }
    if (-not [string]::IsNullOrEmpty($programs)) {
        try { Save-NivraShortcut $shell (Join-NivraPath $programs $linkName) $wscript $arguments $appFull $icon 7 } catch { Write-NivraTrace $_ }
        $uninst = Join-NivraPath $AppFolder 'Uninstall.exe'
        if (Test-NivraFile $uninst) {
            # no arguments and the default window style (1), also over an existing link
            try {
                $uninstLnk = Join-NivraPath $programs (Get-NivraUninstallLinkName)
                Save-NivraShortcut $shell $uninstLnk ([System.IO.Path]::GetFullPath($uninst)) '' $appFull $icon 1
            } catch { Write-NivraTrace $_ }
        }
    }
    if ($saved -eq 0) { throw 'آیکون روی میز کار ذخیره نشد' }
}

# Starts Nivra.vbs detached through "cmd.exe /c start". Paths go in double
# quotes; cmd.exe would still expand %NAME% inside them, so a launcher path
# holding a percent sign reaches cmd.exe through an environment variable,
# which cmd.exe expands once and never again.
function Start-NivraApp {
    param([string]$Folder)
    if ([string]::IsNullOrEmpty($Folder)) { return }
    $vbs = Join-NivraPath $Folder 'Nivra.vbs'
    if (-not (Test-NivraFile $vbs)) { return }
    $vbsFull = [System.IO.Path]::GetFullPath($vbs)
    $extra = ''
    if ($script:WantPwa) { $extra = ' app' }
    $cmd = Get-NivraSystemProgram 'cmd.exe'
    if ($null -eq $cmd) { return }
    $wscript = Get-NivraScriptHost
    $line = '/c start ""'
    if (Test-NivraFile $wscript) { $line += ' "' + $wscript + '"' }
    if ($vbsFull.Contains('%')) {
        $env:NIVRA_START_LAUNCHER = $vbsFull
        $line += ' "%NIVRA_START_LAUNCHER%"'
    } else {
        $line += ' "' + $vbsFull + '"'
    }
    $line += $extra
    [void](Invoke-NivraProcess -FilePath $cmd -Arguments $line -WorkingDirectory $Folder -Hidden)
}

# Closing actions of the final screens.
function Close-NivraWindow {
    $script:form.Close()
}

function Start-AndClose {
    try { Start-NivraApp $script:WorkDir } catch { Write-NivraTrace $_ }
    Close-NivraWindow
}

# ---------------------------------------------------------------------------
# Install location and install run
# ---------------------------------------------------------------------------

function Get-SuggestedRoot {
    $noted = New-Object System.Collections.Generic.List[string]
    $drives = @()
    try { $drives = @(Get-NivraDrives) } catch { $drives = @() }
    foreach ($d in $drives) {
        try {
            if (-not $d.IsReady) { continue }
            $letter = ([string]$d.Name).Substring(0, 1).ToUpperInvariant()
            $code = [int][char]$letter
            if ($code -le 67 -or $code -gt 90) { continue }
            if ([string]$d.DriveType -eq 'CDRom') { continue }
            $noted.Add($letter + ':\NivraSoft')
        } catch { Write-NivraTrace $_ }
    }
    if ($noted.Count -eq 0) {
        for ($code = 68; $code -le 90; $code++) {
            $letter = [string][char]$code
            try {
                $d = Get-NivraDrive $letter
                if ($d.IsReady -and [string]$d.DriveType -ne 'CDRom') {
                    $noted.Add($letter + ':\NivraSoft')
                    break
                }
            } catch { Write-NivraTrace $_ }
        }
    }
    if ($noted.Count -gt 0) {
        $noted.Sort([System.StringComparer]::Ordinal)
        return $noted[0]
    }
    return 'C:\NivraSoft'
}

function Resolve-InstallRoot {
    param($Text)
    $t = Get-CleanParam ([string]$Text)
    if ($t -eq '') { return (Get-SuggestedRoot) }
    $parts = $t.Split([char[]]@([char]'\', [char]'/'))
    if ($parts[$parts.Length - 1] -ieq 'NivraSoft') { return $t }
    # always one separator: "E:" gives "E:\NivraSoft", never the drive-relative "E:NivraSoft"
    return ($t + [System.IO.Path]::DirectorySeparatorChar + 'NivraSoft')
}

function Update-PathPreview {
    $text = ''
    if ($null -ne $script:PathBox) { $text = $script:PathBox.Text }
    $root = Resolve-InstallRoot $text
    if ($null -ne $script:PrevApp) { $script:PrevApp.Text = (Join-NivraPath $root 'App') }
    if ($null -ne $script:PrevDb) { $script:PrevDb.Text = (Join-NivraPath $root 'DBs' 'company1' 'db1') }
    if ($null -ne $script:PrevBak) { $script:PrevBak.Text = (Join-NivraPath $root 'DBs' 'company1' 'backup') }
}

function Select-InstallFolder {
    $dlg = New-Object System.Windows.Forms.FolderBrowserDialog
    try {
        $dlg.Description = 'پوشه نصب نیورا'
        $dlg.SelectedPath = $script:PathBox.Text
        if ($dlg.ShowDialog() -eq [System.Windows.Forms.DialogResult]::OK -and -not [string]::IsNullOrEmpty($dlg.SelectedPath)) {
            $script:PathBox.Text = $dlg.SelectedPath
            Update-PathPreview
        }
    } finally { $dlg.Dispose() }
}

function Show-Step2 {
    Enter-Screen '✓  بررسی پیشنیازها' $script:clOk $script:clBrand

    [void](Add-Text 'محل نصب' $script:fHead)
    [void](Add-Text 'پیشنهاد: اولین درایو بعد از C. اگر نام پوشه NivraSoft نباشد، همینجا ساخته میشود.' $script:fSmall $script:clMuted 36)
    Add-Gap 8

    $row = New-Object System.Windows.Forms.Panel
    $row.Width = $INNER_W
    $row.Height = 28
    $row.RightToLeft = [System.Windows.Forms.RightToLeft]::No
    $tb = New-Object System.Windows.Forms.TextBox
    $tb.Dock = [System.Windows.Forms.DockStyle]::Fill
    $tb.Font = $script:fMono
    $tb.RightToLeft = [System.Windows.Forms.RightToLeft]::No
    $tb.TextAlign = [System.Windows.Forms.HorizontalAlignment]::Left
    $tb.Text = Get-SuggestedRoot
    $btn = New-Object System.Windows.Forms.Button
    $btn.Text = 'انتخاب پوشه'
    $btn.Width = 110
    $btn.Dock = [System.Windows.Forms.DockStyle]::Right
    $btn.FlatStyle = [System.Windows.Forms.FlatStyle]::Flat
    $btn.BackColor = $script:clPanel
    $row.Controls.Add($tb)
    $row.Controls.Add($btn)
    $script:stack.Controls.Add($row)
    $script:PathBox = $tb
    $script:PrevApp = $null
    $script:PrevDb = $null
    $script:PrevBak = $null
    $btn.Add_Click({ Select-InstallFolder })
    $tb.Add_TextChanged({ Update-PathPreview })

    Add-Gap 8
    [void](Add-Text 'محل برنامه:' $script:fSmall $script:clMuted 18)
    $prevApp = Add-Path ''
    [void](Add-Text 'محل اطلاعات شرکت اول:' $script:fSmall $script:clMuted 18)
    $prevDb = Add-Path ''
    [void](Add-Text 'محل پشتیبان شرکت اول:' $script:fSmall $script:clMuted 18)
    $prevBak = Add-Path ''
    $script:PrevApp = $prevApp
    $script:PrevDb = $prevDb
    $script:PrevBak = $prevBak
    Update-PathPreview

    Add-Gap 8
    [void](Add-Text 'شرکتهای بعدی در پوشه DBs با نام company2، company3 و ... ساخته میشوند.' $script:fSmall $script:clMuted 22)
    Add-Gap 8

    $cb = New-Object System.Windows.Forms.CheckBox
    $cb.Text = 'باز شدن مثل برنامه ویندوز (بدون نوار مرورگر)'
    $cb.Font = $script:fBody
    $cb.Width = $INNER_W
    $cb.Height = 26
    $cb.Checked = $true
    $cb.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $cb.TextAlign = [System.Drawing.ContentAlignment]::MiddleRight
    $cb.CheckAlign = [System.Drawing.ContentAlignment]::MiddleRight
    $cb.FlatStyle = [System.Windows.Forms.FlatStyle]::Flat
    $script:stack.Controls.Add($cb)
    $script:PwaBox = $cb
    Add-Gap 8

    $script:LogBox = New-NivraLogBox 88
    Hide-HScroll

    Write-Log 'مسیر را بررسی کنید و «شروع نصب» را بزنید.'

    Set-ScreenButtons 'آمادهی نصب' 'شروع نصب' { Run-Install } 'مرحله قبل' { Show-Step1 }
}

# The log box of the location and update screens, added to the content stack.
function New-NivraLogBox {
    param([int]$Height)
    $t = New-Object System.Windows.Forms.TextBox
    $t.Multiline = $true
    $t.ReadOnly = $true
    $t.ScrollBars = [System.Windows.Forms.ScrollBars]::Vertical
    $t.Width = $INNER_W
    $t.Height = $Height
    $t.BorderStyle = [System.Windows.Forms.BorderStyle]::FixedSingle
    $t.BackColor = $script:clSoft
    $t.Font = $script:fSmall
    $t.RightToLeft = [System.Windows.Forms.RightToLeft]::Yes
    $script:stack.Controls.Add($t)
    return $t
}

# The first of the folders From holding Uninstall.exe, copied to
# <Dest>\Uninstall.exe. Gives true when the file is in place.
function Copy-NivraUninstaller {
    param([string[]]$From, [string]$Dest)
    $src = $null
    foreach ($d in $From) {
        if ([string]::IsNullOrEmpty($d)) { continue }
        $p = Join-NivraPath $d 'Uninstall.exe'
        if (Test-NivraFile $p) { $src = $p; break }
    }
    if ($null -eq $src) { return $false }
    $to = Join-NivraPath $Dest 'Uninstall.exe'
    try {
        # already in place: copying a file onto itself would fail
        if ((Get-NivraLenientFullPath $src) -ieq (Get-NivraLenientFullPath $to)) { return $true }
        [System.IO.File]::Copy($src, $to, $true)
        return $true
    } catch {
        return $false
    }
}

# node -e "require('node:sqlite')": exit code 0 means the built-in storage engine.
function Test-NivraSqlite {
    param([string]$Node)
    try {
        return ((Invoke-NivraQuiet -FilePath $Node -Arguments "-e `"require('node:sqlite')`"") -eq 0)
    } catch {
        return $false
    }
}

function Get-NivraNpm {
    param([string]$Node)
    $dir = Get-NivraParent $Node
    $beside = Join-NivraPath $dir 'npm.cmd'
    if (-not [string]::IsNullOrEmpty($dir) -and (Test-NivraFile $beside)) { return $beside }
    $p = Find-NivraOnPath 'npm.cmd'
    if ($null -ne $p) { return $p }
    # not found anywhere: its start fails with the system's own message
    return $beside
}

# The network-access script, called in this process. Its path is resolved as
# a literal path first (PowerShell 7), then with wildcard characters escaped
# (Windows PowerShell 5.1 reads brackets in a command path as wildcards).
function Invoke-NivraFirewall {
    param([string]$Script)
    $cmd = $null
    try { $cmd = $ExecutionContext.InvokeCommand.GetCommand($Script, [System.Management.Automation.CommandTypes]::ExternalScript) } catch { Write-NivraTrace $_ }
    if ($null -eq $cmd) {
        try { $cmd = $ExecutionContext.InvokeCommand.GetCommand([System.Management.Automation.WildcardPattern]::Escape($Script), [System.Management.Automation.CommandTypes]::ExternalScript) } catch { Write-NivraTrace $_ }
    }
    if ($null -eq $cmd) { $cmd = $Script }
    $out = & $cmd -Port 8787 2>$null
    return ((@($out) | ForEach-Object { [string]$_ }) -join "`n")
}

# The end of a screen: status line, main button and, when given, the second button.
function Set-ScreenButtons {
    param([string]$Status, [string]$MainText, [scriptblock]$Main, [string]$AltText = '', [scriptblock]$Alt = $null)
    Set-Status $Status
    $script:btnMain.Text = $MainText
    $script:MainAction = $Main
    if (-not [string]::IsNullOrEmpty($AltText)) {
        $script:btnAlt.Text = $AltText
        $script:btnAlt.Visible = $true
        $script:AltAction = $Alt
    }
}

# The paths of an installation below its root.
function Get-InstallPaths {
    param([string]$Root)
    $data = Join-NivraPath $Root 'DBs' 'company1' 'db1'
    return New-Object PSObject -Property @{
        Root = $Root
        App = (Join-NivraPath $Root 'App')
        Data = $data
        DbFile = (Join-NivraPath $data 'nivra.db')
        Backup = (Join-NivraPath $Root 'DBs' 'company1' 'backup')
    }
}

# One step of a run in the log box: "● " and its title, then the step; then
# "   ✓ " and the text for success, or "   ✗ ", the failure's prefix and the
# error's message when the step threw. True when the step went through.
function Invoke-LoggedStep {
    param([string]$StepTitle, [string]$DoneText, [scriptblock]$Step, [string]$FailPrefix = '')
    Write-Log ('● ' + $StepTitle)
    try {
        $null = & $Step
        Write-Log ('   ✓ ' + $DoneText)
        return $true
    } catch {
        Write-Log ('   ✗ ' + $FailPrefix + (Get-NivraErrorText $_))
        return $false
    }
}

function Install-Folders {
    param($P)
    return (Invoke-LoggedStep ('پوشهها: ' + $P.Root) 'پوشه برنامه و پوشه اطلاعات ساخته شد' {
            Ensure-Dir $P.App
            Ensure-Dir $P.Data
            Ensure-Dir $P.Backup
        } 'ساخت پوشه ممکن نشد: ')
}

# The incoming application into <root>\App: copied, unpacked from an update
# package, or already there.
function Install-AppFiles {
    param($P, [string]$AppDir, [string]$PackDir)
    $present = Test-NivraFile (Join-NivraPath $AppDir 'bin' 'nivra.js')
    $same = ((Get-NivraLenientFullPath $AppDir) -ieq (Get-NivraLenientFullPath $P.App))
    $zip = Find-PayloadZip $AppDir $PackDir
    if ($present -and -not $same) {
        return (Invoke-LoggedStep 'کپی فایلهای برنامه...' 'فایلها کپی شد' { Copy-Nivra $AppDir $P.App })
    }
    if (-not $present -and $zip) {
        return (Invoke-LoggedStep 'استخراج فایل برنامه...' 'فایلها آماده شد' { Expand-Payload $zip $P.App })
    }
    if ($present -and $same) {
        Write-Log '   ✓ برنامه از همین پوشه اجرا میشود — کپی لازم نبود'
        return $true
    }
    Write-Log '✗ فایل برنامه (Nivra-Update-Package-....zip) کنار Setup.exe پیدا نشد.'
    return $false
}

function Install-Settings {
    param($P)
    return (Invoke-LoggedStep 'ثبت محل برنامه و اطلاعات...' 'محل نصب ذخیره شد' {
            Write-NivraConfig $P.Root $P.App $P.DbFile $P.Backup
        })
}

# Dependencies are installed only when the target has no node_modules and
# the runtime lacks its built-in storage engine.
function Install-Dependencies {
    param([string]$Target, [string]$Node)
    Write-Log '● بررسی موتور ذخیره اطلاعات...'
    $sqlite = Test-NivraSqlite $Node
    if (Test-NivraFolder (Join-NivraPath $Target 'node_modules')) {
        Write-Log '   ✓ وابستگیها از قبل هستند'
        return $true
    }
    if ($sqlite) {
        Write-Log '   ✓ پیشنیاز اجرا کافی است'
        return $true
    }
    return (Invoke-LoggedStep 'نصب وابستگیها...' 'انجام شد' {
            $code = Invoke-NivraProcess -FilePath (Get-NivraNpm $Node) -Arguments 'install --omit=dev --no-audit --no-fund' -WorkingDirectory $Target -Wait -Hidden
            if ($code -ne 0) { throw 'ناموفق — پیشنیاز اجرا را به نسخه جدیدتر بهروز کنید.' }
        })
}

# Network access never fails the run: its problems give a warning line.
function Install-NetworkAccess {
    param([string]$Target)
    Write-Log '● دسترسی شبکه...'
    $fw = Join-NivraPath $Target 'tools' 'firewall.ps1'
    if (-not (Test-NivraFile $fw)) { return }
    try {
        $out = Invoke-NivraFirewall $fw
    } catch {
        Write-Log '   ! دسترسی شبکه بعداً از تنظیمات قابل انجام است'
        return
    }
    if ($out -match 'ADDED') { Write-Log '   ✓ دسترسی شبکه باز شد' }
    else { Write-Log '   ! بعداً از تنظیمات ← شبکه انجام دهید' }
}

# Shortcuts never fail the run either.
function Install-Shortcuts {
    param([string]$Target)
    Write-Log '● آیکون روی میز کار...'
    try {
        New-NivraShortcuts $Target $script:WantPwa
        Write-Log '   ✓ آیکون «نیورا» روی میز کار ساخته شد'
    } catch {
        Write-Log ('   ! ساخت آیکون: ' + (Get-NivraErrorText $_))
    }
}

# True when the install root is the incoming application folder or lies
# inside it: the copy would then copy App and DBs into themselves. Compared
# as full paths (dots, slashes and repeated separators resolved) in any letter case.
function Test-NivraRootInIncoming {
    param([string]$Root, [string]$AppDir)
    if (-not (Test-NivraFile (Join-NivraPath $AppDir 'bin' 'nivra.js'))) { return $false }
    $r = Get-NivraLenientFullPath $Root
    $a = Get-NivraLenientFullPath $AppDir
    if ($r -eq '' -or $a -eq '') { return $false }
    if ($r -ieq $a) { return $true }
    $sep = [string][System.IO.Path]::DirectorySeparatorChar
    return $r.StartsWith($a.TrimEnd([char]'\', [char]'/') + $sep, [System.StringComparison]::OrdinalIgnoreCase)
}

# The steps after the folders, each only while no earlier one has failed;
# gives true when all went through.
function Invoke-InstallSteps {
    param($P, $Node, [string]$AppDir, [string]$PackDir)
    if (-not (Install-Folders $P)) { return $false }
    $ok = Install-AppFiles $P $AppDir $PackDir
    if (Test-NivraFile (Join-NivraPath $P.App 'bin' 'nivra.js')) { $target = $P.App } else { $target = $AppDir }
    $script:WorkDir = $target
    if (-not $ok) { return $false }
    if (Copy-NivraUninstaller @($PackDir, $AppDir, $target) $P.App) { Write-Log '   ✓ برنامه حذف نصب آماده شد' }
    if (-not (Install-Settings $P)) { return $false }
    if (-not (Install-Dependencies $target $Node.Path)) { return $false }
    Install-NetworkAccess $target
    Install-Shortcuts $target
    return $true
}

function Run-Install {
    Set-Busy $true 'در حال نصب...'
    if ($null -ne $script:LogBox) { $script:LogBox.Clear() }
    $node = Find-Node
    if ($null -eq $node) {
        Write-Log '✗ پیشنیاز اجرا پیدا نشد. به مرحلهی قبل برگردید.'
        Set-Busy $false
        return
    }
    $text = ''
    if ($null -ne $script:PathBox) { $text = $script:PathBox.Text }
    $p = Get-InstallPaths (Resolve-InstallRoot $text)
    if (Test-NivraRootInIncoming $p.Root $AppDir) {
        # refused before anything is made; the location screen stays as it was
        Write-Log '✗ محل نصب داخل پوشه برنامهای است که نصب میشود. پوشه دیگری انتخاب کنید.'
        Set-Busy $false 'آمادهی نصب'
        return
    }
    if ($null -ne $script:PwaBox) { $script:WantPwa = [bool]$script:PwaBox.Checked } else { $script:WantPwa = $true }

    $ok = Invoke-InstallSteps $p $node $AppDir $PackDir

    Set-Busy $false
    Reset-Buttons
    if ($ok) {
        Write-Log ''
        Write-Log 'نصب با موفقیت انجام شد.'
        Write-Log ('برنامه: ' + $p.App)
        Write-Log ('اطلاعات: ' + $p.Data)
        Write-Log ('پشتیبان: ' + $p.Backup)
        Set-ScreenButtons 'نصب کامل شد' 'اجرای نیورا' { Start-AndClose } 'بستن' { Close-NivraWindow }
    } else {
        Set-ScreenButtons 'نصب ناتمام ماند' 'تلاش دوباره' { Run-Install } 'بستن' { Close-NivraWindow }
    }
}

# ---------------------------------------------------------------------------
# Updating an existing installation
# ---------------------------------------------------------------------------

# 1 when version A is the higher, -1 when B is, 0 when equal. Each dot field
# keeps its digits 0-9 only and reads as a 32-bit signed integer; a field
# without digits, or too large for that range, counts as 0.
function Compare-Ver {
    param($A, $B)
    $fa = ([string]$A).Split('.')
    $fb = ([string]$B).Split('.')
    $n = [Math]::Max($fa.Length, $fb.Length)
    for ($i = 0; $i -lt $n; $i++) {
        $x = 0
        $y = 0
        if ($i -lt $fa.Length) { $x = ConvertTo-VerField $fa[$i] }
        if ($i -lt $fb.Length) { $y = ConvertTo-VerField $fb[$i] }
        if ($x -gt $y) { return 1 }
        if ($x -lt $y) { return -1 }
    }
    return 0
}

function ConvertTo-VerField {
    param([string]$Field)
    $digits = $Field -replace '[^0-9]', ''
    $v = 0
    if (-not [int]::TryParse($digits, [System.Globalization.NumberStyles]::None, [System.Globalization.CultureInfo]::InvariantCulture, [ref]$v)) { return 0 }
    return $v
}

function Get-InstalledInfo {
    param([string]$AppDir)
    $cfg = Get-NivraConfig
    if ($null -eq $cfg) { return $null }
    $dir = [string]$cfg.appDir
    if ([string]::IsNullOrEmpty($dir)) {
        $ir = [string]$cfg.installRoot
        if (-not [string]::IsNullOrEmpty($ir)) { $dir = Join-NivraPath $ir 'App' }
    }
    if ([string]::IsNullOrEmpty($dir)) { return $null }
    if (-not (Test-NivraFile (Join-NivraPath $dir 'bin' 'nivra.js'))) { return $null }
    $inst = [string]$cfg.appVersion
    if ([string]::IsNullOrEmpty($inst)) { $inst = [string](Get-PkgVersion $dir) }
    $inc = Get-PkgVersion $AppDir
    return (New-Object PSObject -Property @{ AppDir = $dir; InstalledVersion = $inst; IncomingVersion = $inc })
}

function Show-ExistingInstall {
    $info = Get-InstalledInfo $AppDir
    if ($null -eq $info) { Show-Step1; return }
    Enter-Screen 'نرمافزار نصب است' $script:clBrand $script:clMuted 'بهروزرسانی'

    [void](Add-Text 'نرمافزار روی این سیستم نصب است' $script:fHead)
    Add-Gap 8
    [void](Add-Text 'مایل به بهروزرسانی هستید؟')
    Add-Gap 10
    if (-not [string]::IsNullOrEmpty($info.InstalledVersion)) {
        [void](Add-Box ('نسخه نصبشده:  ' + $info.InstalledVersion) 44 $script:clBrand)
        Add-Gap 8
    }
    if (-not [string]::IsNullOrEmpty($info.IncomingVersion)) {
        [void](Add-Box ('نسخه این بسته:  ' + $info.IncomingVersion) 44 $script:clOk)
        Add-Gap 8
    }
    [void](Add-Text 'محل برنامه:' $script:fSmall $script:clMuted 18)
    [void](Add-Path $info.AppDir)
    Add-Gap 10
    [void](Add-Text 'بهروزرسانی فقط فایلهای برنامه را عوض میکند. اطلاعات شرکتها دست نمیخورند.' $script:fSmall $script:clMuted 40)

    Set-ScreenButtons 'نرمافزار از قبل نصب است' 'بهروزرسانی' { Confirm-Update } 'انصراف' { Close-NivraWindow }
    $script:Existing = $info
}

function Confirm-Update {
    $info = $script:Existing
    if ($null -eq $info) { return }
    $inst = [string]$info.InstalledVersion
    $inc = [string]$info.IncomingVersion
    if ($inst -ne '' -and $inc -ne '' -and (Compare-Ver $inst $inc) -eq 1) {
        Show-NivraMessage ('نسخه نصبشده (' + $inst + ') از نسخهای که میخواهید نصب کنید (' + $inc + ') بالاتر است.' + $NL + $NL + 'نصب این بسته لازم نیست.') 'Information'
        return
    }
    Run-Update $info
}

# Sets appVersion of the settings file to the updated application's version,
# every other member kept; a missing or unparsable file is left alone.
function Update-NivraConfigVersion {
    param([string]$Folder)
    $cfg = Get-NivraConfig
    if ($null -eq $cfg -or -not ($cfg -is [System.Management.Automation.PSCustomObject])) { return }
    $ver = [string](Get-PkgVersion $Folder)
    if ([string]::IsNullOrEmpty($ver)) { return }
    if ($null -ne $cfg.PSObject.Properties['appVersion']) { $cfg.appVersion = $ver }
    else { Add-Member -InputObject $cfg -MemberType NoteProperty -Name 'appVersion' -Value $ver }
    $json = ConvertTo-Json -InputObject $cfg -Depth 8
    Write-NivraFileAtomic (Get-NivraConfigPath) $json
}

# The new application files over the installed folder: copied, or unpacked
# from an update package. Gives true on success.
function Update-AppFiles {
    param([string]$Dir, [string]$AppDir, [string]$PackDir)
    $present = Test-NivraFile (Join-NivraPath $AppDir 'bin' 'nivra.js')
    $zip = Find-PayloadZip $AppDir $PackDir
    if ($present) { return (Invoke-LoggedStep 'کپی فایلهای تازه...' 'فایلها بهروز شد' { Copy-Nivra $AppDir $Dir }) }
    if ($zip) { return (Invoke-LoggedStep 'استخراج بسته...' 'فایلها بهروز شد' { Expand-Payload $zip $Dir }) }
    Write-Log '✗ فایل برنامه پیدا نشد.'
    return $false
}

function Run-Update {
    param($Info)
    Set-Busy $true 'در حال بهروزرسانی...'
    Clear-Body
    Reset-Buttons
    [void](Add-Text 'بهروزرسانی برنامه' $script:fHead)
    Add-Gap 8
    $script:LogBox = New-NivraLogBox 220
    Hide-HScroll

    $dir = [string]$Info.AppDir
    Write-Log ('● محل برنامه: ' + $dir)
    $ok = Update-AppFiles $dir $AppDir $PackDir
    if ($ok) {
        # neither step fails the update: the files are already in place
        try { [void](Copy-NivraUninstaller @($PackDir, $AppDir, $dir) $dir) } catch { Write-NivraTrace $_ }
        try { Update-NivraConfigVersion $dir } catch { Write-NivraTrace $_ }
    }

    Set-Busy $false
    Reset-Buttons
    if ($ok) {
        Write-Log ''
        Write-Log 'بهروزرسانی انجام شد.'
        $script:WorkDir = $dir
        Set-ScreenButtons 'بهروزرسانی کامل شد' 'اجرای نیورا' { Start-AndClose } 'بستن' { Close-NivraWindow }
    } else {
        Set-ScreenButtons 'بهروزرسانی ناتمام ماند' 'تلاش دوباره' { Confirm-Update } 'بستن' { Close-NivraWindow }
    }
}

# ---------------------------------------------------------------------------
# Main: only when run as a script, not when dot-sourced
# ---------------------------------------------------------------------------

if ($MyInvocation.InvocationName -ne '.') {
    $ErrorActionPreference = 'Continue'
    $exitCode = Invoke-NivraInstaller
    exit $exitCode
}
