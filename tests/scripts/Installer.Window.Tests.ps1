# The installer window, its fonts and the UI kit, through the headless Windows Forms.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    $Root = New-BenchRoot
    $brand = ConvertTo-Argb 15 118 110
    $bg = ConvertTo-Argb 248 250 252
    $white = ConvertTo-Argb 255 255 255
    $ink = ConvertTo-Argb 15 23 42
    $muted = ConvertTo-Argb 100 116 139
    $line = ConvertTo-Argb 226 232 240
    $soft = ConvertTo-Argb 241 245 249

    function New-Window {
        param([string]$App)
        . $InstallerScript -AppDir $App -PackDir $App
        Initialize-NivraUi
    }
}

AfterAll { Remove-BenchRoot $Root }

Describe 'the window frame' {
    BeforeAll {
        Reset-BenchMachine $Root | Out-Null
        $App = New-BenchDir (Join-Path $Root 'frame app')
        . New-Window $App
        Mock Show-Step1 { }
        $form.Show()
    }

    It 'has the form properties' {
        Assert-Properties $form ([ordered]@{
            Text = 'نصب نرمافزار حسابداری نیورا'; 'ClientSize.Width' = 640; 'ClientSize.Height' = 600
            StartPosition = 'CenterScreen'; FormBorderStyle = 'FixedDialog'; MaximizeBox = $false; MinimizeBox = $true
            BackColor = $bg; 'Font.Size' = 10; 'Font.Bold' = $false; RightToLeft = 'Yes'; RightToLeftLayout = $true
            AutoScroll = $false; 'Padding.All' = 0
        })
        [Nivra.Bench.Ui]::VisualStylesEnabled | Should -BeTrue
        $ErrorActionPreference | Should -Be 'Continue'
    }

    It 'adds the strips in docking order and lays them out top to bottom' {
        $kids = @($form.Controls)
        $kids | Should -HaveCount 6
        $kids[0] | Should -Be $outer
        $kids[1] | Should -Be $statusBar
        $kids[2] | Should -Be $footer
        $kids[3] | Should -Be $progress
        $kids[4] | Should -Be $stepBar
        $kids[5] | Should -Be $header
        $want = @(
            @($header, 'Top', 0, 76), @($stepBar, 'Top', 76, 44), @($outer, 'Fill', 120, 382),
            @($statusBar, 'Bottom', 502, 32), @($footer, 'Bottom', 534, 66)
        )
        foreach ($w in $want) {
            $w[0].Dock | Should -Be $w[1]
            $w[0].Top | Should -Be $w[2]
            $w[0].Height | Should -Be $w[3]
            $w[0].Width | Should -Be 640
        }
        $progress.Dock | Should -Be 'Bottom'
        $progress.Height | Should -Be 5
    }

    It 'puts the progress bar lowest of all when it shows' {
        Set-Busy $true
        $progress.Top | Should -Be 595
        $footer.Top | Should -Be 529
        Set-Busy $false
    }

    It 'has the header with the title and, without a logo file, the letter logo at its right end' {
        Assert-Properties $header ([ordered]@{ BackColor = $brand; 'Padding.Left' = 20; 'Padding.Right' = 20 })
        $title = $header.Controls[0]
        Assert-Properties $title ([ordered]@{
            Dock = 'Fill'; Text = 'نصب نیورا  —  نرمافزار حسابداری'; 'Font.Size' = 15; 'Font.Bold' = $true
            ForeColor = $white; TextAlign = 'MiddleRight'; 'Padding.Right' = 12
        })
        $logo = $header.Controls[1]
        $logo | Should -BeOfType System.Windows.Forms.Label
        Assert-Properties $logo ([ordered]@{
            Dock = 'Right'; Width = 56; Text = 'ن'; 'Font.Size' = 26; 'Font.Bold' = $true; ForeColor = $white
            TextAlign = 'MiddleCenter'; Right = 620
        })
        $title.Right | Should -Be $logo.Left
    }

    It 'has the step bar: a right-to-left table of three columns' {
        $stepBar.BackColor.ToArgb() | Should -Be $white
        Assert-Properties $stepTable ([ordered]@{
            Dock = 'Fill'; RightToLeft = 'Yes'; 'Padding.Left' = 20; 'Padding.Right' = 20; 'ColumnStyles.Count' = 3
        })
        $stepTable.ColumnStyles[0].SizeType | Should -Be 'AutoSize'
        $stepTable.ColumnStyles[1].SizeType | Should -Be 'AutoSize'
        $stepTable.ColumnStyles[2].SizeType | Should -Be 'Percent'
        $stepTable.ColumnStyles[2].Width | Should -Be 100
        $cells = @(@($lblStep1, 0, '①  بررسی پیشنیازها', $brand, $true), @($lblArrow, 1, '   ◄   ', $muted, $false), @($lblStep2, 2, '②  نصب نیورا', $muted, $true))
        foreach ($c in $cells) {
            $stepTable.GetColumn($c[0]) | Should -Be $c[1]
            $c[0].Text | Should -BeExactly $c[2]
            $c[0].ForeColor.ToArgb() | Should -Be $c[3]
            $c[0].AutoSize | Should -BeTrue
            $c[0].Anchor | Should -Be 'None'
            if ($c[4]) { $c[0].Font | Should -Be $fStep } else { [Nivra.Bench.Ui]::FontSet($c[0]) | Should -BeFalse }
        }
        $lblStep1.Left | Should -BeGreaterThan $lblArrow.Left
        $lblArrow.Left | Should -BeGreaterThan $lblStep2.Left
    }

    It 'has the footer buttons docked right: the main button 10 in from the edge while the second is hidden' {
        $footer.BackColor.ToArgb() | Should -Be $bg
        $footer.Padding.ToString() | Should -Be '{Left=24,Top=12,Right=24,Bottom=14}'
        @($footer.Controls) | Should -HaveCount 3
        $footer.Controls[0] | Should -Be $btnMain
        $footer.Controls[1].Width | Should -Be 10
        $footer.Controls[2] | Should -Be $btnAlt
        Assert-Properties $btnMain ([ordered]@{
            Width = 150; BackColor = $brand; ForeColor = $white; FlatStyle = 'Flat'; 'FlatAppearance.BorderSize' = 0
            'Font.Size' = 10; 'Font.Bold' = $true; Cursor = [System.Windows.Forms.Cursors]::Hand
        })
        Assert-Properties $btnAlt ([ordered]@{
            Width = 140; BackColor = $white; ForeColor = $ink; FlatStyle = 'Flat'; 'FlatAppearance.BorderColor' = $line
            Font = $fBody; Cursor = [System.Windows.Forms.Cursors]::Hand
        })
        [Nivra.Bench.Ui]::VisibleSet($btnAlt) | Should -BeFalse
        $btnMain.Right | Should -Be (640 - 24 - 10)
    }

    It 'puts the main button left of the second button when that shows' {
        $btnAlt.Visible = $true
        $btnAlt.Right | Should -Be (640 - 24)
        $btnMain.Right | Should -Be ($btnAlt.Left - 10)
        $btnAlt.Visible = $false
    }

    It 'has the status row, the progress bar and the content area' {
        $statusBar.BackColor.ToArgb() | Should -Be $bg
        Assert-Properties $lblStatus ([ordered]@{
            Dock = 'Fill'; 'Font.Size' = 8.5; ForeColor = $muted; TextAlign = 'MiddleCenter'; AutoEllipsis = $true
        })
        Assert-Properties $progress ([ordered]@{ Style = 'Marquee'; MarqueeAnimationSpeed = 0 })
        [Nivra.Bench.Ui]::VisibleSet($progress) | Should -BeFalse
        Assert-Properties $outer ([ordered]@{ BackColor = $bg; Padding = '{Left=20,Top=14,Right=20,Bottom=8}'; AutoScroll = $false })
        $outer.Controls[0] | Should -Be $body
        Assert-Properties $body ([ordered]@{
            Dock = 'Fill'; BackColor = $white; BorderStyle = 'FixedSingle'; Padding = '{Left=16,Top=14,Right=16,Bottom=14}'
            AutoScroll = $false
        })
        $body.Controls[0] | Should -Be $stack
        Assert-Properties $stack ([ordered]@{
            Dock = 'Fill'; FlowDirection = 'TopDown'; WrapContents = $false; AutoScroll = $true
            'AutoScrollMinSize.IsEmpty' = $true; RightToLeft = 'No'; 'Padding.Right' = 6
        })
    }

    It 'sets the shared state to its initial values' {
        $WantPwa | Should -BeTrue
        $AutoTried | Should -BeFalse
        foreach ($v in @($LogBox, $PathBox, $PrevApp, $PrevDb, $PrevBak, $PwaBox, $Existing, $WorkDir, $MainAction, $AltAction)) { $v | Should -BeNullOrEmpty }
    }
}

