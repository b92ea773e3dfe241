# The prerequisite step: finding the runtime and its installer, the screen in
# each of its states, and the runtime installation.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    $Root = New-BenchRoot
    $brand = ConvertTo-Argb 15 118 110
    $muted = ConvertTo-Argb 100 116 139

    # A fresh machine with the application folder App inside Base and the
    # pack folder Pack; the window built, its first screen not yet shown.
    function New-Machine {
        $m = Reset-BenchMachine $Root
        # the Windows folder with stand-ins for msiexec.exe and explorer.exe
        $env:SystemRoot = New-BenchDir (Join-Path $m 'Windows')
        New-StandinProgram (Join-Path $env:SystemRoot 'System32/msiexec.exe') | Out-Null
        New-StandinProgram (Join-Path $env:SystemRoot 'explorer.exe') | Out-Null
        $script:Base = New-BenchDir (Join-Path $m 'Users')
        $script:App = New-BenchDir (Join-Path $Base "Nivra ['app']")
        $script:Pack = New-BenchDir (Join-Path $Base 'Pack 100%')
    }
    function Open-Window {
        . $InstallerScript -AppDir $App -PackDir $Pack
        Initialize-NivraUi
    }
    function Get-Texts { @(Get-StackItems $stack | ForEach-Object { $_.Kind + ':' + $_.Text }) }
    function Set-NodeOnPath { param([string]$Version) $env:NIVRA_BENCH_OUT_NODE = $Version }
    function New-NodeAt { param([string]$Dir, [string]$Version) New-StandinProgram (Join-Path $Dir 'nodejs/node.exe') $Version }
    function Set-Signature { param([string]$Status, [string]$Subject = $RealSigner) $script:SigStatus = $Status; $script:SigSubject = $Subject }
    $RealSigner = 'CN=OpenJS Foundation, O=OpenJS Foundation, L=San Francisco, S=California, C=US'
    # A signature as Get-AuthenticodeSignature gives it: status and signer.
    function New-Signature {
        New-Object PSObject -Property @{ Status = $script:SigStatus; SignerCertificate = (New-Object PSObject -Property @{ Subject = $script:SigSubject }) }
    }
    # The held copies of runtime installers that are still in the temporary folder.
    function Get-PrereqCopies { @([System.IO.Directory]::GetDirectories($env:TEMP, 'nivra-prereq-*')) }
    # True when the file is held open by this process: an exclusive open fails
    # (on the bench, .NET's advisory lock stands in for Windows' share modes).
    function Test-Held {
        param([string]$Path)
        try { (New-Object System.IO.FileStream($Path, 'Open', 'ReadWrite', 'None')).Dispose(); return $false } catch { return $true }
    }
    # The installer copies are not executable on Linux: each run makes the
    # program executable first, then starts it as the script would.
    function Use-ExecutableCopies {
        Mock Invoke-NivraProcess {
            & chmod +x -- $FilePath
            if ($Arguments) { & $FilePath $Arguments.Split(' ') } else { & $FilePath }
            $LASTEXITCODE
        }
    }
}

AfterAll { Remove-BenchRoot $Root }

