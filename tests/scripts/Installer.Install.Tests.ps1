# A fresh installation: the install root, the location screen, the install
# run with each of its ends, the settings file, shortcuts and the start.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    . (Join-Path $PSScriptRoot 'fixtures/installer/InstallerBench.ps1')
    $Root = New-BenchRoot
    function New-Drive { param([string]$Name, [bool]$Ready = $true, [string]$Type = 'Fixed') New-Object PSObject -Property @{ Name = $Name; IsReady = $Ready; DriveType = $Type } }
    function Get-LogLines { @($script:LogBox.Lines | Select-Object -SkipLast 1) }

    # A machine with a runtime on PATH that has its storage engine, a desktop
    # and a Programs folder, the window built and the location screen shown;
    # the install root goes below Drive (a folder with an awkward name).
    function Open-LocationScreen {
        param([switch]$NoApp)
        $script:M = New-InstallMachine $Root
        if (-not $NoApp) { New-BenchApp $M.App -Version '1.4.2' -Icon -Firewall '"ADDED"' -Extras | Out-Null }
        Write-BenchText (Join-Path $M.Pack 'Uninstall.exe') 'uninstaller'
        $script:BenchDesk = New-BenchDir (Join-Path $M.Machine "Desktop ['d']")
        $script:BenchPrograms = New-BenchDir (Join-Path $M.Machine 'Start Menu/Programs')
        $script:Drive = New-BenchDir (Join-Path $M.Machine "Drive E ['x'] [1]")
        $env:NIVRA_BENCH_OUT_NODE = 'v22.3.0'
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Initialize-NivraUi
        $form.Show()
        Mock Get-NivraStoredPath { '' }
        Show-Step2
        [Nivra.Bench.Ui]::Type($script:PathBox, $Drive)
        $script:InstRoot = $Drive + $Sep + 'NivraSoft'
    }
}

AfterAll { Remove-BenchRoot $Root }

