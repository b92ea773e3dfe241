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

# ---------------------------------------------------------------------------
# Small helpers
# ---------------------------------------------------------------------------

$Caption = 'نیورا'
$INNER_W = 500
$NL = [Environment]::NewLine

function Join-NivraPath {
    param([Parameter(ValueFromRemainingArguments = $true)][string[]]$Parts)
    return [System.IO.Path]::Combine([string[]]$Parts)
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
        } catch { }
    }
    foreach ($name in @('Vazirmatn', 'Tahoma', 'Segoe UI', 'Arial')) {
        try {
            $fam = New-Object -TypeName System.Drawing.FontFamily -ArgumentList @($name) -ErrorAction Stop
            return (New-Object -TypeName System.Drawing.Font -ArgumentList @($fam, $Size, $style) -ErrorAction Stop)
        } catch { }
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
    try { $script:stack.HorizontalScroll.Maximum = 0 } catch { }
    try { $script:stack.HorizontalScroll.Visible = $false } catch { }
    try { $script:stack.HorizontalScroll.Enabled = $false } catch { }
    try { $script:body.HorizontalScroll.Visible = $false } catch { }
    try { $script:outer.HorizontalScroll.Visible = $false } catch { }
    try { $script:form.HorizontalScroll.Visible = $false } catch { }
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

function Initialize-NivraUi {
    # 1. error action, assemblies, visual styles
    $script:ErrorActionPreference = 'Continue'
    Add-Type -AssemblyName System.Windows.Forms
    Add-Type -AssemblyName System.Drawing
    [System.Windows.Forms.Application]::EnableVisualStyles()

    # 2. fonts and colours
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
    $script:fTitle = NewFont 15 $true
    $script:fHead = NewFont 11 $true
    $script:fStep = NewFont 10 $true
    $script:fBody = NewFont 10
    $script:fSmall = NewFont 8.5
    $script:fMono = New-Object System.Drawing.Font('Consolas', [single]8.5)
    $white = [System.Drawing.Color]::FromArgb(255, 255, 255)

    # 3. the window and its strips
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
    $iconPath = Join-NivraPath $AppDir 'public' 'icon.ico'
    if (Test-NivraFile $iconPath) {
        try { $f.Icon = New-Object System.Drawing.Icon($iconPath) } catch { }
    }
    $script:form = $f

    # header: title (Fill) first, then the logo (Right)
    $header = New-Object System.Windows.Forms.Panel
    $header.Dock = [System.Windows.Forms.DockStyle]::Top
    $header.Height = 76
    $header.BackColor = $script:clBrand
    $header.Padding = New-Object System.Windows.Forms.Padding(20, 0, 20, 0)
    $title = New-Object System.Windows.Forms.Label
    $title.Dock = [System.Windows.Forms.DockStyle]::Fill
    $title.Text = 'نصب نیورا  —  نرمافزار حسابداری'
    $title.Font = $script:fTitle
    $title.ForeColor = $white
    $title.TextAlign = [System.Drawing.ContentAlignment]::MiddleRight
    $title.Padding = New-Object System.Windows.Forms.Padding(0, 0, 12, 0)
    $logo = $null
    $markPath = Join-NivraPath $AppDir 'public' 'icon-mark.png'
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
            $logo = $pb
        } catch { $logo = $null }
    }
    if ($null -eq $logo) {
        $ll = New-Object System.Windows.Forms.Label
        $ll.Width = 56
        $ll.Dock = [System.Windows.Forms.DockStyle]::Right
        $ll.Text = 'نیورا'.Substring(0, 1)
        $ll.Font = NewFont 26 $true
        $ll.ForeColor = $white
        $ll.TextAlign = [System.Drawing.ContentAlignment]::MiddleCenter
        $logo = $ll
    }
    $header.Controls.Add($title)
    $header.Controls.Add($logo)
    $script:header = $header
    $script:logo = $logo

    # step bar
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
    $script:lblStep1 = New-Object System.Windows.Forms.Label
    $script:lblStep1.AutoSize = $true
    $script:lblStep1.Anchor = [System.Windows.Forms.AnchorStyles]::None
    $script:lblStep1.Text = '①  بررسی پیشنیازها'
    $script:lblStep1.Font = $script:fStep
    $script:lblStep1.ForeColor = $script:clBrand
    $script:lblArrow = New-Object System.Windows.Forms.Label
    $script:lblArrow.AutoSize = $true
    $script:lblArrow.Anchor = [System.Windows.Forms.AnchorStyles]::None
    $script:lblArrow.Text = '   ◄   '
    $script:lblArrow.ForeColor = $script:clMuted
    $script:lblStep2 = New-Object System.Windows.Forms.Label
    $script:lblStep2.AutoSize = $true
    $script:lblStep2.Anchor = [System.Windows.Forms.AnchorStyles]::None
    $script:lblStep2.Text = '②  نصب نیورا'
    $script:lblStep2.Font = $script:fStep
    $script:lblStep2.ForeColor = $script:clMuted
    $steps.Controls.Add($script:lblStep1, 0, 0)
    $steps.Controls.Add($script:lblArrow, 1, 0)
    $steps.Controls.Add($script:lblStep2, 2, 0)
    $stepBar.Controls.Add($steps)
    $script:stepBar = $stepBar
    $script:stepTable = $steps

    # footer: main button, gap, second button, all docked right
    $footer = New-Object System.Windows.Forms.Panel
    $footer.Dock = [System.Windows.Forms.DockStyle]::Bottom
    $footer.Height = 66
    $footer.BackColor = $script:clBg
    $footer.Padding = New-Object System.Windows.Forms.Padding(24, 12, 24, 14)
    $bm = New-Object System.Windows.Forms.Button
    $bm.Width = 150
    $bm.Dock = [System.Windows.Forms.DockStyle]::Right
    $bm.BackColor = $script:clBrand
    $bm.ForeColor = $white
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
    # the click handlers, attached once
    $bm.Add_Click({ if ($null -ne $script:MainAction) { & $script:MainAction } })
    $ba.Add_Click({ if ($null -ne $script:AltAction) { & $script:AltAction } })

    # status row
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

    # progress bar
    $script:progress = New-Object System.Windows.Forms.ProgressBar
    $script:progress.Dock = [System.Windows.Forms.DockStyle]::Bottom
    $script:progress.Height = 5
    $script:progress.Style = [System.Windows.Forms.ProgressBarStyle]::Marquee
    $script:progress.MarqueeAnimationSpeed = 0
    $script:progress.Visible = $false

    # content area: margin panel, content panel, content stack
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

    # 4. script-scope state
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

    # 5. strips in docking order: the last added takes its edge first
    $f.Controls.Add($outer)
    $f.Controls.Add($statusBar)
    $f.Controls.Add($footer)
    $f.Controls.Add($script:progress)
    $f.Controls.Add($stepBar)
    $f.Controls.Add($header)

    # 6. the first screen, once, after the window is on the screen
    $f.Add_Shown({ Invoke-NivraShown })
}