Describe 'the logo and the icon from the incoming application' {
    BeforeEach { Reset-BenchMachine $Root | Out-Null; $App = New-BenchDir (Join-Path $Root ('logo ' + [guid]::NewGuid().ToString('N'))) }

    It 'shows icon-mark.png in a 64 wide picture box, read into memory so the file stays free' {
        $png = Join-Path $App 'public/icon-mark.png'
        New-BenchDir (Split-Path $png) | Out-Null
        [Nivra.Bench.Fonts]::WriteTestPng($png, 128, 128)
        . New-Window $App
        $logo.GetType().Name | Should -Be 'PictureBox'
        $logo.Width | Should -Be 64
        $logo.Dock | Should -Be 'Right'
        $logo.SizeMode | Should -Be 'Zoom'
        $logo.BackColor | Should -Be ([System.Drawing.Color]::Transparent)
        $logo.Image.Width | Should -Be 128
        $logo.Image.LockedFile | Should -BeNullOrEmpty
        Remove-Item -LiteralPath $png
    }

    It 'falls back to the letter logo when icon-mark.png is not an image' {
        Write-BenchText (Join-Path $App 'public/icon-mark.png') 'not a png'
        . New-Window $App
        $logo.GetType().Name | Should -Be 'Label'
        $logo.Text | Should -BeExactly 'ن'
    }

    It 'loads public/icon.ico as the window icon, and keeps the default for a broken one' {
        $ico = Join-Path $App 'public/icon.ico'
        New-BenchDir (Split-Path $ico) | Out-Null
        [Nivra.Bench.Fonts]::WriteTestIcon($ico, 48)
        . New-Window $App
        $form.Icon.Width | Should -Be 48
        Write-BenchText $ico 'broken'
        . New-Window $App
        $form.Icon | Should -BeNullOrEmpty
    }
}