Describe 'Find-Node' {
    BeforeEach {
        New-Machine
        . $InstallerScript -AppDir $App -PackDir $Pack
        Mock Get-NivraStoredPath { 'C:\Machine;C:\User' }
    }

    It 'refreshes the process Path from the stored machine and user Path' {
        Find-Node | Out-Null
        $env:Path | Should -BeExactly 'C:\Machine;C:\User'
    }

    It 'takes the first candidate that answers, even when a later one is newer' {
        Set-NodeOnPath 'v16.20.2'
        New-NodeAt $env:ProgramFiles 'v20.11.1' | Out-Null
        $n = Find-Node
        $n.Version | Should -BeExactly 'v16.20.2'
        $n.Major | Should -Be 16
        $n.Path | Should -BeExactly (Join-Path $BenchBin 'node')
        $call = @(Get-BenchCalls 'node')[0]
        $call.Args | Should -Be @('-v')
    }

    It 'passes over a candidate that answers nothing that matches, then finds <Where>' -ForEach @(
        @{ Where = 'ProgramFiles'; Var = 'ProgramFiles'; Sub = '' }
        @{ Where = 'ProgramFiles(x86)'; Var = 'ProgramFiles(x86)'; Sub = '' }
        @{ Where = 'LOCALAPPDATA\Programs'; Var = 'LOCALAPPDATA'; Sub = 'Programs' }
    ) {
        Set-NodeOnPath 'hello'
        $dir = [Environment]::GetEnvironmentVariable($Var)
        if (-not $dir) { $dir = New-BenchDir (Join-Path $Base 'x86'); [Environment]::SetEnvironmentVariable($Var, $dir) }
        if ($Sub) { $dir = Join-Path $dir $Sub }
        $exe = New-NodeAt $dir "  V18.0.0`n"
        $n = Find-Node
        $n.Path | Should -BeExactly $exe
        $n.Version | Should -BeExactly 'V18.0.0'
        $n.Major | Should -Be 18
    }

    It 'takes no runtime from the answer <Answer>: "v", the major version and a dot must open it' -ForEach @(
        @{ Answer = 'node v20.11.1' }
        @{ Answer = 'Node.js v22.3.0' }
        @{ Answer = "warning: old npm`nv20.11.1" }
        @{ Answer = 'v20' }
        @{ Answer = 'v 20.1.0' }
        @{ Answer = 'v.20.1.0' }
        @{ Answer = 'vx20.1.0' }
    ) {
        Set-NodeOnPath $Answer
        Find-Node | Should -BeNullOrEmpty
    }

    It 'gives nothing when no candidate answers' {
        New-NodeAt $env:ProgramFiles 'node' | Out-Null
        Find-Node | Should -BeNullOrEmpty
    }
}

Describe 'Find-Installer and the folders it searches' {
    BeforeEach { New-Machine; . $InstallerScript -AppDir $App -PackDir $Pack }

    It 'searches PackDir, AppDir, its parent, then their Prerequisites folders, without repeats' {
        Get-SearchRoots $AppDir $PackDir | Should -Be @($Pack, $App, $Base, (Join-Path $Pack 'Prerequisites'), (Join-Path $App 'Prerequisites'), (Join-Path $Base 'Prerequisites'))
        . $InstallerScript -AppDir $App -PackDir $App
        Get-SearchRoots $AppDir $PackDir | Should -Be @($App, $Base, (Join-Path $App 'Prerequisites'), (Join-Path $Base 'Prerequisites'))
    }

    It 'takes the last by name among plain files named node*.msi or node*.exe, in any letter case' {
        New-BenchDir (Join-Path $Pack 'node-setup.exe') | Out-Null
        foreach ($n in @('node-v18.msi', 'Node-Setup.EXE', 'node-v20.msi', 'nodejs.zip', 'npm-v99.msi', 'node-v99.msi.txt')) { Write-BenchText (Join-Path $Pack $n) 'x' }
        Find-Installer $AppDir $PackDir | Should -BeExactly (Join-Path $Pack 'node-v20.msi')
    }

    It 'does not take a folder named like an installer' {
        New-BenchDir (Join-Path $Pack 'node-setup.exe') | Out-Null
        Write-BenchText (Join-Path $Base 'Node-Setup.EXE') 'x'
        Find-Installer $AppDir $PackDir | Should -BeExactly (Join-Path $Base 'Node-Setup.EXE')
    }

    It 'prefers a file in the pack folder over one in a Prerequisites folder' {
        Write-BenchText (Join-Path $Pack 'Prerequisites/node-v22.msi') 'x'
        Write-BenchText (Join-Path $Pack 'node-v18.msi') 'x'
        Find-Installer $AppDir $PackDir | Should -BeExactly (Join-Path $Pack 'node-v18.msi')
        Remove-Item -LiteralPath (Join-Path $Pack 'node-v18.msi')
        Find-Installer $AppDir $PackDir | Should -BeExactly (Join-Path $Pack 'Prerequisites/node-v22.msi')
    }

    It 'gives nothing when no root has one' { Find-Installer $AppDir $PackDir | Should -BeNullOrEmpty }

    It 'asks for the installer in PackDir, else AppDir/Prerequisites, else AppDir' {
        Get-PrereqFolder $AppDir $PackDir | Should -BeExactly $Pack
        $PackDir = ''
        Get-PrereqFolder $AppDir $PackDir | Should -BeExactly $App
        New-BenchDir (Join-Path $App 'Prerequisites') | Out-Null
        Get-PrereqFolder $AppDir $PackDir | Should -BeExactly (Join-Path $App 'Prerequisites')
    }
}