function Invoke-NivraShown {
    if ($script:ShownOnce) { return }
    $script:ShownOnce = $true
    try {
        Hide-HScroll
        $info = Get-InstalledInfo
        if ($null -ne $info) { Show-ExistingInstall } else { Show-Step1 }
    } catch {
        Show-NivraMessage $_.Exception.Message 'Error'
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
        } catch { }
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
        try { Show-NivraMessage $rec.Exception.Message 'Error' } catch { }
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
    try { $env:Path = Get-NivraStoredPath } catch { }
    $cands = @()
    try {
        $cmd = Get-Command -Name 'node' -CommandType Application -ErrorAction SilentlyContinue | Select-Object -First 1
        if ($null -ne $cmd -and $cmd.Path) { $cands += $cmd.Path }
    } catch { }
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
        } catch { }
    }
    return $null
}

function Get-SearchRoots {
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

function Find-Installer {
    foreach ($root in (Get-SearchRoots)) {
        if (-not (Test-NivraFolder $root)) { continue }
        try {
            $names = New-Object System.Collections.Generic.List[string]
            foreach ($full in [System.IO.Directory]::GetFiles($root)) {
                $name = [System.IO.Path]::GetFileName($full)
                $ext = [System.IO.Path]::GetExtension($name)
                if ($name -like 'node*' -and ($ext -eq '.msi' -or $ext -eq '.exe')) { $names.Add($name) }
            }
            if ($names.Count -gt 0) {
                $names.Sort([System.StringComparer]::OrdinalIgnoreCase)
                return (Join-NivraPath $root $names[$names.Count - 1])
            }
        } catch { }
    }
    return $null
}

function Get-PrereqFolder {
    if (Test-NivraFolder $PackDir) { return $PackDir }
    $p = Join-NivraPath $AppDir 'Prerequisites'
    if (Test-NivraFolder $p) { return $p }
    return $AppDir
}

function Open-PrereqFolder {
    $dir = Get-PrereqFolder
    try {
        if (-not (Test-NivraFolder $dir)) { [void][System.IO.Directory]::CreateDirectory($dir) }
        [void](Invoke-NivraProcess -FilePath 'explorer.exe' -Arguments ('"' + $dir + '"'))
    } catch { }
}

function Open-NodeDownloadPage {
    try { [void](Invoke-NivraProcess -FilePath $NodeDownloadPage) } catch { }
}

function Show-Step1 {
    Enter-Screen '①  بررسی پیشنیازها' $script:clBrand $script:clMuted

    [void](Add-Text 'بررسی پیشنیازها' $script:fHead)
    [void](Add-Text 'ابتدا پیشنیاز اجرا بررسی میشود.' $script:fSmall $script:clMuted 20)
    Add-Gap 14

    $node = Find-Node
    $inst = Find-Installer
    $ready = ($null -ne $node -and $node.Major -ge $RequiredNodeMajor)

    if (-not $ready -and $inst -and -not $script:AutoTried) {
        $script:AutoTried = $true
        [void](Add-Text 'نصب پیشنیاز اجرا' $script:fHead)
        [void](Add-Path $inst)
        Add-Gap 10
        [void](Add-Text 'پیشنیاز روی این سیستم نیست. نصب خودکار شروع میشود.')
        Set-Status 'نصب پیشنیاز...'
        [System.Windows.Forms.Application]::DoEvents()
        Install-Node
        return
    }

    if ($ready) {
        [void](Add-Box ('✓    پیشنیاز اجرا نصب است        —        ' + $node.Version) 56 $script:clOk)
        Add-Gap 16
        [void](Add-Text 'همهچیز آماده است. برای ادامه دکمهی «مرحله بعد» را بزنید.')
        Set-Status 'پیشنیازها کامل است'
        $script:btnMain.Text = 'مرحله بعد  ◄'
        $script:MainAction = { Show-Step2 }
        return
    }

    if ($null -ne $node) {
        [void](Add-Box ('!    پیشنیاز اجرا قدیمی است  —  ' + $node.Version + '  (نسخه ۱۸ یا بالاتر لازم است)') 56 $script:clWarn)
    } else {
        [void](Add-Box '✗    پیشنیاز اجرا روی این سیستم نصب نیست' 56 $script:clErr)
    }
    Add-Gap 16

    if ($inst) {
        [void](Add-Text 'فایل نصب پیشنیاز پیدا شد:')
        [void](Add-Path $inst)
        Add-Gap 14
        [void](Add-Text 'دکمهی «نصب پیشنیاز» را بزنید. نصب بدون پرسش انجام میشود.')
        [void](Add-Text 'پس از پایان، خودکار دوباره بررسی میشود.' $script:fSmall $script:clMuted 20)
        Set-Status 'در انتظار نصب پیشنیاز'
        $script:btnMain.Text = 'نصب پیشنیاز'
        $script:MainAction = { Install-Node }
        $script:btnAlt.Text = 'بررسی دوباره'
        $script:btnAlt.Visible = $true
        $script:AltAction = { Show-Step1 }
        return
    }

    [void](Add-Text 'فایل نصب پیشنیاز در این پوشه پیدا نشد:')
    [void](Add-Path (Get-PrereqFolder))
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
    Set-Status 'فایل نصبی یافت نشد'
    $script:btnMain.Text = 'بررسی دوباره'
    $script:MainAction = { Show-Step1 }
    $script:btnAlt.Text = 'باز کردن پوشه'
    $script:btnAlt.Visible = $true
    $script:AltAction = { Open-PrereqFolder }
}

# Safety (issue 6): the runtime installer runs with administrator rights and
# without questions, so it runs only when its Authenticode signature is valid.
function Test-NivraSignature {
    param([string]$Path)
    try {
        $sig = Get-AuthenticodeSignature -LiteralPath $Path -ErrorAction Stop
        if ($null -eq $sig) { return $false }
        return ([string]$sig.Status -eq 'Valid')
    } catch {
        return $false
    }
}

function Install-Node {
    $file = Find-Installer
    if (-not $file) { Show-Step1; return }
    Set-Busy $true 'در حال نصب پیشنیاز — چند دقیقه صبر کنید...'

    if (-not (Test-NivraSignature $file)) {
        Set-Busy $false
        Show-NivraMessage ('امضای دیجیتال این فایل نصب پیشنیاز تأیید نشد و برای امنیت سیستم اجرا نمیشود:' + $NL + $file + $NL + $NL + 'فایل نصب را از سایت رسمی دوباره دریافت کنید.') 'Warning'
        Show-Step1
        return
    }

    $ok = $true
    try {
        if ($file.EndsWith('.msi', [System.StringComparison]::OrdinalIgnoreCase)) {
            $log = Join-NivraPath (Get-NivraTemp) 'Nivra-Prereq.log'
            $argLine = '/i "{0}" /qn /norestart /l*v "{1}"' -f $file, $log
            $code = Invoke-NivraProcess -FilePath 'msiexec.exe' -Arguments $argLine -Wait
            if ($code -ne 0 -and $code -ne 3010) { $ok = $false }
        } else {
            $code = Invoke-NivraProcess -FilePath $file -Arguments '/S' -Wait
            if ($code -ne 0 -and $code -ne 3010) {
                [void](Invoke-NivraProcess -FilePath $file -Wait)
            }
        }
    } catch {
        $ok = $false
    }

    if (-not $ok) {
        Set-Busy $false
        Show-NivraMessage ('نصب خودکار پیشنیاز انجام نشد.' + $NL + $NL + 'روی این فایل دوبار کلیک کنید و مراحل را تمام کنید:' + $NL + $file) 'Warning'
        Show-Step1
        return
    }
    Set-Busy $false 'بررسی نتیجه...'
    Start-Sleep -Milliseconds 900
    Show-Step1
}

# ---------------------------------------------------------------------------
# Placeholders until the install run and the update path are built
# ---------------------------------------------------------------------------

# Placeholder of the install-location screen: its frame only.
function Show-Step2 {
    Enter-Screen '✓  بررسی پیشنیازها' $script:clOk $script:clBrand
    [void](Add-Text 'محل نصب' $script:fHead)
    $script:btnAlt.Text = 'مرحله قبل'
    $script:btnAlt.Visible = $true
    $script:AltAction = { Show-Step1 }
}

# Placeholder of the existing-installation check: none is found yet.
function Get-InstalledInfo {
    return $null
}

function Show-ExistingInstall {
    Show-Step1
}

# ---------------------------------------------------------------------------
# Main: only when run as a script, not when dot-sourced
# ---------------------------------------------------------------------------

if ($MyInvocation.InvocationName -ne '.') {
    $ErrorActionPreference = 'Continue'
    $exitCode = Invoke-NivraInstaller
    exit $exitCode
}
