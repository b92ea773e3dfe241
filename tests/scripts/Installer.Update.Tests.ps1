# An existing installation: the settings file, version comparison, the update
# screen, the downgrade refusal, the update run and the start-up dispatch.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    . (Join-Path $PSScriptRoot 'fixtures/installer/InstallerBench.ps1')
    $Root = New-BenchRoot
    function Get-LogLines { @($script:LogBox.Lines | Select-Object -SkipLast 1) }

    # An installation at <Machine>/NivraSoft [x]/App of version Installed, its
    # settings file (Settings: a JSON text, {0} the installed folder escaped),
    # and an incoming application of version Incoming in App.
    function New-Installed {
        param([string]$Installed = '1.2.0', [string]$Incoming = '1.3.0', [string]$Settings = '')
        $script:M = New-InstallMachine $Root
        $script:Inst = New-BenchApp (Join-Path $M.Machine "NivraSoft [x] 100%/App") -Version $Installed -Extras
        New-BenchApp $M.App -Version $Incoming | Out-Null
        if (-not $Settings) { $Settings = '{{"appDir":"{0}","appVersion":"' + $Installed + '","installRoot":"r","dbsRoot":"d","autoBackup":{{"enabled":true,"keep":20,"deep":{{"a":[1,2]}}}},"server":{{"host":"0.0.0.0","port":9000}}}}' }
        Write-BenchText $M.Config ($Settings -f ($Inst.Replace('\', '\\')))
    }
}

AfterAll { Remove-BenchRoot $Root }

Describe 'Compare-Ver' {
    BeforeAll { . $InstallerScript }
    It 'compares <A> with <B> as <Want>' -ForEach @(
        @{ A = '1.2'; B = '1.2.0'; Want = 0 }
        @{ A = '1.10.0'; B = '1.9.5'; Want = 1 }
        @{ A = '1.9.5'; B = '1.10.0'; Want = -1 }
        @{ A = '3-rc1'; B = '30'; Want = 1 }
        @{ A = 'v2.0'; B = '2.0'; Want = 0 }
        @{ A = '1.99999999999'; B = '1.0'; Want = 0 }
        @{ A = '1.2147483647'; B = '1.2147483646'; Want = 1 }
        @{ A = ''; B = '0.0'; Want = 0 }
        @{ A = $null; B = '0.1'; Want = -1 }
        @{ A = '1..2'; B = '1.0.2'; Want = 0 }
    ) {
        Compare-Ver $A $B | Should -Be $Want
    }
}

Describe 'Get-NivraConfig and Get-InstalledInfo' {
    It 'reads the installed folder and both versions' {
        New-Installed '1.2.0' '1.3.0'
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        $i = Get-InstalledInfo $AppDir
        $i.AppDir | Should -BeExactly $Inst
        $i.InstalledVersion | Should -BeExactly '1.2.0'
        $i.IncomingVersion | Should -BeExactly '1.3.0'
    }
    It 'falls back to <installRoot>/App and to the installed package.json, and reads a file with a byte-order mark' {
        New-Installed '1.2.0' 'none'
        $ir = Split-Path $Inst
        Write-BenchText $M.Config ([string][char]0xFEFF + '{"installRoot":"' + $ir + '","appDir":""}')
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        $i = Get-InstalledInfo $AppDir
        $i.AppDir | Should -BeExactly (Join-Path $ir 'App')
        $i.InstalledVersion | Should -BeExactly '1.2.0'
        $i.IncomingVersion | Should -BeNullOrEmpty
    }
    It 'finds no installation when <Case>' -ForEach @(
        @{ Case = 'there is no settings file'; Text = $null }
        @{ Case = 'the settings cannot be parsed'; Text = '{"appDir":' }
        @{ Case = 'appDir holds no bin/nivra.js'; Text = '{"appDir":"/nowhere"}' }
        @{ Case = 'both keys are empty'; Text = '{"appDir":"","installRoot":""}' }
    ) {
        New-Installed
        if ($null -eq $Text) { Remove-Item -LiteralPath $M.Config } else { Write-BenchText $M.Config $Text }
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Get-InstalledInfo $AppDir | Should -BeNullOrEmpty
    }
}

Describe 'the update screen and run' {
    It 'is chosen at the first Shown event and shows both versions and the folder' {
        New-Installed '1.2.0' '1.3.0'
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Initialize-NivraUi
        $form.Show()
        @(Get-StackItems $stack | ForEach-Object { $_.Kind + ':' + $_.Text }) | Should -Be @(
            'Label:نرمافزار روی این سیستم نصب است', 'Gap:', 'Label:مایل به بهروزرسانی هستید؟', 'Gap:',
            'Box:نسخه نصبشده:  1.2.0', 'Gap:', 'Box:نسخه این بسته:  1.3.0', 'Gap:',
            'Label:محل برنامه:', ('TextBox:' + $Inst), 'Gap:',
            'Label:بهروزرسانی فقط فایلهای برنامه را عوض میکند. اطلاعات شرکتها دست نمیخورند.')
        $items = Get-StackItems $stack
        $items[4].Height | Should -Be 44
        $items[4].Bar | Should -Be (ConvertTo-Argb 15 118 110)
        $items[6].Bar | Should -Be (ConvertTo-Argb 22 163 74)
        $items[11].Height | Should -Be 40
        $lblStep1.Text | Should -BeExactly 'نرمافزار نصب است'
        $lblStep2.Text | Should -BeExactly 'بهروزرسانی'
        $lblStatus.Text | Should -BeExactly 'نرمافزار از قبل نصب است'
        $btnMain.Text | Should -BeExactly 'بهروزرسانی'
        $btnAlt.Text | Should -BeExactly 'انصراف'
        @(Get-BenchCalls 'node').Count | Should -Be 0
        [Nivra.Bench.Ui]::Click($btnAlt)
        $form.IsClosed | Should -BeTrue
    }

    It 'refuses 1.9.5 over 1.10.0 with the information box and changes nothing' {
        New-Installed '1.10.0' '1.9.5'
        $before = [System.IO.File]::ReadAllBytes($M.Config)
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Initialize-NivraUi
        $form.Show()
        [Nivra.Bench.Ui]::Click($btnMain)
        $box = @([Nivra.Bench.Ui]::MessageBoxes)
        $box.Count | Should -Be 1
        $box[0].Text | Should -BeExactly ('نسخه نصبشده (1.10.0) از نسخهای که میخواهید نصب کنید (1.9.5) بالاتر است.' + [Environment]::NewLine + [Environment]::NewLine + 'نصب این بسته لازم نیست.')
        $box[0].Caption | Should -BeExactly 'نیورا'
        [int]$box[0].Icon | Should -Be ([int][System.Windows.Forms.MessageBoxIcon]::Information)
        $lblStatus.Text | Should -BeExactly 'نرمافزار از قبل نصب است'
        @(Get-BenchCalls 'robocopy').Count | Should -Be 0
        [System.IO.File]::ReadAllBytes($M.Config) | Should -Be $before
    }

    It 'updates equal versions, copies over the folder, rewrites appVersion and keeps every other key' {
        New-Installed '1.2' '1.2.0'
        Use-RealRobocopy $M.Machine
        Write-BenchText (Join-Path $M.App 'Uninstall.exe') 'new uninstaller'
        $before = (Read-BenchJson $M.Config).Object
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Initialize-NivraUi
        $form.Show()
        [Nivra.Bench.Ui]::Click($btnMain)
        Get-LogLines | Should -Be @(('● محل برنامه: ' + $Inst), '● کپی فایلهای تازه...', '   ✓ فایلها بهروز شد', '', 'بهروزرسانی انجام شد.')
        $LogBox.Height | Should -Be 220
        $lblStatus.Text | Should -BeExactly 'بهروزرسانی کامل شد'
        $btnMain.Text | Should -BeExactly 'اجرای نیورا'
        $btnAlt.Text | Should -BeExactly 'بستن'
        @(Get-BenchCalls 'robocopy')[0].Args | Should -Be (@($M.App, $Inst) + $CopyArgsTail)
        [System.IO.File]::ReadAllText((Join-Path $Inst 'Uninstall.exe')) | Should -BeExactly 'new uninstaller'
        [System.IO.Directory]::Exists((Join-Path $Inst 'node_modules/dep')) | Should -BeTrue
        $cfg = Read-BenchJson $M.Config
        $cfg.Bom | Should -BeFalse
        $cfg.Object.appVersion | Should -BeExactly '1.2.0'
        foreach ($k in @('appDir', 'installRoot', 'dbsRoot', 'autoBackup', 'server')) {
            ($cfg.Object.$k | ConvertTo-Json -Depth 8 -Compress) | Should -BeExactly ($before.$k | ConvertTo-Json -Depth 8 -Compress)
        }
        @($cfg.Object.PSObject.Properties.Name) | Should -Be @($before.PSObject.Properties.Name)
        [Nivra.Bench.Ui]::Click($btnMain)
        $form.IsClosed | Should -BeTrue
        @(Wait-BenchCalls 'cmd')[0].Args[-1] | Should -BeExactly 'app'
    }

    It 'adds appVersion when missing, from an update package, and leaves the installed version box out' {
        New-Installed '' 'none' '{{"appDir":"{0}"}}'
        Write-BenchText (Join-Path $Inst 'package.json') '{"name":"n"}'
        Remove-Item -LiteralPath (Join-Path $M.App 'bin') -Recurse
        Use-RealRobocopy $M.Machine
        New-BenchZip (Join-Path $M.Pack 'Nivra-Update-Package-1.5.0.zip') ([ordered]@{ 'Nivra/bin/nivra.js' = 's'; 'Nivra/package.json' = '{"version":"1.5.0"}' }) | Out-Null
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Initialize-NivraUi
        $form.Show()
        @(Get-StackItems $stack | Where-Object { $_.Kind -eq 'Box' }).Count | Should -Be 0
        [Nivra.Bench.Ui]::Click($btnMain)
        (Get-LogLines)[1..2] | Should -Be @('● استخراج بسته...', '   ✓ فایلها بهروز شد')
        (Read-BenchJson $M.Config).Object.appVersion | Should -BeExactly '1.5.0'
    }

    It 'leaves a settings file that cannot be parsed after the copy untouched' {
        New-Installed '1.2.0' '1.3.0'
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Initialize-NivraUi
        $form.Show()
        Write-BenchText $M.Config '{"appDir": broken'
        [Nivra.Bench.Ui]::Click($btnMain)
        $lblStatus.Text | Should -BeExactly 'بهروزرسانی کامل شد'
        [System.IO.File]::ReadAllText($M.Config) | Should -BeExactly '{"appDir": broken'
    }

    It 'fails on <Case>, keeps the settings, and retries through the downgrade test' -ForEach @(
        @{ Case = 'copier exit 8'; Line = '   ✗ کپی فایلها ناموفق بود (کد 8).'; Break = { $env:NIVRA_BENCH_EXIT_ROBOCOPY = '8' } }
        @{ Case = 'no application and no package'; Line = '✗ فایل برنامه پیدا نشد.'; Break = { Remove-Item -LiteralPath (Join-Path $M.App 'bin') -Recurse } }
    ) {
        New-Installed '1.2.0' '1.3.0'
        $before = [System.IO.File]::ReadAllText($M.Config)
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Initialize-NivraUi
        $form.Show()
        & $Break
        [Nivra.Bench.Ui]::Click($btnMain)
        (Get-LogLines)[-1] | Should -BeExactly $Line
        $lblStatus.Text | Should -BeExactly 'بهروزرسانی ناتمام ماند'
        $btnMain.Text | Should -BeExactly 'تلاش دوباره'
        $btnAlt.Text | Should -BeExactly 'بستن'
        [System.IO.File]::ReadAllText($M.Config) | Should -BeExactly $before
        $script:Existing.IncomingVersion = '1.0.0'
        [Nivra.Bench.Ui]::Click($btnMain)
        @([Nivra.Bench.Ui]::MessageBoxes).Count | Should -Be 1
        $lblStatus.Text | Should -BeExactly 'بهروزرسانی ناتمام ماند'
    }
}
