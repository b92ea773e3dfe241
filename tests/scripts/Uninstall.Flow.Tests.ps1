# The whole removal as the user starts it from the window: which folder goes,
# what stays, what the log box says, and the run through -File.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    . (Join-Path $PSScriptRoot 'fixtures/uninstall/UninstallBench.ps1')
    $Root = New-BenchRoot
    $DelayedArgs = @('/d', '/v:off', '/c', '%SystemRoot%\System32\timeout.exe', '/t', '2', '/nobreak', '>nul', '&', 'rmdir', '/s', '/q', '%NIVRA_REMOVE_FOLDER%')
}

AfterAll { Remove-BenchRoot $Root }

Describe 'the removal' {
    BeforeEach {
        New-UninstallMachine
        Set-Shortcuts -Desktop -Programs
        $env:NIVRA_BENCH_OUT_NODE = 'پشتیبان ساخته شد'
        Mock Stop-Process { }
        Mock Get-NetTCPConnection { }
        Mock Get-CimInstance { }
        # the script, loaded by each case, defines the pause; the mock wins
        function Wait-NivraPause { }
        Mock Wait-NivraPause { }
        $OtherApp = New-AppFolder (Join-Path $m "Old ['x] 100%/App")
        $dataBefore = Get-TreeListing $DBs
    }

    # Builds the window for AppDir and presses the main button once.
    BeforeAll {
        function Invoke-Confirmed {
            param([string]$AppDirArg)
            . $UninstallScript -AppDir $AppDirArg -PackDir $Pack
            Initialize-UninstallUi
            Mock Get-ShortcutFolders { @($Desktop, $Programs) }
            $script:busy = New-Object System.Collections.Generic.List[string]
            [Nivra.Bench.Ui]::OnDoEvents = { $script:busy.Add([string]$btnMain.Enabled + '/' + [string]$btnAlt.Enabled) }
            $form.Show()
            [Nivra.Bench.Ui]::Click($btnMain)
        }
    }

    It 'empties and removes the folder that the settings file names, keeps Uninstall.exe, the data and the other folder' {
        Remove-Item -LiteralPath (Join-Path $App 'Uninstall.exe')
        Write-BenchText (Join-Path $App 'UNINSTALL.exe') 'launcher'
        New-NivraConfig @{ appDir = $App; installRoot = $InstallRoot; dbsRoot = $DBs } -Bom
        $otherBefore = Get-TreeListing $OtherApp
        . Invoke-Confirmed $OtherApp

        Get-EntryNames $App | Should -Be @('UNINSTALL.exe')
        Get-TreeListing $OtherApp | Should -Be $otherBefore
        Get-TreeListing $DBs | Should -Be $dataBefore
        Test-Path -LiteralPath (Get-NivraConfigFile) | Should -BeFalse
        Test-Path -LiteralPath (Join-Path $env:APPDATA 'Nivra') | Should -BeTrue
        Get-EntryNames $Desktop | Should -Be @('نیورا - کپی.lnk')
        Get-EntryNames $Programs | Should -Be @('نیورا - کپی.lnk')

        $node = @(Get-BenchCalls 'node')
        $node | Should -HaveCount 1
        $node[0].Args | Should -Be @((Join-Path $App 'tools/uninstall-worker.js'), $App)
        $cmd = @(Wait-BenchCalls 'cmd')
        $cmd | Should -HaveCount 1
        $cmd[0].Program | Should -BeExactly $SystemCmd
        $cmd[0].Args | Should -Be $DelayedArgs
        $cmd[0].Env['NIVRA_REMOVE_FOLDER'] | Should -BeExactly $App
        $cmd[0].Cwd | Should -BeExactly $env:TEMP

        Get-LogLines | Should -Be @(
            ('محل برنامه: ' + $App), 'توقف برنامه در حال اجرا...', '   انجام شد',
            'گرفتن پشتیبان از اطلاعات...', 'پشتیبان ساخته شد',
            'حذف میانبرها...', 'حذف فایلهای برنامه...', '',
            'حذف انجام شد. اطلاعات در پوشه پشتیبان مانده است.')
    }

    It 'works from the disabled Working state to the Done state, whose button closes the window' {
        . Invoke-Confirmed $App
        $busy[0] | Should -Be 'False/False'
        $lbl.Height | Should -Be 48
        $log.Visible | Should -BeTrue
        $lbl.Text | Should -BeExactly 'حذف انجام شد'
        $btnMain.Text | Should -BeExactly 'بستن'
        $btnMain.Enabled | Should -BeTrue
        $btnAlt.Visible | Should -BeFalse
        Should -Invoke Get-NetTCPConnection -Times 1 -Exactly
        [Nivra.Bench.Ui]::Click($btnMain)
        $form.IsClosed | Should -BeTrue
    }

    It 'without a settings file removes AppDir; with an empty appDir too' -ForEach @(
        @{ Config = $false }
        @{ Config = $true }
    ) {
        if ($Config) { New-NivraConfig @{ appDir = ''; dbsRoot = $DBs } }
        . Invoke-Confirmed $App
        Get-EntryNames $App | Should -Be @('Uninstall.exe')
        @(Wait-BenchCalls 'cmd')[0].Env['NIVRA_REMOVE_FOLDER'] | Should -BeExactly $App
        Test-Path -LiteralPath (Get-NivraConfigFile) | Should -BeFalse
    }

    It 'without Node.js says so and goes on removing' {
        Set-PathWithoutNode
        . Invoke-Confirmed $App
        Get-LogLines | Should -Contain '   ! پیشنیاز اجرا پیدا نشد؛ فقط فایلهای برنامه پاک میشوند.'
        Get-LogLines | Should -Not -Contain 'گرفتن پشتیبان از اطلاعات...'
        Get-EntryNames $App | Should -Be @('Uninstall.exe')
        @(Wait-BenchCalls 'cmd') | Should -HaveCount 1
    }

    It 'without a worker says the same, and does not run node' {
        Remove-Item -LiteralPath (Join-Path $App 'tools') -Recurse
        . Invoke-Confirmed $App
        Get-LogLines | Should -Contain '   ! پیشنیاز اجرا پیدا نشد؛ فقط فایلهای برنامه پاک میشوند.'
        @(Get-BenchCalls 'node') | Should -HaveCount 0
        Get-EntryNames $App | Should -Be @('Uninstall.exe')
    }

    It 'shows <Want> for a worker that prints <Out> and exits <Code>' -ForEach @(
        @{ Out = ''; Code = '3'; Want = @('کد خروج: 3') }
        @{ Out = "نسخه پشتیبان: D:\NivraSoft\DBs\company1\backup`nتعداد: ۲"; Code = '0'; Want = @('نسخه پشتیبان: D:\NivraSoft\DBs\company1\backup', 'تعداد: ۲') }
        @{ Out = '{"ok":false}'; Code = '1'; Want = @('{"ok":false}') }
    ) {
        $env:NIVRA_BENCH_OUT_NODE = $Out
        $env:NIVRA_BENCH_EXIT_NODE = $Code
        . Invoke-Confirmed $App
        $lines = Get-LogLines
        $at = [array]::IndexOf($lines, 'گرفتن پشتیبان از اطلاعات...')
        $lines[($at + 1)..($at + $Want.Count)] | Should -Be $Want
        $lines[$at + $Want.Count + 1] | Should -BeExactly 'حذف میانبرها...'
        if ($Out) {
            [System.IO.File]::ReadAllText((Join-Path $env:TEMP 'Nivra-Uninstall-result.json')) | Should -BeExactly ($Out + "`n")
        }
    }

    It 'writes the error when the worker cannot be run, and goes on' {
        . $UninstallScript -AppDir $App -PackDir $Pack
        Initialize-UninstallUi
        Mock Get-ShortcutFolders { @($Desktop, $Programs) }
        Mock Start-NivraWorker { throw 'برنامه اجرا نشد' }
        $form.Show()
        [Nivra.Bench.Ui]::Click($btnMain)
        Get-LogLines | Should -Contain '   ! برنامه اجرا نشد'
        Get-EntryNames $App | Should -Be @('Uninstall.exe')
    }

    It 'refuses a Downloads folder without the application, says why, and stops, removes and deletes nothing' {
        Write-BenchText (Join-Path $Downloads 'invoice 1402.pdf') 'x'
        Write-BenchText (Join-Path $Downloads 'Uninstall.exe') 'launcher'
        Write-BenchText (Join-Path $Downloads 'photos/a.jpg') 'x'
        New-NivraConfig @{ dbsRoot = $DBs }
        $before = Get-TreeListing $Downloads
        . Invoke-Confirmed $Downloads
        Get-TreeListing $Downloads | Should -Be $before
        Get-LogLines | Should -Be @(
            ('محل برنامه: ' + $Downloads), ($RefusalLine -f $Downloads, $ReasonNotApp), '',
            'حذف انجام نشد. پوشه برنامه پیدا نشد و چیزی پاک یا متوقف نشد؛ اطلاعات سر جای خود مانده است.')
        $lbl.Text | Should -BeExactly 'حذف انجام نشد'
        $btnMain.Text | Should -BeExactly 'بستن'
        @(Get-SettledCalls 'cmd') | Should -HaveCount 0
        Get-EntryNames $Desktop | Should -Be @('حذف نیورا.lnk', 'نیورا - کپی.lnk', 'نیورا.lnk')
        Test-Path -LiteralPath (Get-NivraConfigFile) | Should -BeTrue
        Should -Invoke Get-NetTCPConnection -Times 0 -Exactly
    }

    It 'refuses a settings file whose appDir holds quotes, ampersands and percent signs, and falls back to AppDir' {
        $hostile = $App + '" & rmdir /s /q "' + $DBs + '" & echo "%TEMP%'
        New-NivraConfig @{ appDir = $hostile }
        . Invoke-Confirmed $App
        $lines = Get-LogLines
        $lines[0] | Should -BeExactly ('محل برنامه: ' + $hostile)
        $lines[1] | Should -BeLike ($RefusalLine -f $hostile.Replace('[', '`['), '*')
        $lines[2] | Should -BeExactly ('محل برنامه: ' + $App)
        Get-EntryNames $App | Should -Be @('Uninstall.exe')
        $cmd = @(Wait-BenchCalls 'cmd')
        $cmd | Should -HaveCount 1
        $cmd[0].Env['NIVRA_REMOVE_FOLDER'] | Should -BeExactly $App
        Get-TreeListing $DBs | Should -Be $dataBefore
    }

    It 'hands a folder named <Name> to cmd only in its environment, never in the command' -ForEach @(
        @{ Name = "R&D ['x] 100% & co" }
        @{ Name = 'App %TEMP% %=C:% %__CD__% %__APPDIR__% %=ExitCode%' }
        @{ Name = 'App !TEMP! ^& (x) | y' }
    ) {
        $odd = New-AppFolder (Join-Path $m $Name)
        New-NivraConfig @{ appDir = $odd }
        . Invoke-Confirmed $App
        Get-EntryNames $odd | Should -Be @('Uninstall.exe')
        $cmd = @(Wait-BenchCalls 'cmd')
        $cmd | Should -HaveCount 1
        $cmd[0].Args | Should -Be $DelayedArgs
        $cmd[0].Env['NIVRA_REMOVE_FOLDER'] | Should -BeExactly $odd
        Get-LogLines | Should -Not -Contain $ManualRemovalLine
    }

    It 'starts no cmd.exe but the one in %SystemRoot%\System32, and leaves the folder to the user without it' {
        Remove-Item -LiteralPath $SystemCmd
        . Invoke-Confirmed $App
        Get-EntryNames $App | Should -Be @('Uninstall.exe')
        @(Get-SettledCalls 'cmd') | Should -HaveCount 0
        Get-LogLines | Should -Contain $ManualRemovalLine
    }
}