Describe 'fonts' {
    BeforeEach {
        Reset-BenchMachine $Root | Out-Null
        $App = New-BenchDir (Join-Path $Root ('fonts ' + [guid]::NewGuid().ToString('N')))
        $stage = Join-Path $env:TEMP 'Nivra-Setup'
        if (Test-Path -LiteralPath $stage) { Remove-Item -LiteralPath $stage -Recurse -Force }
        $appFonts = New-BenchDir (Join-Path $App 'installer/windows/fonts')
    }

    It 'takes every font from the fallback families when no Vazirmatn file is found' {
        . New-Window $App
        $FamReg | Should -BeNullOrEmpty
        foreach ($f in @($fTitle, $fHead, $fStep, $fBody, $fSmall)) { $f.Name | Should -Be 'Tahoma' }
        $fTitle.Size | Should -Be 15; $fTitle.Bold | Should -BeTrue
        $fHead.Size | Should -Be 11; $fHead.Bold | Should -BeTrue
        $fStep.Size | Should -Be 10; $fStep.Bold | Should -BeTrue
        $fBody.Size | Should -Be 10; $fBody.Bold | Should -BeFalse
        $fSmall.Size | Should -Be 8.5; $fSmall.Bold | Should -BeFalse
        $fMono.Name | Should -Be 'Consolas'
        $fMono.Size | Should -Be 8.5
    }

    It 'uses the private family for regular fonts and the fallback for bold when only the regular file is there' {
        Copy-BenchFont $appFonts 'Regular' | Out-Null
        . New-Window $App
        $FamReg.Name | Should -Be 'Vazirmatn'
        $fBody.Name | Should -Be 'Vazirmatn'
        $fBody.FontFamily.IsPrivate | Should -BeTrue
        $fTitle.Name | Should -Be 'Tahoma'
        $fTitle.Bold | Should -BeTrue
    }

    It 'never mixes folders: the first folder that gives a family is the only one used' {
        $stage = New-BenchDir (Join-Path $env:TEMP 'Nivra-Setup')
        Copy-BenchFont $stage 'Bold' | Out-Null
        Copy-BenchFont $appFonts 'Regular' | Out-Null
        . New-Window $App
        @($FontCol.AddedMemory).Count | Should -Be 1
        $fTitle.FontFamily.IsPrivate | Should -BeTrue
        $fBody.Name | Should -Be 'Tahoma'
    }

    It 'reads the fonts from <AppDir>/installer/windows too, skipping a file that is not a font' {
        $win = Join-Path $App 'installer/windows'
        Write-BenchText (Join-Path $appFonts 'Vazirmatn-Regular.ttf') 'not a font'
        Copy-BenchFont $win 'Regular' | Out-Null
        Copy-BenchFont $win 'Bold' | Out-Null
        . New-Window $App
        $fBody.FontFamily.IsPrivate | Should -BeTrue
        $fTitle.FontFamily.IsPrivate | Should -BeTrue
        $fTitle.Bold | Should -BeTrue
    }

    It 'prefers an installed Vazirmatn, then Tahoma, then Segoe UI, Arial and Microsoft Sans Serif' -ForEach @(
        @{ Installed = @('Vazirmatn', 'Tahoma'); Want = 'Vazirmatn' }
        @{ Installed = @('Segoe UI', 'Arial'); Want = 'Segoe UI' }
        @{ Installed = @('Arial'); Want = 'Arial' }
        @{ Installed = @(); Want = 'Microsoft Sans Serif' }
    ) {
        . $InstallerScript -AppDir $App
        Add-Type -AssemblyName System.Drawing
        [Nivra.Bench.Fonts]::Installed.Clear()
        foreach ($i in $Installed) { [Nivra.Bench.Fonts]::Installed.Add($i) }
        $script:FamReg = $null
        (NewFont 10).Name | Should -Be $Want
        (NewFont 12 $true).Bold | Should -BeTrue
    }
}