Describe 'Get-SuggestedRoot' {
    BeforeEach {
        $M = New-InstallMachine $Root
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        $script:Probe = @{}
        Mock Get-NivraDrive { if ($script:Probe.ContainsKey($Letter)) { $script:Probe[$Letter] } else { throw 'no drive' } }
    }

    It 'gives <Want> for drives <Case>' -ForEach @(
        @{ Case = 'C:, D: not ready, E: fixed'; Drives = { @((New-Drive 'C:\'), (New-Drive 'D:\' $false), (New-Drive 'E:\')) }; Want = 'E:\NivraSoft' }
        @{ Case = 'C: and a CD-ROM D:'; Drives = { @((New-Drive 'C:\'), (New-Drive 'D:\' $true 'CDRom')) }; Want = 'C:\NivraSoft' }
        @{ Case = 'C: and a removable F:'; Drives = { @((New-Drive 'C:\'), (New-Drive 'F:\' $true 'Removable')) }; Want = 'F:\NivraSoft' }
        @{ Case = 'listed out of order, network Z: and lower-case e:'; Drives = { @((New-Drive 'Z:\' $true 'Network'), (New-Drive 'e:\'), (New-Drive 'C:\')) }; Want = 'E:\NivraSoft' }
        @{ Case = 'A: and B: only'; Drives = { @((New-Drive 'A:\'), (New-Drive 'B:\' $true 'Removable')) }; Want = 'C:\NivraSoft' }
        @{ Case = 'one drive that fails'; Drives = { @((New-Object PSObject -Property @{ Name = $null; IsReady = $true }), (New-Drive 'G:\')) }; Want = 'G:\NivraSoft' }
    ) {
        Mock Get-NivraDrives $Drives
        Get-SuggestedRoot | Should -BeExactly $Want
    }

    It 'probes D: to Z: in order when the listing gives nothing, passing over errors, not-ready and CD-ROM drives' {
        Mock Get-NivraDrives { throw 'listing failed' }
        $script:Probe['E'] = New-Drive 'E:\' $false
        $script:Probe['F'] = New-Drive 'F:\' $true 'CDRom'
        $script:Probe['H'] = New-Drive 'H:\'
        $script:Probe['K'] = New-Drive 'K:\'
        Get-SuggestedRoot | Should -BeExactly 'H:\NivraSoft'
        Should -Invoke Get-NivraDrive -Times 5 -Exactly
    }
}

Describe 'Resolve-InstallRoot' {
    BeforeEach {
        $M = New-InstallMachine $Root
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Mock Get-SuggestedRoot { 'X:\NivraSoft' }
    }

    It 'resolves <Typed> to <Want>' -ForEach @(
        @{ Typed = 'E:\Programs'; Want = 'E:\Programs{0}NivraSoft' }
        @{ Typed = 'E:\nivrasoft\'; Want = 'E:\nivrasoft' }
        @{ Typed = 'E:/x/NIVRASOFT//'; Want = 'E:/x/NIVRASOFT' }
        @{ Typed = '  "E:\Programs\"  '; Want = 'E:\Programs{0}NivraSoft' }
        @{ Typed = "'D:\a b [1] 100%'"; Want = 'D:\a b [1] 100%{0}NivraSoft' }
        @{ Typed = 'E:\'; Want = 'E:{0}NivraSoft' }
        @{ Typed = 'E:\NivraSoft2'; Want = 'E:\NivraSoft2{0}NivraSoft' }
        @{ Typed = ''; Want = 'X:\NivraSoft' }
        @{ Typed = ' "" '; Want = 'X:\NivraSoft' }
    ) {
        Resolve-InstallRoot $Typed | Should -BeExactly ($Want -f $Sep)
    }
}

Describe 'Join-NivraPath and Get-NivraErrorText' {
    BeforeEach {
        $M = New-InstallMachine $Root
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
    }

    It 'joins <Parts> by text, one separator between parts' -ForEach @(
        @{ Parts = @('E:\a|b', 'NivraSoft'); Want = 'E:\a|b{0}NivraSoft' }
        @{ Parts = @('E:\a<b>', 'App'); Want = 'E:\a<b>{0}App' }
        @{ Parts = @('E:\"x"', 'DBs', 'company1'); Want = 'E:\"x"{0}DBs{0}company1' }
        @{ Parts = @("E:\tab`there", 'App'); Want = "E:\tab`there{0}App" }
        @{ Parts = @('E:\a*?:b', 'App'); Want = 'E:\a*?:b{0}App' }
        @{ Parts = @('E:', 'NivraSoft'); Want = 'E:{0}NivraSoft' }
        @{ Parts = @('E:\x\\', '\App'); Want = 'E:\x{0}App' }
        @{ Parts = @('', 'a', '', 'b'); Want = 'a{0}b' }
    ) {
        Join-NivraPath @Parts | Should -BeExactly ($Want -f $Sep)
    }

    It 'gives <Case> its own message, without PowerShell''s wrapper' -ForEach @(
        @{ Case = 'a thrown text'; Act = { throw 'ساختار فایل برنامه ناقص است.' }; Want = 'ساختار فایل برنامه ناقص است.' }
        @{ Case = 'a failing .NET call'; Act = { [System.IO.File]::ReadAllText('/nonexistent-i13/x') }; Want = 'Could not find a part of the path ''/nonexistent-i13/x''.' }
        @{ Case = 'a failing constructor'; Act = { New-Object System.IO.FileStream('/nonexistent-i13/x', 'Open') }; Want = 'Could not find a part of the path ''/nonexistent-i13/x''.' }
        @{ Case = 'a .NET exception thrown as it is'; Act = { throw (New-Object System.ArgumentException('Illegal characters in path.')) }; Want = 'Illegal characters in path.' }
    ) {
        $text = $null
        try { & $Act } catch { $text = Get-NivraErrorText $_ }
        $text | Should -BeExactly $Want
    }
}

Describe 'the location screen' {
    BeforeEach {
        $M = New-InstallMachine $Root
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Initialize-NivraUi
        Mock Get-SuggestedRoot { 'E:\NivraSoft' }
        Mock Show-Step1 { }
        $form.Show()
        Show-Step2
    }

    It 'shows its items, texts and state' {
        $muted = ConvertTo-Argb 100 116 139
        @(Get-StackItems $stack | ForEach-Object { $_.Kind + ':' + $_.Text }) | Should -Be @(
            'Label:محل نصب',
            'Label:پیشنهاد: اولین درایو بعد از C. اگر نام پوشه NivraSoft نباشد، همینجا ساخته میشود.', 'Gap:',
            'Box:E:\NivraSoft', 'Gap:',
            'Label:محل برنامه:', ('TextBox:E:\NivraSoft' + $Sep + 'App'),
            'Label:محل اطلاعات شرکت اول:', ('TextBox:E:\NivraSoft' + $Sep + 'DBs' + $Sep + 'company1' + $Sep + 'db1'),
            'Label:محل پشتیبان شرکت اول:', ('TextBox:E:\NivraSoft' + $Sep + 'DBs' + $Sep + 'company1' + $Sep + 'backup'),
            'Gap:', 'Label:شرکتهای بعدی در پوشه DBs با نام company2، company3 و ... ساخته میشوند.', 'Gap:',
            'CheckBox:باز شدن مثل برنامه ویندوز (بدون نوار مرورگر)', 'Gap:',
            ('TextBox:مسیر را بررسی کنید و «شروع نصب» را بزنید.' + [Environment]::NewLine))
        $items = Get-StackItems $stack
        $items[1].Height | Should -Be 36
        $items[1].Color | Should -Be $muted
        $items[5].Height | Should -Be 18
        $items[12].Height | Should -Be 22
        $row = $items[3].Control
        $row.Width | Should -Be 500; $row.Height | Should -Be 28
        $row.RightToLeft | Should -Be 'No'
        $row.Controls[0] | Should -Be $PathBox
        $PathBox.Text | Should -BeExactly 'E:\NivraSoft'
        $PathBox.Dock | Should -Be 'Fill'; $PathBox.Font | Should -Be $fMono; $PathBox.TextAlign | Should -Be 'Left'
        $btn = $row.Controls[1]
        $btn.Text | Should -BeExactly 'انتخاب پوشه'
        $btn.Width | Should -Be 110; $btn.Dock | Should -Be 'Right'; $btn.FlatStyle | Should -Be 'Flat'
        $PwaBox.Checked | Should -BeTrue
        $PwaBox.Width | Should -Be 500; $PwaBox.Height | Should -Be 26
        $PwaBox.TextAlign | Should -Be 'MiddleRight'; $PwaBox.CheckAlign | Should -Be 'MiddleRight'; $PwaBox.RightToLeft | Should -Be 'Yes'
        $LogBox.Multiline | Should -BeTrue; $LogBox.ReadOnly | Should -BeTrue; $LogBox.ScrollBars | Should -Be 'Vertical'
        $LogBox.Height | Should -Be 88; $LogBox.BorderStyle | Should -Be 'FixedSingle'; $LogBox.Font | Should -Be $fSmall
        $LogBox.BackColor.ToArgb() | Should -Be (ConvertTo-Argb 241 245 249)
        $lblStep1.Text | Should -BeExactly '✓  بررسی پیشنیازها'
        $lblStep1.ForeColor.ToArgb() | Should -Be (ConvertTo-Argb 22 163 74)
        $lblStep2.ForeColor.ToArgb() | Should -Be (ConvertTo-Argb 15 118 110)
        $lblStatus.Text | Should -BeExactly 'آمادهی نصب'
        $btnMain.Text | Should -BeExactly 'شروع نصب'
        $btnAlt.Text | Should -BeExactly 'مرحله قبل'
        $btnAlt.Visible | Should -BeTrue
        [Nivra.Bench.Ui]::Click($btnAlt)
        # once for the first Shown event, once for the button
        Should -Invoke Show-Step1 -Times 2 -Exactly
    }

    It 'refreshes the previews on every change of the install-root text' {
        [Nivra.Bench.Ui]::Type($PathBox, 'D:\Programs\')
        $PrevApp.Text | Should -BeExactly ('D:\Programs' + $Sep + 'NivraSoft' + $Sep + 'App')
        [Nivra.Bench.Ui]::Type($PathBox, '')
        $PrevBak.Text | Should -BeExactly ('E:\NivraSoft' + $Sep + 'DBs' + $Sep + 'company1' + $Sep + 'backup')
    }

    It 'a typed root with <Char> shows its previews and nothing escapes the handler' -ForEach @(
        @{ Char = '|' }, @{ Char = '<' }, @{ Char = '>' }, @{ Char = '"' }, @{ Char = '*' }, @{ Char = '?' }, @{ Char = ':' }, @{ Char = "`t" }
    ) {
        $typed = 'D:\a' + $Char + 'b'
        { [Nivra.Bench.Ui]::Type($PathBox, $typed) } | Should -Not -Throw
        $PrevApp.Text | Should -BeExactly ($typed + $Sep + 'NivraSoft' + $Sep + 'App')
        $PrevDb.Text | Should -BeExactly ($typed + $Sep + 'NivraSoft' + $Sep + 'DBs' + $Sep + 'company1' + $Sep + 'db1')
        $PrevBak.Text | Should -BeExactly ($typed + $Sep + 'NivraSoft' + $Sep + 'DBs' + $Sep + 'company1' + $Sep + 'backup')
    }

    It 'takes a folder from the folder browser only when confirmed' {
        $btn = (Get-StackItems $stack)[3].Control.Controls[1]
        [Nivra.Bench.Ui]::FolderBrowserSelection = "F:\کاربر ['x']"
        [Nivra.Bench.Ui]::Click($btn)
        $PathBox.Text | Should -BeExactly 'E:\NivraSoft'
        [Nivra.Bench.Ui]::FolderBrowserResult = 'OK'
        [Nivra.Bench.Ui]::Click($btn)
        $PathBox.Text | Should -BeExactly "F:\کاربر ['x']"
        $PrevDb.Text | Should -BeExactly ("F:\کاربر ['x']" + $Sep + 'NivraSoft' + $Sep + 'DBs' + $Sep + 'company1' + $Sep + 'db1')
        $calls = @([Nivra.Bench.Ui]::FolderBrowsers)
        $calls.Count | Should -Be 2
        $calls[0].Description | Should -BeExactly 'پوشه نصب نیورا'
        $calls[0].SelectedPath | Should -BeExactly 'E:\NivraSoft'
    }
}

Describe 'the install run' {

    Context 'from an incoming application folder, everything in place' {
        BeforeEach {
            . Open-LocationScreen
            Use-RealRobocopy $M.Machine
            Mock New-NivraShell { New-BenchShell }
            Mock Get-NivraRegDesktop { $BenchDesk }
            Mock Get-NivraSpecialFolder { $BenchPrograms } -ParameterFilter { $Name -eq 'Programs' }
        }

        It 'ends installed, with its lines, folders, files, settings and shortcuts' {
            [Nivra.Bench.Ui]::Click($btnMain)
            $app = $InstRoot + $Sep + 'App'
            $data = $InstRoot + $Sep + 'DBs' + $Sep + 'company1' + $Sep + 'db1'
            $bak = $InstRoot + $Sep + 'DBs' + $Sep + 'company1' + $Sep + 'backup'
            Get-LogLines | Should -Be @(
                ('● پوشهها: ' + $InstRoot),
                '   ✓ پوشه برنامه و پوشه اطلاعات ساخته شد',
                '● کپی فایلهای برنامه...',
                '   ✓ فایلها کپی شد',
                '   ✓ برنامه حذف نصب آماده شد',
                '● ثبت محل برنامه و اطلاعات...',
                '   ✓ محل نصب ذخیره شد',
                '● بررسی موتور ذخیره اطلاعات...',
                '   ✓ پیشنیاز اجرا کافی است',
                '● دسترسی شبکه...',
                '   ✓ دسترسی شبکه باز شد',
                '● آیکون روی میز کار...',
                '   ✓ آیکون «نیورا» روی میز کار ساخته شد',
                '',
                'نصب با موفقیت انجام شد.',
                ('برنامه: ' + $app),
                ('اطلاعات: ' + $data),
                ('پشتیبان: ' + $bak))
            $lblStatus.Text | Should -BeExactly 'نصب کامل شد'
            $btnMain.Text | Should -BeExactly 'اجرای نیورا'
            $btnAlt.Text | Should -BeExactly 'بستن'
            $btnAlt.Visible | Should -BeTrue
            $btnMain.Enabled | Should -BeTrue
            $progress.Visible | Should -BeFalse

            foreach ($d in @($app, $data, $bak)) { [System.IO.Directory]::Exists($d) | Should -BeTrue }
            [System.IO.File]::ReadAllText((Join-Path $app 'Uninstall.exe')) | Should -BeExactly 'uninstaller'
            Get-BenchTree $app | Should -Be @('Nivra.vbs', 'Uninstall.exe', 'bin/', 'bin/nivra.js', 'empty folder/', 'lib/',
                'package.json', 'public/', 'public/icon.ico', 'tools/', 'tools/firewall.ps1')
            @(Get-BenchCalls 'robocopy')[0].Args | Should -Be (@($M.App, $app) + $CopyArgsTail)
            # the first -v is the prerequisite screen's, at the first Shown event
            @(Get-BenchCalls 'node' | ForEach-Object { $_.Args -join '|' }) | Should -Be @('-v', '-v', "-e|require('node:sqlite')")
            @(Get-BenchCalls 'npm').Count | Should -Be 0

            $cfg = Read-BenchJson $M.Config
            $cfg.Bom | Should -BeFalse
            @($cfg.Object.PSObject.Properties.Name | Sort-Object) | Should -Be @('appDir', 'appVersion', 'autoBackup', 'backupDir', 'dbPath', 'dbsRoot', 'installedAt', 'installRoot', 'server')
            $cfg.Object.dbPath | Should -BeExactly ($data + $Sep + 'nivra.db')
            $cfg.Object.backupDir | Should -BeExactly $bak
            $cfg.Object.installRoot | Should -BeExactly $InstRoot
            $cfg.Object.appDir | Should -BeExactly $app
            $cfg.Object.dbsRoot | Should -BeExactly ($InstRoot + $Sep + 'DBs')
            $cfg.Object.appVersion | Should -BeExactly '1.4.2'
            $cfg.Text | Should -Match '"installedAt":\s*"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}Z"'
            ($cfg.Object.autoBackup | ConvertTo-Json -Compress) | Should -BeExactly '{"enabled":true,"intervalHours":6,"keep":20,"onStart":true,"onExit":true}'
            ($cfg.Object.server | ConvertTo-Json -Compress) | Should -BeExactly '{"host":"0.0.0.0","port":8787}'
            @([System.IO.Directory]::GetFiles((Split-Path $M.Config))) | Should -Be @($M.Config)

            $wscript = Join-Path $env:SystemRoot 'System32/wscript.exe'
            $vbs = '"' + $app + $Sep + 'Nivra.vbs" app'
            $icon = $app + $Sep + 'public' + $Sep + 'icon.ico,0'
            @($BenchShortcuts | ForEach-Object { '{0}|{1}|{2}|{3}|{4}|{5}' -f $_.Path, $_.TargetPath, $_.Arguments, $_.WorkingDirectory, $_.IconLocation, $_.WindowStyle }) | Should -Be @(
                ('{0}|{1}|{2}|{3}|{4}|7' -f (Join-Path $BenchDesk 'نیورا.lnk'), $wscript, $vbs, $app, $icon),
                ('{0}|{1}|{2}|{3}|{4}|7' -f (Join-Path $BenchPrograms 'نیورا.lnk'), $wscript, $vbs, $app, $icon),
                ('{0}|{1}||{2}|{3}|1' -f (Join-Path $BenchPrograms 'حذف نیورا.lnk'), ($app + $Sep + 'Uninstall.exe'), $app, $icon))
        }

        It 'starts the application detached through cmd.exe and closes the window' {
            [Nivra.Bench.Ui]::Click($btnMain)
            [Nivra.Bench.Ui]::Click($btnMain)
            $form.IsClosed | Should -BeTrue
            $call = @(Wait-BenchCalls 'cmd')[0]
            $app = $InstRoot + $Sep + 'App'
            $call.Program | Should -BeExactly (Join-Path $env:SystemRoot 'System32/cmd.exe')
            $call.Cwd | Should -BeExactly $app
            # the folder holds a percent sign: the launcher path reaches cmd.exe through a variable
            $call.Args | Should -Be @('/c', 'start', '', (Join-Path $env:SystemRoot 'System32/wscript.exe'), '%NIVRA_START_LAUNCHER%', 'app')
            $env:NIVRA_START_LAUNCHER | Should -BeExactly ($app + $Sep + 'Nivra.vbs')
        }

        It 'without window mode: shortcuts and start carry the launcher path alone' {
            [Nivra.Bench.Ui]::Click($PwaBox)
            [Nivra.Bench.Ui]::Click($btnMain)
            $BenchShortcuts[0].Arguments | Should -BeExactly ('"' + $InstRoot + $Sep + 'App' + $Sep + 'Nivra.vbs"')
            [Nivra.Bench.Ui]::Click($btnMain)
            @(Wait-BenchCalls 'cmd')[0].Args[-1] | Should -BeExactly '%NIVRA_START_LAUNCHER%'
        }

        It 'closes the window with the second button, starting nothing' {
            [Nivra.Bench.Ui]::Click($btnMain)
            [Nivra.Bench.Ui]::Click($btnAlt)
            $form.IsClosed | Should -BeTrue
            Start-Sleep -Milliseconds 200
            @(Get-BenchCalls 'cmd').Count | Should -Be 0
        }
    }

    Context 'from an update package beside Setup.exe' {
        It 'unpacks the package into App and ends installed' {
            . Open-LocationScreen -NoApp
            Use-RealRobocopy $M.Machine
            Mock New-NivraShell { New-BenchShell }
            Mock Get-NivraRegDesktop { $BenchDesk }
            Mock Get-NivraSpecialFolder { $BenchPrograms } -ParameterFilter { $Name -eq 'Programs' }
            New-BenchZip (Join-Path $M.Pack 'Nivra-Update-Package-2.0.0.zip') ([ordered]@{
                'Nivra/package.json' = '{"version":"2.0.0"}'; 'Nivra/bin/nivra.js' = 's'; 'Nivra/Nivra.vbs' = 'v'; 'Nivra/Setup.exe' = 'x' }) | Out-Null
            [Nivra.Bench.Ui]::Click($btnMain)
            $lines = Get-LogLines
            $lines[2..4] | Should -Be @('● استخراج فایل برنامه...', '   ✓ فایلها آماده شد', '   ✓ برنامه حذف نصب آماده شد')
            $lblStatus.Text | Should -BeExactly 'نصب کامل شد'
            Get-BenchTree ($InstRoot + $Sep + 'App') | Should -Be @('Nivra.vbs', 'Uninstall.exe', 'bin/', 'bin/nivra.js', 'package.json')
            (Read-BenchJson $M.Config).Object.appVersion | Should -BeExactly '2.0.0'
            @(Get-BenchCalls 'robocopy').Count | Should -Be 1
            $WorkDir | Should -BeExactly ($InstRoot + $Sep + 'App')
        }
    }

    Context 'its other ways' {
        BeforeEach {
            . Open-LocationScreen
            Mock New-NivraShell { New-BenchShell }
            Mock Get-NivraRegDesktop { $BenchDesk }
            Mock Get-NivraSpecialFolder { $BenchPrograms } -ParameterFilter { $Name -eq 'Programs' }
            # the stand-in robocopy copies nothing: make App look copied
            New-BenchApp ($InstRoot + $Sep + 'App') | Out-Null
        }

        It 'ends the run at once when the runtime has gone, keeping the location screen' {
            Remove-Item Env:NIVRA_BENCH_OUT_NODE
            [Nivra.Bench.Ui]::Click($btnMain)
            Get-LogLines | Should -Be @('✗ پیشنیاز اجرا پیدا نشد. به مرحلهی قبل برگردید.')
            $lblStatus.Text | Should -BeExactly 'در حال نصب...'
            $btnMain.Text | Should -BeExactly 'شروع نصب'
            $btnAlt.Text | Should -BeExactly 'مرحله قبل'
            $btnMain.Enabled | Should -BeTrue
            $progress.Visible | Should -BeFalse
            @(Get-BenchCalls 'robocopy').Count | Should -Be 0
        }

        It 'copies nothing when AppDir already is <root>\App' {
            . $InstallerScript -AppDir ($InstRoot + $Sep + 'App' + $Sep) -PackDir $M.Pack
            [Nivra.Bench.Ui]::Click($btnMain)
            (Get-LogLines)[2] | Should -BeExactly '   ✓ برنامه از همین پوشه اجرا میشود — کپی لازم نبود'
            @(Get-BenchCalls 'robocopy').Count | Should -Be 0
            $lblStatus.Text | Should -BeExactly 'نصب کامل شد'
        }

        It 'runs npm.cmd from the runtime folder when neither node_modules nor the storage engine is there' {
            $env:NIVRA_BENCH_EXIT_NODE = '0,0,1'
            [Nivra.Bench.Ui]::Click($btnMain)
            (Get-LogLines)[7..10] | Should -Be @('● بررسی موتور ذخیره اطلاعات...', '● نصب وابستگیها...', '   ✓ انجام شد', '● دسترسی شبکه...')
            $npm = @(Get-BenchCalls 'npm')[0]
            $npm.Program | Should -BeExactly (Join-Path $BenchBin 'npm.cmd')
            $npm.Args | Should -Be @('install', '--omit=dev', '--no-audit', '--no-fund')
            $npm.Cwd | Should -BeExactly ($InstRoot + $Sep + 'App')
        }

        It 'installs no dependencies when the target holds node_modules' {
            $env:NIVRA_BENCH_EXIT_NODE = '0,0,1'
            New-BenchDir ($InstRoot + $Sep + 'App' + $Sep + 'node_modules') | Out-Null
            [Nivra.Bench.Ui]::Click($btnMain)
            (Get-LogLines)[8] | Should -BeExactly '   ✓ وابستگیها از قبل هستند'
            @(Get-BenchCalls 'npm').Count | Should -Be 0
        }

        It 'network access: <Case> gives <Want>' -ForEach @(
            @{ Case = 'ADDED in lower case'; Script = '"rule added for port $Port"'; Want = @('   ✓ دسترسی شبکه باز شد') }
            @{ Case = 'NEEDADMIN'; Script = 'Write-Output NEEDADMIN'; Want = @('   ! بعداً از تنظیمات ← شبکه انجام دهید') }
            @{ Case = 'no output'; Script = '# nothing'; Want = @('   ! بعداً از تنظیمات ← شبکه انجام دهید') }
            @{ Case = 'a throw'; Script = 'throw "no firewall"'; Want = @('   ! دسترسی شبکه بعداً از تنظیمات قابل انجام است') }
            @{ Case = 'no script'; Script = ''; Want = @() }
        ) {
            $fw = $InstRoot + $Sep + 'App' + $Sep + 'tools' + $Sep + 'firewall.ps1'
            if ($Script) { Write-BenchText $fw ("param([int]`$Port)`n" + $Script) } else { Remove-Item -LiteralPath $fw -ErrorAction SilentlyContinue }
            [Nivra.Bench.Ui]::Click($btnMain)
            $lines = Get-LogLines
            $i = [array]::IndexOf($lines, '● دسترسی شبکه...')
            @($lines[($i + 1)..($lines.Count - 1)] | Select-Object -First $Want.Count) | Should -Be $Want
            $lines[$i + 1 + $Want.Count] | Should -BeExactly '● آیکون روی میز کار...'
            $lblStatus.Text | Should -BeExactly 'نصب کامل شد'
        }

        It 'still ends installed when no desktop shortcut can be made' {
            Mock Get-NivraRegDesktop { throw 'no value' }
            Mock Get-NivraSpecialFolder { '' } -ParameterFilter { $Name -eq 'Desktop' }
            [Nivra.Bench.Ui]::Click($btnMain)
            $lines = Get-LogLines
            $lines[[array]::IndexOf($lines, '● آیکون روی میز کار...') + 1] | Should -BeExactly '   ! ساخت آیکون: آیکون روی میز کار ذخیره نشد'
            $lblStatus.Text | Should -BeExactly 'نصب کامل شد'
            @($BenchShortcuts | ForEach-Object { [System.IO.Path]::GetFileName($_.Path) }) | Should -Be @('نیورا.lnk', 'حذف نیورا.lnk')
        }

        It 'a typed root with <Char> ends in the folder failure line and the retry state, then a good root installs' -ForEach @(
            @{ Char = '|'; Message = 'Illegal characters in path.' }
            @{ Char = '<'; Message = 'Illegal characters in path.' }
            @{ Char = '>'; Message = 'Illegal characters in path.' }
            @{ Char = '"'; Message = 'Illegal characters in path.' }
            @{ Char = "`t"; Message = 'Illegal characters in path.' }
            @{ Char = ':'; Message = "The given path's format is not supported." }
            @{ Char = '*'; Message = 'The filename, directory name, or volume label syntax is incorrect.' }
            @{ Char = '?'; Message = 'The filename, directory name, or volume label syntax is incorrect.' }
        ) {
            Use-FrameworkPathRule
            $typed = $Drive + $Sep + 'a' + $Char + 'b'
            { [Nivra.Bench.Ui]::Type($PathBox, $typed) } | Should -Not -Throw
            { [Nivra.Bench.Ui]::Click($btnMain) } | Should -Not -Throw
            Get-LogLines | Should -Be @(('● پوشهها: ' + $typed + $Sep + 'NivraSoft'), ('   ✗ ساخت پوشه ممکن نشد: ' + $Message))
            $lblStatus.Text | Should -BeExactly 'نصب ناتمام ماند'
            $btnMain.Text | Should -BeExactly 'تلاش دوباره'
            $btnMain.Enabled | Should -BeTrue
            $btnAlt.Text | Should -BeExactly 'بستن'
            $btnAlt.Enabled | Should -BeTrue
            $progress.Visible | Should -BeFalse
            @(Get-BenchCalls 'robocopy').Count | Should -Be 0
            [Nivra.Bench.Ui]::Type($PathBox, $Drive)
            [Nivra.Bench.Ui]::Click($btnMain)
            $lblStatus.Text | Should -BeExactly 'نصب کامل شد'
        }

        It 'a folder that cannot be made shows the system''s own message, not PowerShell''s wrapper' {
            Write-BenchText ($Drive + $Sep + 'blocked') 'file'
            [Nivra.Bench.Ui]::Type($PathBox, ($Drive + $Sep + 'blocked'))
            $want = $null
            try { [void][System.IO.Directory]::CreateDirectory($Drive + $Sep + 'blocked' + $Sep + 'NivraSoft' + $Sep + 'App') } catch { $want = $_.Exception.InnerException.Message }
            $want | Should -Not -BeNullOrEmpty
            [Nivra.Bench.Ui]::Click($btnMain)
            (Get-LogLines)[1] | Should -BeExactly ('   ✗ ساخت پوشه ممکن نشد: ' + $want)
            (Get-LogLines)[1] | Should -Not -BeLike '*Exception calling*'
        }

        It 'refuses the install root <Case>, making nothing and keeping the location screen' -ForEach @(
            @{ Case = 'inside the incoming application folder'; Typed = { $M.App } }
            @{ Case = 'one level deeper inside it'; Typed = { $M.App + $Sep + 'data' } }
            @{ Case = 'named NivraSoft inside it'; Typed = { $M.App + $Sep + 'sub' + $Sep + 'NivraSoft' } }
            @{ Case = 'with a trailing separator and doubled separators'; Typed = { $M.App + $Sep + $Sep + 'x' + $Sep } }
            @{ Case = 'through . and .. parts'; Typed = { $M.Users + $Sep + 'other' + $Sep + '..' + $Sep + "Nivra ['app'] 100%" + $Sep + '.' + $Sep + 'x' } }
            @{ Case = 'in other letter case'; Typed = { $M.App.ToUpperInvariant() + $Sep + 'x' } }
            @{ Case = 'the incoming folder itself when it is named NivraSoft'; Typed = { $script:Incoming = $M.Users + $Sep + 'NivraSoft'; $script:Incoming } }
        ) {
            $typed = & $Typed
            if ($script:Incoming) {
                New-BenchApp $script:Incoming | Out-Null
                . $InstallerScript -AppDir $script:Incoming -PackDir $M.Pack
            }
            $before = @(Get-BenchTree $M.Users)
            [Nivra.Bench.Ui]::Type($PathBox, $typed)
            [Nivra.Bench.Ui]::Click($btnMain)
            Get-LogLines | Should -Be @('✗ محل نصب داخل پوشه برنامهای است که نصب میشود. پوشه دیگری انتخاب کنید.')
            @(Get-BenchTree $M.Users) | Should -Be $before
            @(Get-BenchCalls 'robocopy').Count | Should -Be 0
            $lblStatus.Text | Should -BeExactly 'آمادهی نصب'
            $btnMain.Text | Should -BeExactly 'شروع نصب'
            $btnMain.Enabled | Should -BeTrue
            $btnAlt.Text | Should -BeExactly 'مرحله قبل'
            $progress.Visible | Should -BeFalse
            $script:Incoming = $null
        }

        It 'takes the install root <Case>' -ForEach @(
            @{ Case = 'beside the incoming folder, its name a prefix of the root''s'; Typed = { $M.App + ' 2' } }
            @{ Case = 'in the incoming folder''s parent'; Typed = { $M.Users } }
        ) {
            [Nivra.Bench.Ui]::Type($PathBox, (& $Typed))
            [Nivra.Bench.Ui]::Click($btnMain)
            $lblStatus.Text | Should -BeExactly 'نصب کامل شد'
        }

        It 'fails on <Case> with its line, then the retry runs again over what is left' -ForEach @(
            @{ Case = 'folder creation'; Line = '   ✗ ساخت پوشه ممکن نشد: *'
               Break = { Write-BenchText ($Drive + $Sep + 'blocked') 'file'; [Nivra.Bench.Ui]::Type($PathBox, ($Drive + $Sep + 'blocked' + $Sep + 'x')) }
               Mend = { Remove-Item -LiteralPath ($Drive + $Sep + 'blocked'); New-BenchApp ($Drive + $Sep + 'blocked' + $Sep + 'x' + $Sep + 'NivraSoft' + $Sep + 'App') | Out-Null } }
            @{ Case = 'copier exit 8'; Line = '   ✗ کپی فایلها ناموفق بود (کد 8).'
               Break = { $env:NIVRA_BENCH_EXIT_ROBOCOPY = '8' }; Mend = { $env:NIVRA_BENCH_EXIT_ROBOCOPY = '1' } }
            @{ Case = 'no package and no application'; Line = '✗ فایل برنامه (Nivra-Update-Package-....zip) کنار Setup.exe پیدا نشد.'
               Break = { Remove-Item -LiteralPath (Join-Path $M.App 'bin') -Recurse }
               Mend = { New-BenchZip (Join-Path $M.Pack 'Nivra-Update-Package-1.zip') ([ordered]@{ 'bin/nivra.js' = 's' }) | Out-Null } }
            @{ Case = 'the settings write'; Line = '   ✗ *'
               Break = { Write-BenchText (Join-Path $env:APPDATA 'Nivra') 'a file in the way' }
               Mend = { Remove-Item -LiteralPath (Join-Path $env:APPDATA 'Nivra') } }
            @{ Case = 'npm.cmd failing'; Line = '   ✗ ناموفق — پیشنیاز اجرا را به نسخه جدیدتر بهروز کنید.'
               Break = { $env:NIVRA_BENCH_EXIT_NODE = '0,0,1'; $env:NIVRA_BENCH_EXIT_NPM = '1' }
               Mend = { $env:NIVRA_BENCH_EXIT_NPM = '0' } }
        ) {
            & $Break
            [Nivra.Bench.Ui]::Click($btnMain)
            $lines = Get-LogLines
            $lines[-1] | Should -BeLike $Line
            @($lines | Where-Object { $_ -eq '● دسترسی شبکه...' -or $_ -eq '● آیکون روی میز کار...' }).Count | Should -Be 0
            $lblStatus.Text | Should -BeExactly 'نصب ناتمام ماند'
            $btnMain.Text | Should -BeExactly 'تلاش دوباره'
            $btnAlt.Text | Should -BeExactly 'بستن'
            $btnAlt.Visible | Should -BeTrue
            & $Mend
            [Nivra.Bench.Ui]::Click($btnMain)
            (Get-LogLines)[0] | Should -BeLike '● پوشهها: *'
            $lblStatus.Text | Should -BeExactly 'نصب کامل شد'
            $btnMain.Text | Should -BeExactly 'اجرای نیورا'
        }
    }
}

Describe 'Write-NivraConfig and its writer' {
    BeforeEach {
        $M = New-InstallMachine $Root
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
    }

    It 'writes appVersion <Want> for <Case>' -ForEach @(
        @{ Case = 'a package.json without version'; Pkg = '{"name":"n"}'; Want = '' }
        @{ Case = 'a broken package.json'; Pkg = '{'; Want = $null }
        @{ Case = 'no package.json'; Pkg = $null; Want = $null }
    ) {
        $app = New-BenchDir (Join-Path $M.Machine 'R/App')
        if ($null -ne $Pkg) { Write-BenchText (Join-Path $app 'package.json') $Pkg }
        Write-NivraConfig (Join-Path $M.Machine 'R') $app 'db' 'bak'
        $text = (Read-BenchJson $M.Config).Text
        if ($null -eq $Want) { $text | Should -Match '"appVersion":\s*null' } else { $text | Should -Match '"appVersion":\s*""' }
    }

    It 'replaces an earlier file whole and leaves no temporary file' {
        Write-BenchText $M.Config ('{"old":true,' + (' ' * 5000) + '"x":1}')
        Write-NivraConfig 'R' 'R/App' 'db' 'bak'
        $cfg = Read-BenchJson $M.Config
        $cfg.Object.PSObject.Properties['old'] | Should -BeNullOrEmpty
        $cfg.Object.installRoot | Should -BeExactly 'R'
        @([System.IO.Directory]::GetFiles((Split-Path $M.Config))) | Should -Be @($M.Config)
    }

    It 'throws and leaves neither a half file nor a temporary file when the rename fails' {
        New-BenchDir $M.Config | Out-Null
        Write-BenchText (Join-Path $M.Config 'inside') 'x'
        { Write-NivraFileAtomic $M.Config '{"a":1}' } | Should -Throw
        [System.IO.Directory]::Exists($M.Config) | Should -BeTrue
        @([System.IO.Directory]::GetFiles((Split-Path $M.Config))).Count | Should -Be 0
    }
}

Describe 'shortcuts and the start' {
    BeforeEach {
        $M = New-InstallMachine $Root
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        $App = New-BenchApp (Join-Path $M.Machine "NivraSoft ['x']/App")
        $BenchDesk = New-BenchDir (Join-Path $M.Machine 'Desk')
        $BenchPrograms = New-BenchDir (Join-Path $M.Machine 'Programs')
        Mock New-NivraShell { New-BenchShell }
        Mock Get-NivraSpecialFolder { $BenchPrograms } -ParameterFilter { $Name -eq 'Programs' }
        Mock Get-NivraSpecialFolder { $BenchDesk } -ParameterFilter { $Name -eq 'Desktop' }
    }

    It 'Get-DesktopDirs: <Case>' -ForEach @(
        @{ Case = 'a moved desktop with a variable in the value'; Reg = { '%NIVRA_BENCH_HOME%' + [System.IO.Path]::DirectorySeparatorChar + 'Moved Desk' }; Want = 'moved' }
        @{ Case = 'a value naming a missing folder'; Reg = { '/nowhere/Desktop' }; Want = 'system' }
        @{ Case = 'no value'; Reg = { throw 'no value' }; Want = 'system' }
    ) {
        $env:NIVRA_BENCH_HOME = $M.Machine
        $moved = New-BenchDir (Join-Path $M.Machine 'Moved Desk')
        Mock Get-NivraRegDesktop $Reg
        $want = if ($Want -eq 'moved') { $moved } else { $BenchDesk }
        @(Get-DesktopDirs) | Should -Be @($want)
    }

    It 'Get-DesktopDirs gives no folder when the system gives none' {
        Mock Get-NivraRegDesktop { '' }
        Mock Get-NivraSpecialFolder { '' } -ParameterFilter { $Name -eq 'Desktop' }
        @(Get-DesktopDirs).Count | Should -Be 0
    }

    It 'without an icon and an uninstaller: the script host icon, no uninstaller shortcut' {
        Mock Get-NivraRegDesktop { $BenchDesk }
        New-NivraShortcuts $App $true
        $wicon = (Join-Path $env:SystemRoot 'System32/wscript.exe') + ',2'
        @($BenchShortcuts | ForEach-Object { $_.IconLocation }) | Should -Be @($wicon, $wicon)
        @($BenchShortcuts | ForEach-Object { [System.IO.Path]::GetFileName($_.Path) }) | Should -Be @('نیورا.lnk', 'نیورا.lnk')
    }

    It 'throws <Want> when <Case>' -ForEach @(
        @{ Case = 'the launcher is missing'; Want = 'فایل راهانداز پیدا نشد'; Break = { Remove-Item -LiteralPath (Join-Path $App 'Nivra.vbs') } }
        @{ Case = 'the script host is missing'; Want = 'راهانداز ویندوز پیدا نشد'; Break = { Remove-Item -LiteralPath (Join-Path $env:SystemRoot 'System32/wscript.exe') } }
        @{ Case = 'the desktop shortcut cannot be saved'; Want = 'آیکون روی میز کار ذخیره نشد'; Break = { Mock New-NivraShell { New-BenchShell -FailUnder $BenchDesk } } }
    ) {
        Mock Get-NivraRegDesktop { $BenchDesk }
        Write-BenchText (Join-Path $App 'Uninstall.exe') 'u'
        & $Break
        { New-NivraShortcuts $App $true } | Should -Throw -ExpectedMessage $Want
        if ($Case -like '*saved') {
            @($BenchShortcuts | ForEach-Object { [System.IO.Path]::GetFileName($_.Path) }) | Should -Be @('نیورا.lnk', 'حذف نیورا.lnk')
        }
    }

    It 'Start-NivraApp quotes the launcher path when it holds no percent sign, and adds nothing without window mode' {
        $plain = New-BenchDir (Join-Path ([System.IO.Path]::GetTempPath()) ('nivra-bench-plain-' + [guid]::NewGuid().ToString('N').Substring(0, 8)))
        try {
            $app2 = New-BenchApp (Join-Path $plain "Nivra ['x'] & (1)/App")
            $script:WantPwa = $false
            Start-NivraApp $app2
            $call = @(Wait-BenchCalls 'cmd')[0]
            $call.Args | Should -Be @('/c', 'start', '', (Join-Path $env:SystemRoot 'System32/wscript.exe'), (Join-Path $app2 'Nivra.vbs'))
            $call.Cwd | Should -BeExactly $app2
        } finally { [System.IO.Directory]::Delete($plain, $true) }
    }

    It 'Start-NivraApp leaves out the script host when System32 lacks it, and starts nothing without a launcher' {
        Remove-Item -LiteralPath (Join-Path $env:SystemRoot 'System32/wscript.exe')
        $script:WantPwa = $true
        Start-NivraApp $App
        @(Wait-BenchCalls 'cmd')[0].Args | Should -Be @('/c', 'start', '', '%NIVRA_START_LAUNCHER%', 'app')
        Remove-Item -LiteralPath (Join-Path $App 'Nivra.vbs')
        Start-NivraApp $App
        Start-NivraApp ''
        Start-Sleep -Milliseconds 300
        @(Get-BenchCalls 'cmd').Count | Should -Be 1
    }
}