Describe 'a run through -File' {
    BeforeEach {
        New-UninstallMachine
        Set-Shortcuts -Desktop
        New-NivraConfig @{ appDir = $App }
        $env:NIVRA_BENCH_OUT_NODE = 'پشتیبان ساخته شد'
        $env:NIVRA_BENCH_OBSERVED = Join-Path $m 'observed.txt'
        $env:NIVRA_BENCH_DRIVER = Join-Path $UninstallDrivers 'drive-confirm.ps1'
        $Log = Join-Path $env:TEMP 'Nivra-Uninstall.log'
    }
    AfterEach {
        Remove-Item Env:NIVRA_BENCH_OBSERVED, Env:NIVRA_BENCH_DRIVER -ErrorAction SilentlyContinue
    }

    It 'confirms, removes, closes and ends with exit code 0' {
        & bash -c 'HOME="$5" exec "$0" -NoLogo -NoProfile -NonInteractive -File "$1" -AppDir "$2" -PackDir "$3" >>"$4" 2>&1' $BenchPwsh $UninstallScript ('"' + $Pack + '\"') $Pack $Log $UserProfile
        $LASTEXITCODE | Should -Be 0
        $seen = [System.IO.File]::ReadAllLines($env:NIVRA_BENCH_OBSERVED)
        $seen[0] | Should -BeExactly 'main=بستن'
        $seen | Should -Contain ('log=محل برنامه: ' + $App)
        $seen | Should -Contain 'log=پشتیبان ساخته شد'
        Get-EntryNames $App | Should -Be @('Uninstall.exe')
        Get-EntryNames $Desktop | Should -Be @('نیورا - کپی.lnk')
        Test-Path -LiteralPath (Get-NivraConfigFile) | Should -BeFalse
        @(Wait-BenchCalls 'cmd')[0].Env['NIVRA_REMOVE_FOLDER'] | Should -BeExactly $App
    }
}