Describe 'content operations, buttons and log' {
    BeforeEach {
        Reset-BenchMachine $Root | Out-Null
        $App = New-BenchDir (Join-Path $Root 'ops app')
        . New-Window $App
        Mock Show-Step1 { }
        $form.Show()
    }

    It 'Add-Text makes a right-aligned label 500 wide, with its defaults' {
        $l = Add-Text 'سلام'
        Assert-Properties $l ([ordered]@{
            Width = 500; Height = 24; Font = $fBody; ForeColor = $ink; TextAlign = 'MiddleRight'; RightToLeft = 'Yes'
        })
        $l2 = Add-Text 'x' $fSmall $clMuted 20
        $l2.Height | Should -Be 20
        $l2.ForeColor.ToArgb() | Should -Be $muted
        @($stack.Controls) | Should -HaveCount 2
    }

    It 'Add-Box makes a soft panel with a coloured bar at its right edge and a padded label' {
        $b = Add-Box 'متن' 56 $clOk
        Assert-Properties $b ([ordered]@{ Width = 500; Height = 56; BackColor = $soft; RightToLeft = 'Yes' })
        Assert-Properties $b.Controls[0] ([ordered]@{
            Dock = 'Fill'; Text = 'متن'; Font = $fBody; Padding = '{Left=10,Top=0,Right=12,Bottom=0}'; TextAlign = 'MiddleRight'
            Right = 496
        })
        Assert-Properties $b.Controls[1] ([ordered]@{ Dock = 'Right'; Width = 4; BackColor = (ConvertTo-Argb 22 163 74); Right = 500 })
    }

    It 'Add-Path shows a path left to right, read-only, in the monospace font' {
        $p = Add-Path "C:\Users\x\['a] 100%"
        Assert-Properties $p ([ordered]@{
            ReadOnly = $true; Multiline = $false; Width = 500; Height = 24; Text = "C:\Users\x\['a] 100%"; Font = $fMono
            BorderStyle = 'FixedSingle'; BackColor = $soft; RightToLeft = 'No'; TextAlign = 'Left'
        })
    }

    It 'Add-Gap adds an empty panel, 10 high by default; Clear-Body removes every item' {
        Add-Gap
        Add-Gap 14
        $stack.Controls[0].Height | Should -Be 10
        $stack.Controls[1].Height | Should -Be 14
        $stack.Controls[1].Width | Should -Be 500
        Clear-Body
        $stack.Controls.Count | Should -Be 0
    }

    It 'Set-Busy shows the marquee, disables both buttons, sets a given status and processes messages' {
        $lblStatus.Text = 'before'
        $n = [Nivra.Bench.Ui]::DoEventsCount
        Set-Busy $true 'کار'
        $progress.Visible | Should -BeTrue
        $progress.MarqueeAnimationSpeed | Should -Be 30
        $btnMain.Enabled | Should -BeFalse
        $btnAlt.Enabled | Should -BeFalse
        $lblStatus.Text | Should -BeExactly 'کار'
        [Nivra.Bench.Ui]::DoEventsCount | Should -BeGreaterThan $n
        Set-Busy $false
        $progress.Visible | Should -BeFalse
        $progress.MarqueeAnimationSpeed | Should -Be 0
        $btnMain.Enabled | Should -BeTrue
        $btnAlt.Enabled | Should -BeTrue
        $lblStatus.Text | Should -BeExactly 'کار'
    }

    It 'runs the actions through the handlers attached once, and Reset-Buttons clears them' {
        $script:hits = 0
        $btnMain.Text = 'a'
        $script:MainAction = { $script:hits++ }
        $btnAlt.Visible = $true
        $script:AltAction = { $script:hits += 10 }
        [Nivra.Bench.Ui]::Click($btnMain)
        [Nivra.Bench.Ui]::Click($btnAlt)
        $script:hits | Should -Be 11
        Reset-Buttons
        $btnMain.Text | Should -BeExactly ''
        $btnAlt.Text | Should -BeExactly ''
        $btnAlt.Visible | Should -BeFalse
        $MainAction | Should -BeNullOrEmpty
        $AltAction | Should -BeNullOrEmpty
        [Nivra.Bench.Ui]::Click($btnMain)
        $script:hits | Should -Be 11
    }

    It 'Write-Log appends a line to the log box, scrolls to its end, and does nothing without one' {
        Write-Log 'lost'
        $tb = New-Object System.Windows.Forms.TextBox
        $tb.Multiline = $true
        $script:LogBox = $tb
        Write-Log '● یک'
        Write-Log '   ✓ دو'
        $tb.Text | Should -BeExactly ('● یک' + [Environment]::NewLine + '   ✓ دو' + [Environment]::NewLine)
        $tb.SelectionStart | Should -Be $tb.TextLength
        $tb.ScrolledToCaret | Should -Be 2
    }

    It 'Hide-HScroll turns the horizontal scroll bars off' {
        Hide-HScroll
        $stack.HorizontalScroll.Maximum | Should -Be 0
        $stack.HorizontalScroll.Visible | Should -BeFalse
        $stack.HorizontalScroll.Enabled | Should -BeFalse
        foreach ($c in @($body, $outer, $form)) { $c.HorizontalScroll.Visible | Should -BeFalse }
    }

    It 'never shows a horizontal scroll bar for a wide item, and scrolls a tall screen vertically' {
        Hide-HScroll
        $wide = New-Object System.Windows.Forms.Panel
        $wide.Width = 900
        $stack.Controls.Add($wide)
        for ($i = 0; $i -lt 20; $i++) { [void](Add-Text "line $i") }
        $stack.HorizontalScroll.Visible | Should -BeFalse
        $stack.VerticalScroll.Visible | Should -BeTrue
    }

    It 'shows message boxes right-to-left with the caption and one OK button' {
        Show-NivraMessage 'متن پیام' 'Warning'
        $m = [Nivra.Bench.Ui]::MessageBoxes[0]
        $m.Text | Should -BeExactly 'متن پیام'
        $m.Caption | Should -BeExactly 'نیورا'
        $m.Buttons | Should -Be 'OK'
        [int]$m.Icon | Should -Be ([int][System.Windows.Forms.MessageBoxIcon]::Warning)
        $m.DefaultButton | Should -Be 'Button1'
        $m.Options | Should -Be ([System.Windows.Forms.MessageBoxOptions]'RtlReading, RightAlign')
    }
}