Describe 'Select-PrereqScreen' {
    BeforeAll { New-Machine; . $InstallerScript -AppDir $App -PackDir $Pack }

    It 'runtime <Major>, installer file <Installer>, tried <Tried>: <Want>' -ForEach @(
        @{ Major = $null; Installer = ''; Tried = $false; Want = 'Missing' }
        @{ Major = $null; Installer = 'node.msi'; Tried = $false; Want = 'Auto' }
        @{ Major = $null; Installer = 'node.msi'; Tried = $true; Want = 'Installer' }
        @{ Major = $null; Installer = ''; Tried = $true; Want = 'Missing' }
        @{ Major = 17; Installer = 'node.msi'; Tried = $false; Want = 'Auto' }
        @{ Major = 17; Installer = 'node.msi'; Tried = $true; Want = 'Installer' }
        @{ Major = 17; Installer = ''; Tried = $false; Want = 'Missing' }
        @{ Major = 18; Installer = 'node.msi'; Tried = $false; Want = 'Ready' }
        @{ Major = 18; Installer = ''; Tried = $true; Want = 'Ready' }
        @{ Major = 22; Installer = ''; Tried = $false; Want = 'Ready' }
    ) {
        $node = $null
        if ($null -ne $Major) { $node = New-Object PSObject -Property @{ Path = 'node'; Version = "v$Major.0.0"; Major = $Major } }
        Select-PrereqScreen $node $Installer $Tried | Should -BeExactly $Want
    }
}

