# The uninstall window: -AppDir cleaning, fonts, the frame, the confirmation
# screen, and leaving it without any change.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    . (Join-Path $PSScriptRoot 'fixtures/uninstall/UninstallBench.ps1')
    $Root = New-BenchRoot
    $brand = ConvertTo-Argb 15 118 110
    $bg = ConvertTo-Argb 248 250 252
    $white = ConvertTo-Argb 255 255 255
    $ink = ConvertTo-Argb 15 23 42
    $soft = ConvertTo-Argb 241 245 249
}

AfterAll { Remove-BenchRoot $Root }

Describe 'cleaning of -AppDir' {
    BeforeAll {
        $ScriptParent = [System.IO.Path]::GetDirectoryName([System.IO.Path]::GetDirectoryName($UninstallScript))
        . $UninstallScript
    }

    It 'cleans <In> to <Out>' -ForEach @(
        @{ In = '  "D:\NivraSoft\App\"  '; Out = 'D:\NivraSoft\App' }
        @{ In = "'D:\App ['x] 100%'"; Out = "D:\App ['x] 100%" }
        @{ In = '""D:\x\\//""'; Out = 'D:\x' }
        @{ In = 'C:\'; Out = 'C:' }
        @{ In = '  "'; Out = '' }
    ) {
        Get-CleanAppDir -AppDir $In -ScriptDir 'X:\Temp\Nivra-Uninstall' | Should -BeExactly $Out
    }

    It 'takes the parent of the script folder when AppDir is empty, and does not test that any folder exists' {
        Get-CleanAppDir -AppDir '' -ScriptDir (Join-Path $Root 'Temp/Nivra-Uninstall') | Should -BeExactly (Join-Path $Root 'Temp')
        . $UninstallScript -AppDir '  "Q:\no such folder\"' -PackDir 'whatever'
        $AppDir | Should -BeExactly 'Q:\no such folder'
        . $UninstallScript
        $AppDir | Should -BeExactly $ScriptParent
    }
}

Describe 'fonts' {
    BeforeEach {
        $m = Reset-BenchMachine $Root
        $Stage = New-BenchDir (Join-Path $m "Temp ['x] 100%/Nivra-Uninstall")
        $Staged = Join-Path $Stage 'uninstall-gui.ps1'
        [System.IO.File]::Copy($UninstallScript, $Staged)
        $TempStage = New-BenchDir (Join-Path $env:TEMP 'Nivra-Uninstall')
    }

    It 'loads both files from the folder that holds the script' {
        Copy-BenchFont $Stage 'Regular' | Out-Null
        Copy-BenchFont $Stage 'Bold' | Out-Null
        . $Staged
        Initialize-UninstallUi
        $FamReg.Name | Should -Be 'Vazirmatn'
        foreach ($f in @($fTitle, $fBody, $fSmall, $btnMain.Font)) { $f.FontFamily.IsPrivate | Should -BeTrue }
    }

    It 'falls back to %TEMP%\Nivra-Uninstall, and never mixes the two folders' {
        Write-BenchText (Join-Path $Stage 'Vazirmatn-Regular.ttf') 'not a font'
        Copy-BenchFont $TempStage 'Regular' | Out-Null
        . $Staged
        Initialize-UninstallUi
        @($FontCol.AddedMemory).Count | Should -Be 1
        $fBody.FontFamily.IsPrivate | Should -BeTrue
        $fTitle.Name | Should -Be 'Tahoma'
        $fTitle.Bold | Should -BeTrue
    }

    It 'without font files prefers an installed <Want>' -ForEach @(
        @{ Installed = @('Vazirmatn', 'Tahoma'); Want = 'Vazirmatn' }
        @{ Installed = @('Segoe UI', 'Arial'); Want = 'Segoe UI' }
        @{ Installed = @('Arial'); Want = 'Microsoft Sans Serif' }
        @{ Installed = @(); Want = 'Microsoft Sans Serif' }
    ) {
        [Nivra.Bench.Fonts]::Installed.Clear()
        foreach ($i in $Installed) { [Nivra.Bench.Fonts]::Installed.Add($i) }
        . $Staged
        Initialize-UninstallUi
        $FamReg | Should -BeNullOrEmpty
        $fBody.Name | Should -Be $Want
        $btnMain.Font.Name | Should -Be $Want
        $btnMain.Font.Bold | Should -BeTrue
    }
}

Describe 'the window' {
    BeforeAll {
        Reset-BenchMachine $Root | Out-Null
        . $UninstallScript -AppDir 'X:\App'
        Initialize-UninstallUi
        $form.Show()
        $header = $form.Controls[2]
        $footer = $form.Controls[1]
        $body = $form.Controls[0]
    }

    It 'has the form properties' {
        Assert-Properties $form ([ordered]@{
            Text = 'حذف نیورا'; 'ClientSize.Width' = 560; 'ClientSize.Height' = 420; StartPosition = 'CenterScreen'
            FormBorderStyle = 'FixedDialog'; MaximizeBox = $false; MinimizeBox = $false; BackColor = $bg; Font = $fBody
            RightToLeft = 'Yes'; RightToLeftLayout = $true; AutoScroll = $false
        })
        [Nivra.Bench.Ui]::VisualStylesEnabled | Should -BeTrue
        $ErrorActionPreference | Should -Be 'Continue'
    }

    It 'has the four fonts' {
        $fTitle.Size | Should -Be 14; $fTitle.Bold | Should -BeTrue
        $fBody.Size | Should -Be 10; $fBody.Bold | Should -BeFalse
        $fSmall.Size | Should -Be 8.5; $fSmall.Bold | Should -BeFalse
        $btnMain.Font.Size | Should -Be 10; $btnMain.Font.Bold | Should -BeTrue
    }

    It 'adds body, footer and header in that order and lays them out top to bottom' {
        @($form.Controls).Count | Should -Be 3
        foreach ($w in @(@($header, 'Top', 0, 64), @($body, 'Fill', 64, 292), @($footer, 'Bottom', 356, 64))) {
            $w[0].Dock | Should -Be $w[1]
            $w[0].Top | Should -Be $w[2]
            $w[0].Height | Should -Be $w[3]
            $w[0].Width | Should -Be 560
        }
    }

    It 'has the header with its title' {
        $header.BackColor.ToArgb() | Should -Be $brand
        $title = $header.Controls[0]
        Assert-Properties $title ([ordered]@{
            Dock = 'Fill'; Text = 'حذف نرمافزار حسابداری نیورا'; Font = $fTitle; ForeColor = $white; TextAlign = 'MiddleCenter'
        })
    }

    It 'has the footer: main button, gap, second button, all docked right' {
        $footer.Padding | Should -Be (New-Object System.Windows.Forms.Padding(20, 12, 20, 12))
        $kids = @($footer.Controls)
        $kids[0] | Should -Be $btnMain
        $kids[1].Width | Should -Be 10
        $kids[2] | Should -Be $btnAlt
        foreach ($k in $kids) { $k.Dock | Should -Be 'Right' }
        $btnAlt.Right | Should -Be 540
        $btnMain.Right | Should -Be ($btnAlt.Left - 10)
        Assert-Properties $btnMain ([ordered]@{
            Width = 160; BackColor = $brand; ForeColor = $white; FlatStyle = 'Flat'; 'FlatAppearance.BorderSize' = 0
        })
        Assert-Properties $btnAlt ([ordered]@{ Width = 120; BackColor = $white; FlatStyle = 'Flat'; Font = $fBody })
    }

    It 'has the body: label on top, the hidden log box below it' {
        $body.Padding | Should -Be (New-Object System.Windows.Forms.Padding(22, 16, 22, 12))
        $body.AutoScroll | Should -BeFalse
        @($body.Controls)[0] | Should -Be $log
        @($body.Controls)[1] | Should -Be $lbl
        Assert-Properties $lbl ([ordered]@{
            Dock = 'Top'; Height = 150; Top = 16; Font = $fBody; ForeColor = $ink; RightToLeft = 'Yes'; TextAlign = 'TopRight'
        })
        Assert-Properties $log ([ordered]@{
            Dock = 'Fill'; Multiline = $true; ReadOnly = $true; ScrollBars = 'Vertical'; BorderStyle = 'FixedSingle'
            BackColor = $soft; Font = $fSmall; RightToLeft = 'Yes'
        })
        [Nivra.Bench.Ui]::VisibleSet($log) | Should -BeFalse
    }

    It 'asks first: the five lines, the two buttons' {
        $lbl.Text | Should -BeExactly ((@('اگر تأیید کنید:', '• از اطلاعات یک پشتیبان گرفته میشود', '• فایلهای برنامه پاک میشوند', '', 'پوشه اطلاعات و پشتیبانها باقی میمانند.')) -join [Environment]::NewLine)
        $btnMain.Text | Should -BeExactly 'تأیید و حذف'
        $btnAlt.Text | Should -BeExactly 'انصراف'
        $btnAlt.Visible | Should -BeTrue
        $btnMain.Enabled | Should -BeTrue
    }
}

Describe 'leaving the confirmation screen' {
    BeforeEach {
        New-UninstallMachine
        New-NivraConfig @{ appDir = $App }
        Set-Shortcuts -Desktop -Programs
        $before = Get-TreeListing $m
        Mock Stop-Process { }
        Mock Get-NetTCPConnection { }
        Mock Get-CimInstance { }
    }

    It 'by the <How> ends the script with nothing stopped, removed or deleted' -ForEach @(
        @{ How = 'second button' }
        @{ How = 'close box' }
    ) {
        . $UninstallScript -AppDir $App -PackDir $App
        Initialize-UninstallUi
        Mock Get-ShortcutFolders { @($Desktop, $Programs) }
        [Nivra.Bench.Ui]::OnShowDialog = {
            param($f)
            if ($How -eq 'close box') { [void][Nivra.Bench.Ui]::CloseBox($f) } else { [Nivra.Bench.Ui]::Click($btnAlt) }
        }
        [void]$form.ShowDialog()
        $form.IsClosed | Should -BeTrue
        [System.Threading.Thread]::Sleep(300)
        Get-TreeListing $m | Should -Be $before
        @(Get-BenchCalls) | Should -HaveCount 0
        Should -Invoke Stop-Process -Times 0 -Exactly
        Should -Invoke Get-NetTCPConnection -Times 0 -Exactly
        $log.Text | Should -BeExactly ''
    }
}