Describe 'the first Shown event' {
    BeforeEach {
        Reset-BenchMachine $Root | Out-Null
        $App = New-BenchDir (Join-Path $Root 'shown app')
        . New-Window $App
    }

    It 'builds the first screen once, even when Shown fires again' {
        Mock Show-Step1 { }
        Mock Show-ExistingInstall { }
        $form.Show()
        [Nivra.Bench.Ui]::RaiseShown($form)
        Should -Invoke Show-Step1 -Times 1 -Exactly
        Should -Invoke Show-ExistingInstall -Times 0 -Exactly
        $ShownOnce | Should -BeTrue
    }

    It 'shows the existing-installation screen when an installation is found' {
        Mock Get-InstalledInfo { @{ AppDir = 'x' } }
        Mock Show-ExistingInstall { }
        Mock Show-Step1 { }
        $form.Show()
        Should -Invoke Show-ExistingInstall -Times 1 -Exactly
        Should -Invoke Show-Step1 -Times 0 -Exactly
    }

    It 'shows an error of the first screen in an error box and keeps the window open' {
        Mock Show-Step1 { throw 'خطای آزمایشی' }
        { $form.Show() } | Should -Not -Throw
        $m = @([Nivra.Bench.Ui]::MessageBoxes)
        $m | Should -HaveCount 1
        $m[0].Text | Should -BeExactly 'خطای آزمایشی'
        [int]$m[0].Icon | Should -Be ([int][System.Windows.Forms.MessageBoxIcon]::Error)
        $form.IsClosed | Should -BeFalse
    }
}