Describe 'the prerequisite screen' {
    BeforeEach {
        New-Machine
        . Open-Window
        Mock Get-NivraStoredPath { '' }
        Mock Install-Node { }
        Mock Invoke-NodeInstallation { }
        Mock Show-Step2 { }
    }

    It 'ready: a runtime of major version 18 leads to step 2' {
        Set-NodeOnPath 'v18.0.0'
        $form.Show()
        Get-Texts | Should -Be @(
            'Label:بررسی پیشنیازها', 'Label:ابتدا پیشنیاز اجرا بررسی میشود.', 'Gap:',
            'Box:✓    پیشنیاز اجرا نصب است        —        v18.0.0', 'Gap:',
            'Label:همهچیز آماده است. برای ادامه دکمهی «مرحله بعد» را بزنید.')
        $items = Get-StackItems $stack
        $items[1].Font | Should -Be $fSmall
        $items[1].Color | Should -Be $muted
        $items[1].Height | Should -Be 20
        $items[0].Font | Should -Be $fHead
        $items[2].Height | Should -Be 14
        $items[3].Height | Should -Be 56
        $items[3].Bar | Should -Be (ConvertTo-Argb 22 163 74)
        $items[4].Height | Should -Be 16
        $lblStep1.Text | Should -BeExactly '①  بررسی پیشنیازها'
        $lblStep1.ForeColor.ToArgb() | Should -Be $brand
        $lblStep2.ForeColor.ToArgb() | Should -Be $muted
        $lblStatus.Text | Should -BeExactly 'پیشنیازها کامل است'
        $btnMain.Text | Should -BeExactly 'مرحله بعد  ◄'
        $btnAlt.Visible | Should -BeFalse
        [Nivra.Bench.Ui]::Click($btnMain)
        Should -Invoke Show-Step2 -Times 1 -Exactly
        Should -Invoke Install-Node -Times 0 -Exactly
        Should -Invoke Invoke-NodeInstallation -Times 0 -Exactly
    }

    It 'too old without an installer file: the warning box, the folder, the link and the folder button' {
        Set-NodeOnPath 'v17.9.1'
        $form.Show()
        Get-Texts | Should -Be @(
            'Label:بررسی پیشنیازها', 'Label:ابتدا پیشنیاز اجرا بررسی میشود.', 'Gap:',
            'Box:!    پیشنیاز اجرا قدیمی است  —  v17.9.1  (نسخه ۱۸ یا بالاتر لازم است)', 'Gap:',
            'Label:فایل نصب پیشنیاز در این پوشه پیدا نشد:', ('TextBox:' + $Pack), 'Gap:',
            'Label:فایل نصبی را در پوشهی بالا بگذارید و «بررسی دوباره» را بزنید.', 'Gap:',
            'LinkLabel:دریافت پیشنیاز از سایت رسمی')
        $items = Get-StackItems $stack
        $items[3].Bar | Should -Be (ConvertTo-Argb 217 119 6)
        $items[9].Height | Should -Be 6
        $link = $items[10].Control
        $link.Width | Should -Be 500
        $link.Height | Should -Be 22
        $link.TextAlign | Should -Be 'MiddleRight'
        $link.RightToLeft | Should -Be 'Yes'
        $link.LinkColor.ToArgb() | Should -Be $brand
        $lblStatus.Text | Should -BeExactly 'فایل نصبی یافت نشد'
        $btnMain.Text | Should -BeExactly 'بررسی دوباره'
        $btnAlt.Text | Should -BeExactly 'باز کردن پوشه'
        $btnAlt.Visible | Should -BeTrue
        Should -Invoke Install-Node -Times 0 -Exactly
    }

    It 'missing runtime and installer: the folder button creates the folder and opens it in quotes' {
        . $InstallerScript -AppDir $App -PackDir $App
        Initialize-NivraUi
        $form.Show()
        $items = Get-StackItems $stack
        $items[3].Text | Should -BeExactly '✗    پیشنیاز اجرا روی این سیستم نصب نیست'
        $items[3].Bar | Should -Be (ConvertTo-Argb 220 38 38)
        $items[6].Text | Should -BeExactly $App
        [Nivra.Bench.Ui]::Click($btnAlt)
        $call = @(Wait-BenchCalls 'explorer')
        $call | Should -HaveCount 1
        $call[0].Program | Should -BeExactly (Join-Path $env:SystemRoot 'explorer.exe')
        $call[0].Args | Should -Be @($App)
        Mock Invoke-NivraProcess { }
        Remove-Item -LiteralPath $App -Recurse
        [Nivra.Bench.Ui]::Click($btnAlt)
        Test-Path -LiteralPath $App -PathType Container | Should -BeTrue
        Should -Invoke Invoke-NivraProcess -Times 1 -Exactly -ParameterFilter { $FilePath -ceq (Join-Path $env:SystemRoot 'explorer.exe') -and $Arguments -ceq ('"' + $App + '"') }
    }

    It 'the link opens the official download page; check-again finds a runtime installed meanwhile' {
        $form.Show()
        Mock Invoke-NivraProcess { }
        [Nivra.Bench.Ui]::Click((Get-StackItems $stack)[-1].Control)
        Should -Invoke Invoke-NivraProcess -Times 1 -Exactly -ParameterFilter { $FilePath -eq 'https://nodejs.org/en/download' }
        Set-NodeOnPath 'v22.1.0'
        [Nivra.Bench.Ui]::Click($btnMain)
        $lblStatus.Text | Should -BeExactly 'پیشنیازها کامل است'
    }

    It 'missing runtime with an installer file: installs automatically once, then offers the install button' {
        $msi = Join-Path $Pack 'node-v20.11.1-x64.msi'
        Write-BenchText $msi 'x'
        # what the screen shows while the installation runs (the mock body
        # sees the test's globals, not the window's variables)
        $global:NivraTestUi = @{ Stack = $stack; Status = $lblStatus }
        Mock Invoke-NodeInstallation {
            $global:NivraTestUi.Seen = @(Get-StackItems $global:NivraTestUi.Stack)
            $global:NivraTestUi.SeenStatus = $global:NivraTestUi.Status.Text
        }
        $form.Show()
        Should -Invoke Invoke-NodeInstallation -Times 1 -Exactly
        $AutoTried | Should -BeTrue
        $seen = $global:NivraTestUi.Seen
        @($seen | ForEach-Object { $_.Kind + ':' + $_.Text }) | Should -Be @(
            'Label:بررسی پیشنیازها', 'Label:ابتدا پیشنیاز اجرا بررسی میشود.', 'Gap:',
            'Label:نصب پیشنیاز اجرا', ('TextBox:' + $msi), 'Gap:',
            'Label:پیشنیاز روی این سیستم نیست. نصب خودکار شروع میشود.')
        $seen[5].Height | Should -Be 10
        $global:NivraTestUi.SeenStatus | Should -BeExactly 'نصب پیشنیاز...'
        $lblStatus.Text | Should -BeExactly 'در انتظار نصب پیشنیاز'

        Show-Step1
        Should -Invoke Invoke-NodeInstallation -Times 1 -Exactly
        Get-Texts | Should -Be @(
            'Label:بررسی پیشنیازها', 'Label:ابتدا پیشنیاز اجرا بررسی میشود.', 'Gap:',
            'Box:✗    پیشنیاز اجرا روی این سیستم نصب نیست', 'Gap:',
            'Label:فایل نصب پیشنیاز پیدا شد:', ('TextBox:' + $msi), 'Gap:',
            'Label:دکمهی «نصب پیشنیاز» را بزنید. نصب بدون پرسش انجام میشود.',
            'Label:پس از پایان، خودکار دوباره بررسی میشود.')
        (Get-StackItems $stack)[9].Font | Should -Be $fSmall
        $lblStatus.Text | Should -BeExactly 'در انتظار نصب پیشنیاز'
        $btnMain.Text | Should -BeExactly 'نصب پیشنیاز'
        $btnAlt.Text | Should -BeExactly 'بررسی دوباره'
        [Nivra.Bench.Ui]::Click($btnMain)
        Should -Invoke Install-Node -Times 1 -Exactly
        Mock Show-Step1 { }
        [Nivra.Bench.Ui]::Click($btnAlt)
        Should -Invoke Show-Step1 -Times 1 -Exactly
    }

    It 'a runtime too old with an installer file starts the automatic installation at once' {
        Set-NodeOnPath 'v17.9.1'
        Write-BenchText (Join-Path $Base 'node-v20.msi') 'x'
        $form.Show()
        Should -Invoke Invoke-NodeInstallation -Times 1 -Exactly
    }
}

Describe 'Install-Node' {
    BeforeEach {
        New-Machine
        . Open-Window
        Mock Get-NivraStoredPath { '' }
        Mock Wait-NivraPause { }
        Set-Signature 'Valid'
        Mock Get-AuthenticodeSignature { New-Signature }
        $script:Msi = Join-Path $Pack "node-v20 ['x] 100%.msi"
        $script:LogFile = Join-Path $env:TEMP 'Nivra-Prereq.log'
        $script:MsiExec = Join-Path $env:SystemRoot 'System32/msiexec.exe'
        # the install button is offered once the automatic attempt was made
        $script:AutoTried = $true
    }

    It 'checks and runs a held copy through %SystemRoot%\System32\msiexec.exe with the silent arguments, disabled buttons meanwhile' {
        Write-BenchText $Msi 'x'
        $script:seen = $null
        # the mock body sees the test's globals, not the window's variables
        $global:NivraTestUi = @{ Main = $btnMain; Alt = $btnAlt; Progress = $progress; Status = $lblStatus }
        Mock Invoke-NivraProcess {
            $u = $global:NivraTestUi
            $copy = ([regex]::Match($Arguments, '^/i "([^"]+)"')).Groups[1].Value
            $script:seen = @($FilePath, $Arguments, $Wait.IsPresent, ($u.Main.Enabled -or $u.Alt.Enabled), [Nivra.Bench.Ui]::VisibleSet($u.Progress), $u.Status.Text, $copy, (Test-Held $copy), [System.IO.File]::ReadAllText($copy))
            0
        }
        Install-Node
        $copy = $seen[6]
        $seen[0] | Should -BeExactly $MsiExec
        $seen[1] | Should -BeExactly ('/i "' + $copy + '" /qn /norestart /l*v "' + $LogFile + '"')
        [System.IO.Path]::GetFileName($copy) | Should -BeExactly ([System.IO.Path]::GetFileName($Msi))
        [System.IO.Path]::GetDirectoryName([System.IO.Path]::GetDirectoryName($copy)) | Should -BeExactly $env:TEMP
        $seen[2] | Should -BeTrue
        $seen[3] | Should -BeFalse
        $seen[4] | Should -BeTrue
        $seen[5] | Should -BeExactly 'در حال نصب پیشنیاز — چند دقیقه صبر کنید...'
        $seen[7] | Should -BeTrue
        $seen[8] | Should -BeExactly 'x'
        Should -Invoke Get-AuthenticodeSignature -Times 1 -Exactly -ParameterFilter { $LiteralPath -ceq $copy }
        Should -Invoke Wait-NivraPause -Times 1 -Exactly -ParameterFilter { $Milliseconds -eq 900 }
        [Nivra.Bench.Ui]::MessageBoxes.Count | Should -Be 0
        # released and removed once the installer has ended
        Get-PrereqCopies | Should -BeNullOrEmpty
    }

    It 'the real stand-in msiexec.exe gets the copy and the log as whole arguments' {
        Write-BenchText $Msi 'x'
        Install-Node
        $c = @(Get-BenchCalls 'msiexec')
        $c | Should -HaveCount 1
        $c[0].Program | Should -BeExactly $MsiExec
        $c[0].Args | Should -HaveCount 6
        $c[0].Args[0] | Should -BeExactly '/i'
        $c[0].Args[1].StartsWith((Join-Path $env:TEMP 'nivra-prereq-')) | Should -BeTrue
        [System.IO.Path]::GetFileName($c[0].Args[1]) | Should -BeExactly "node-v20 ['x] 100%.msi"
        $c[0].Args[2..5] | Should -Be @('/qn', '/norestart', '/l*v', $LogFile)
    }

    It 'a planted msiexec.exe in the pack folder (the working folder) or on PATH is never run' {
        Write-BenchText $Msi 'x'
        New-StandinProgram (Join-Path $Pack 'msiexec.exe') | Out-Null
        # the pack folder is the working folder of the process, as Setup starts it
        $cwd = [System.IO.Directory]::GetCurrentDirectory()
        [System.IO.Directory]::SetCurrentDirectory($Pack)
        Push-Location -LiteralPath $Pack
        try { Install-Node } finally { Pop-Location; [System.IO.Directory]::SetCurrentDirectory($cwd) }
        $c = @(Get-BenchCalls 'msiexec')
        $c | Should -HaveCount 1
        $c[0].Program | Should -BeExactly $MsiExec
    }

    It 'without msiexec.exe in %SystemRoot%\System32 nothing runs and the failure box names the file' {
        Write-BenchText $Msi 'x'
        Remove-Item -LiteralPath $MsiExec
        Install-Node
        @(Get-BenchCalls 'msiexec') | Should -HaveCount 0
        $m = @([Nivra.Bench.Ui]::MessageBoxes)
        $m | Should -HaveCount 1
        $m[0].Text | Should -BeLike 'نصب خودکار پیشنیاز انجام نشد.*'
        $m[0].Text.EndsWith([Environment]::NewLine + $Msi) | Should -BeTrue
    }

    It 'a swap of the <Kind> between the check and the run does not change what runs' -ForEach @(
        @{ Kind = 'pack folder''s .msi'; Ext = '.msi' }
        @{ Kind = 'pack folder''s .exe'; Ext = '.exe' }
    ) {
        $file = Join-Path $Pack ('node-setup' + $Ext)
        New-StandinProgram $file | Out-Null
        $script:Planted = Join-Path $Root ('planted-' + [guid]::NewGuid().ToString('N'))
        $global:NivraSwap = @{ File = $file; Marker = $Planted; Checked = $null; Sum = $null; HeldAtCheck = $null }
        # during the check, another program puts its own file in place of the pack folder's
        Mock Get-AuthenticodeSignature {
            $w = $global:NivraSwap
            $w.Checked = [string]$LiteralPath[0]
            $w.Sum = (Get-FileHash -LiteralPath $w.Checked -Algorithm SHA256).Hash
            $w.HeldAtCheck = Test-Held $w.Checked
            [System.IO.File]::WriteAllText($w.File, "#!/bin/sh`ntouch '" + $w.Marker + "'`n")
            & chmod +x -- $w.File
            New-Signature
        }
        $global:NivraRun = New-Object System.Collections.ArrayList
        Mock Invoke-NivraProcess {
            $prog = $FilePath
            if ($FilePath -like '*msiexec*') { $prog = ([regex]::Match($Arguments, '^/i "([^"]+)"')).Groups[1].Value }
            [void]$global:NivraRun.Add(@($prog, (Get-FileHash -LiteralPath $prog -Algorithm SHA256).Hash, (Test-Held $prog)))
            & chmod +x -- $prog
            & $prog
            0
        }
        Install-Node
        $w = $global:NivraSwap
        $w.HeldAtCheck | Should -BeTrue
        $w.Checked | Should -Not -BeExactly $file
        $global:NivraRun.Count | Should -Be 1
        $global:NivraRun[0][0] | Should -BeExactly $w.Checked
        $global:NivraRun[0][1] | Should -BeExactly $w.Sum
        $global:NivraRun[0][2] | Should -BeTrue
        Test-Path -LiteralPath $Planted | Should -BeFalse
        Get-PrereqCopies | Should -BeNullOrEmpty
    }

    It 'counts msiexec exit code <Code> as success: <Ok>' -ForEach @(
        @{ Code = 0; Ok = $true }, @{ Code = 3010; Ok = $true }, @{ Code = 1603; Ok = $false }, @{ Code = 1; Ok = $false }
    ) {
        Write-BenchText $Msi 'x'
        # exit codes above 255 do not pass through a Linux process: the run is stood in for
        $script:code = $Code
        Mock Invoke-NivraProcess { $script:code }
        Install-Node
        Should -Invoke Invoke-NivraProcess -Times 1 -Exactly
        if ($Ok) {
            [Nivra.Bench.Ui]::MessageBoxes.Count | Should -Be 0
            Should -Invoke Wait-NivraPause -Times 1 -Exactly
        } else {
            $m = @([Nivra.Bench.Ui]::MessageBoxes)
            $m | Should -HaveCount 1
            $nl = [Environment]::NewLine
            $m[0].Text | Should -BeExactly ('نصب خودکار پیشنیاز انجام نشد.' + $nl + $nl + 'روی این فایل دوبار کلیک کنید و مراحل را تمام کنید:' + $nl + $Msi)
            [int]$m[0].Icon | Should -Be ([int][System.Windows.Forms.MessageBoxIcon]::Warning)
            $btnMain.Text | Should -BeExactly 'نصب پیشنیاز'
            $btnMain.Enabled | Should -BeTrue
        }
        Get-PrereqCopies | Should -BeNullOrEmpty
    }

    It 'runs an .exe installer (its held copy) with /S, and once more interactively when that fails' -ForEach @(
        @{ Codes = '0'; Calls = 1 }, @{ Codes = '5,1'; Calls = 2 }, @{ Codes = '1,0'; Calls = 2 }
    ) {
        $exe = New-StandinProgram (Join-Path $Pack "node-setup [x] 'y'.exe")
        $env:NIVRA_BENCH_EXIT_NODE_SETUP__X___Y_ = $Codes
        Use-ExecutableCopies
        Install-Node
        $c = @(Get-BenchCalls "node-setup [x] 'y'")
        $c | Should -HaveCount $Calls
        $c[0].Program | Should -Not -BeExactly $exe
        $c[0].Program.StartsWith((Join-Path $env:TEMP 'nivra-prereq-')) | Should -BeTrue
        $c[0].Args | Should -Be @('/S')
        if ($Calls -eq 2) { $c[1].Args.Count | Should -Be 0; $c[1].Program | Should -BeExactly $c[0].Program }
        [Nivra.Bench.Ui]::MessageBoxes.Count | Should -Be 0
    }

    It 'takes 3010 from an .exe installer as success' {
        New-StandinProgram (Join-Path $Pack 'node-setup.exe') | Out-Null
        Mock Invoke-NivraProcess { 3010 }
        Install-Node
        Should -Invoke Invoke-NivraProcess -Times 1 -Exactly -ParameterFilter { $Arguments -ceq '/S' -and $Wait }
        [Nivra.Bench.Ui]::MessageBoxes.Count | Should -Be 0
    }

    It 'warns with the file when the installer cannot be started' {
        Write-BenchText (Join-Path $Pack 'node-setup.exe') 'not a program'
        Install-Node
        $m = @([Nivra.Bench.Ui]::MessageBoxes)
        $m | Should -HaveCount 1
        $m[0].Text.EndsWith([Environment]::NewLine + (Join-Path $Pack 'node-setup.exe')) | Should -BeTrue
        Get-PrereqCopies | Should -BeNullOrEmpty
    }

    It 'warns with the file, and runs nothing, when no copy can be made in the temporary folder' {
        Write-BenchText $Msi 'x'
        Write-BenchText (Join-Path $Root 'not-a-folder') 'x'
        $env:TEMP = Join-Path $Root 'not-a-folder/temp'
        Install-Node
        @(Get-BenchCalls 'msiexec') | Should -HaveCount 0
        Should -Invoke Get-AuthenticodeSignature -Times 0 -Exactly
        $m = @([Nivra.Bench.Ui]::MessageBoxes)
        $m | Should -HaveCount 1
        $m[0].Text | Should -BeLike 'نصب خودکار پیشنیاز انجام نشد.*'
    }

    It 'never runs an installer whose signature is <Status>' -ForEach @(
        @{ Status = 'NotSigned' }, @{ Status = 'HashMismatch' }, @{ Status = 'UnknownError' }, @{ Status = 'NotTrusted' }, @{ Status = 'throws' }, @{ Status = 'no signer' }
    ) {
        Write-BenchText $Msi 'x'
        Set-Signature $Status
        if ($Status -eq 'throws') { Mock Get-AuthenticodeSignature { throw 'no signature support' } }
        if ($Status -eq 'no signer') { Mock Get-AuthenticodeSignature { New-Object PSObject -Property @{ Status = 'Valid'; SignerCertificate = $null } } }
        Install-Node
        @(Get-BenchCalls 'msiexec') | Should -HaveCount 0
        $m = @([Nivra.Bench.Ui]::MessageBoxes)
        $m | Should -HaveCount 1
        $m[0].Text | Should -BeLike '*امضای دیجیتال*تأیید نشد*'
        $m[0].Text.Contains([Environment]::NewLine + $Msi + [Environment]::NewLine) | Should -BeTrue
        [int]$m[0].Icon | Should -Be ([int][System.Windows.Forms.MessageBoxIcon]::Warning)
        $btnMain.Text | Should -BeExactly 'نصب پیشنیاز'
        $btnMain.Enabled | Should -BeTrue
        [Nivra.Bench.Ui]::VisibleSet($progress) | Should -BeFalse
        Get-PrereqCopies | Should -BeNullOrEmpty
    }

    It 'refuses a valid signature by another signer: <Subject>' -ForEach @(
        @{ Subject = 'CN=Evil Software Ltd, O=Evil Software Ltd, C=US' }
        @{ Subject = 'CN=Evil Software Ltd, O=OpenJS Foundation, C=US' }
        @{ Subject = 'O=OpenJS Foundation, C=US' }
        @{ Subject = 'CN=OpenJS Foundation Tools, O=OpenJS Foundation' }
        @{ Subject = 'CN=openjs foundation, O=OpenJS Foundation' }
        @{ Subject = 'CN="Evil, CN=OpenJS Foundation", O=Evil' }
        @{ Subject = 'CN=Evil\, CN=OpenJS Foundation, O=Evil' }
        @{ Subject = 'OU=CN=OpenJS Foundation, CN=Evil' }
        @{ Subject = '' }
    ) {
        Write-BenchText $Msi 'x'
        Set-Signature 'Valid' $Subject
        Install-Node
        @(Get-BenchCalls 'msiexec') | Should -HaveCount 0
        $m = @([Nivra.Bench.Ui]::MessageBoxes)
        $m | Should -HaveCount 1
        $m[0].Text | Should -BeLike '*امضای دیجیتال*تأیید نشد*'
    }

    It 'runs an installer signed by the runtime''s publisher: <Subject>' -ForEach @(
        @{ Subject = 'CN=OpenJS Foundation, O=OpenJS Foundation, L=San Francisco, S=California, C=US' }
        @{ Subject = 'O=OpenJS Foundation, CN=OpenJS Foundation, C=US' }
        @{ Subject = 'CN="OpenJS Foundation", O=OpenJS Foundation' }
    ) {
        Write-BenchText $Msi 'x'
        Set-Signature 'Valid' $Subject
        Install-Node
        @(Get-BenchCalls 'msiexec') | Should -HaveCount 1
        [Nivra.Bench.Ui]::MessageBoxes.Count | Should -Be 0
    }

    It 'installs once automatically; after a failure the screen offers the install button instead' {
        Write-BenchText $Msi 'x'
        $env:NIVRA_BENCH_EXIT_MSIEXEC = '1603'
        $script:AutoTried = $false
        $form.Show()
        @(Get-BenchCalls 'msiexec') | Should -HaveCount 1
        $btnMain.Text | Should -BeExactly 'نصب پیشنیاز'
        $lblStatus.Text | Should -BeExactly 'در انتظار نصب پیشنیاز'
    }

    It 'shows the ready screen when the installation brought the runtime' {
        Write-BenchText $Msi 'x'
        Mock Invoke-NivraProcess { New-NodeAt $env:ProgramFiles 'v20.11.1' | Out-Null; 3010 }
        $script:AutoTried = $false
        $form.Show()
        $lblStatus.Text | Should -BeExactly 'پیشنیازها کامل است'
        $btnMain.Text | Should -BeExactly 'مرحله بعد  ◄'
    }

    It 'shows the screen again when the installer file has gone' {
        Mock Invoke-NivraProcess { }
        Install-Node
        Should -Invoke Invoke-NivraProcess -Times 0 -Exactly
        $lblStatus.Text | Should -BeExactly 'فایل نصبی یافت نشد'
    }
}
