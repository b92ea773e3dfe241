# Copy and unpack: folders, the update package near the incoming application, the
# unpacker (hostile archives included), the copier and the version reader.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    . (Join-Path $PSScriptRoot 'fixtures/installer/InstallerBench.ps1')
    $Root = New-BenchRoot
    function Get-UnpackFolders { @([System.IO.Directory]::GetDirectories($env:TEMP, 'nivra-unpack-*')) }
}

AfterAll { Remove-BenchRoot $Root }

Describe 'Ensure-Dir' {
    BeforeEach { $M = New-InstallMachine $Root; . $InstallerScript -AppDir $M.App -PackDir $M.Pack }

    It 'creates a folder with every missing parent, exactly as named' {
        $p = Join-Path $M.Machine "a [b]/c d 100%/e'f"
        Ensure-Dir $p
        [System.IO.Directory]::Exists($p) | Should -BeTrue
        [System.IO.Directory]::Exists((Join-Path $M.Machine 'a b')) | Should -BeFalse
    }
    It 'takes an existing folder and an empty path without error' {
        { Ensure-Dir $M.App; Ensure-Dir '' } | Should -Not -Throw
    }
}

Describe 'Find-PayloadZip' {
    BeforeEach { $M = New-InstallMachine $Root }

    It 'takes the last by name of the matching plain files, in any letter case' {
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        foreach ($n in @('Nivra-Update-Package-1.2.0.zip', 'nivra-update-package-1.3.0.ZIP', 'Nivra-Update-Package-1.1.zip.sha256', 'Other-1.9.zip')) { Write-BenchText (Join-Path $M.Pack $n) 'x' }
        New-BenchDir (Join-Path $M.Pack 'Nivra-Update-Package-9.zip') | Out-Null
        Find-PayloadZip $AppDir $PackDir | Should -BeExactly (Join-Path $M.Pack 'nivra-update-package-1.3.0.ZIP')
    }
    It 'searches PackDir, then AppDir, then its parent' {
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Write-BenchText (Join-Path $M.Users 'Nivra-Update-Package-3.zip') 'x'
        Find-PayloadZip $AppDir $PackDir | Should -BeExactly (Join-Path $M.Users 'Nivra-Update-Package-3.zip')
        Write-BenchText (Join-Path $M.App 'Nivra-Update-Package-1.zip') 'x'
        Find-PayloadZip $AppDir $PackDir | Should -BeExactly (Join-Path $M.App 'Nivra-Update-Package-1.zip')
        Write-BenchText (Join-Path $M.Pack 'Nivra-Update-Package-0.zip') 'x'
        Find-PayloadZip $AppDir $PackDir | Should -BeExactly (Join-Path $M.Pack 'Nivra-Update-Package-0.zip')
    }
    It 'gives nothing when no folder has one' {
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        Find-PayloadZip $AppDir $PackDir | Should -BeNullOrEmpty
    }
}

Describe 'Copy-Nivra' {
    BeforeEach { $M = New-InstallMachine $Root; . $InstallerScript -AppDir $M.App -PackDir $M.Pack }

    It 'runs robocopy.exe from the Path when System32 has none, with the exact arguments, trailing backslashes removed' {
        $dst = Join-Path $M.Machine "Dest [x] 100%/NivraSoft/App"
        Copy-Nivra ($M.App + '\\') ($dst + '\')
        $call = @(Get-BenchCalls 'robocopy')
        $call.Count | Should -Be 1
        $call[0].Program | Should -BeExactly (Join-Path $BenchBin 'robocopy.exe')
        $call[0].Args | Should -Be (@($M.App, $dst) + $CopyArgsTail)
    }
    It 'creates a destination that does not exist yet, with its parents' {
        $dst = Join-Path $M.Machine "new [x]/NivraSoft/App"
        Copy-Nivra $M.App $dst
        [System.IO.Directory]::Exists($dst) | Should -BeTrue
    }
    It 'runs %SystemRoot%\System32\robocopy.exe when it is there' {
        $rc = New-StandinProgram (Join-Path $env:SystemRoot 'System32/robocopy.exe')
        Copy-Nivra $M.App (Join-Path $M.Machine 'D')
        @(Get-BenchCalls 'robocopy')[0].Program | Should -BeExactly $rc
    }
    It 'never runs a robocopy.exe planted in the working folder, reached through <Case>' -ForEach @(
        @{ Case = 'a "." entry of the Path'; Entry = '.' }
        @{ Case = 'a relative entry of the Path'; Entry = 'bin' }
        @{ Case = 'an empty entry of the Path'; Entry = '' }
    ) {
        New-StandinProgram (Join-Path $M.Pack 'robocopy.exe') | Out-Null
        New-StandinProgram (Join-Path $M.Pack 'bin/robocopy.exe') | Out-Null
        $env:PATH = $Entry + [System.IO.Path]::PathSeparator + '/bin'
        # the pack folder is the working folder of the process, as Setup starts it
        $cwd = [System.IO.Directory]::GetCurrentDirectory()
        [System.IO.Directory]::SetCurrentDirectory($M.Pack)
        Push-Location -LiteralPath $M.Pack
        try {
            { Copy-Nivra $M.App (Join-Path $M.Machine 'D') } | Should -Throw
        } finally { Pop-Location; [System.IO.Directory]::SetCurrentDirectory($cwd) }
        @(Get-BenchCalls 'robocopy').Count | Should -Be 0
    }
    It 'counts exit code <Code> as success' -ForEach @(@{ Code = 0 }, @{ Code = 1 }, @{ Code = 2 }, @{ Code = 3 }, @{ Code = 7 }) {
        $env:NIVRA_BENCH_EXIT_ROBOCOPY = [string]$Code
        { Copy-Nivra $M.App (Join-Path $M.Machine 'D') } | Should -Not -Throw
    }
    It 'throws the copier text with exit code <Code>' -ForEach @(@{ Code = 8 }, @{ Code = 16 }) {
        $env:NIVRA_BENCH_EXIT_ROBOCOPY = [string]$Code
        { Copy-Nivra $M.App (Join-Path $M.Machine 'D') } | Should -Throw -ExpectedMessage ('کپی فایلها ناموفق بود (کد {0}).' -f $Code)
    }
    It 'reads and discards the copier output' {
        New-StandinProgram (Join-Path $env:SystemRoot 'System32/robocopy.exe') -Output ('x' * 300000) | Out-Null
        $out = Copy-Nivra $M.App (Join-Path $M.Machine 'D')
        $out | Should -BeNullOrEmpty
    }
}

Describe 'Copy-Nivra against a robocopy that copies for real' {
    BeforeEach {
        $M = New-InstallMachine $Root
        Use-RealRobocopy $M.Machine
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
    }

    It 'copies the tree, empty folders included, without node_modules, .git, Prerequisites and Setup.exe, and keeps what the destination had' {
        New-BenchApp $M.App -Icon -Firewall 'x' -Extras | Out-Null
        Write-BenchText (Join-Path $M.App "data ['q'] 100%.txt") 'new'
        $dst = Join-Path $M.Machine 'Root [1]/NivraSoft/App'
        Write-BenchText (Join-Path $dst 'node_modules/kept/index.js') 'installed dep'
        Write-BenchText (Join-Path $dst 'old-only.txt') 'old'
        Write-BenchText (Join-Path $dst 'Nivra.vbs') 'old launcher'
        Copy-Nivra $M.App $dst
        Get-BenchTree $dst | Should -Be @(
            'Nivra.vbs', 'bin/', 'bin/nivra.js', "data ['q'] 100%.txt", 'empty folder/', 'lib/',
            'node_modules/', 'node_modules/kept/', 'node_modules/kept/index.js', 'old-only.txt',
            'package.json', 'public/', 'public/icon.ico', 'tools/', 'tools/firewall.ps1')
        [System.IO.File]::ReadAllText((Join-Path $dst 'Nivra.vbs')) | Should -BeExactly "' launcher"
        [System.IO.File]::ReadAllText((Join-Path $dst 'node_modules/kept/index.js')) | Should -BeExactly 'installed dep'
        @(Get-BenchCalls 'robocopy')[0].Args | Should -Be (@($M.App, $dst) + $CopyArgsTail)
    }
    It 'fails with the copier text when the source is missing (robocopy 16)' {
        { Copy-Nivra (Join-Path $M.Machine 'missing') (Join-Path $M.Machine 'D') } | Should -Throw -ExpectedMessage 'کپی فایلها ناموفق بود (کد 16).'
    }
}

Describe 'Expand-Payload' {
    BeforeEach {
        $M = New-InstallMachine $Root
        Use-RealRobocopy $M.Machine
        . $InstallerScript -AppDir $M.App -PackDir $M.Pack
        $Dest = Join-Path $M.Machine "Inst ['x']/NivraSoft/App"
        $Zip = Join-Path $M.Pack 'Nivra-Update-Package-1.2.0.zip'
    }

    It 'installs a package whose files sit <Layout>' -ForEach @(
        @{ Layout = 'under a top folder Nivra'; Prefix = 'Nivra/' }
        @{ Layout = 'at its top'; Prefix = '' }
        @{ Layout = 'deeper under another folder'; Prefix = 'pkg/build 1/' }
    ) {
        $entries = [ordered]@{}
        $entries[$Prefix + 'package.json'] = '{"version":"1.2.0"}'
        $entries[$Prefix + 'bin/nivra.js'] = '// server'
        $entries[$Prefix + 'Nivra.vbs'] = 'vbs'
        $entries[$Prefix + 'node_modules/x/i.js'] = 'dep'
        $entries[$Prefix + 'docs/'] = ''
        New-BenchZip $Zip $entries | Out-Null
        Expand-Payload $Zip $Dest
        Get-BenchTree $Dest | Should -Be @('Nivra.vbs', 'bin/', 'bin/nivra.js', 'docs/', 'package.json')
        Get-UnpackFolders | Should -BeNullOrEmpty
        $call = @(Get-BenchCalls 'robocopy')[0]
        $suffix = ''
        if ($Prefix) { $suffix = $Sep + $Prefix.TrimEnd('/').Replace('/', $Sep) }
        $call.Args[0] | Should -Match ('nivra-unpack-[0-9a-f]{32}' + [regex]::Escape($suffix) + '$')
    }
    It 'takes the folder above the first bin holding nivra.js, passing over a nivra.js elsewhere' {
        New-BenchZip $Zip ([ordered]@{ 'a/readme.txt' = 'r'; 'b/lib/nivra.js' = 'x'; 'z/App/bin/nivra.js' = 's'; 'z/App/package.json' = '{}' }) | Out-Null
        Expand-Payload $Zip $Dest
        Get-BenchTree $Dest | Should -Be @('bin/', 'bin/nivra.js', 'package.json')
    }
    It 'refuses a package without bin/nivra.js and leaves no unpack folder' {
        New-BenchZip $Zip ([ordered]@{ 'Nivra/package.json' = '{}'; 'Nivra/lib/nivra.js' = 'x' }) | Out-Null
        { Expand-Payload $Zip $Dest } | Should -Throw -ExpectedMessage 'ساختار فایل برنامه ناقص است.'
        Get-UnpackFolders | Should -BeNullOrEmpty
        @(Get-BenchCalls 'robocopy').Count | Should -Be 0
    }
    It 'removes its unpack folder when the copy fails' {
        New-BenchZip $Zip ([ordered]@{ 'bin/nivra.js' = 's' }) | Out-Null
        Mock Copy-Nivra { throw 'کپی فایلها ناموفق بود (کد 8).' }
        { Expand-Payload $Zip $Dest } | Should -Throw -ExpectedMessage 'کپی فایلها ناموفق بود (کد 8).'
        Get-UnpackFolders | Should -BeNullOrEmpty
    }
    It 'removes its unpack folder when the archive is damaged' {
        Write-BenchText $Zip 'not a zip'
        { Expand-Payload $Zip $Dest } | Should -Throw
        Get-UnpackFolders | Should -BeNullOrEmpty
    }
    It 'uses a new unpack folder named by 32 hex digits each time' {
        New-BenchZip $Zip ([ordered]@{ 'bin/nivra.js' = 's' }) | Out-Null
        Expand-Payload $Zip $Dest
        Expand-Payload $Zip $Dest
        $src = @(Get-BenchCalls 'robocopy' | ForEach-Object { $_.Args[0] })
        $src.Count | Should -Be 2
        $src[0] | Should -Not -Be $src[1]
        foreach ($s in $src) { [System.IO.Path]::GetFileName($s) | Should -Match '^nivra-unpack-[0-9a-f]{32}$' }
    }

    It 'never writes outside its unpack folder: refuses the entry <Name>' -ForEach @(
        @{ Name = '../evil.txt' }
        @{ Name = 'bin/../../evil.txt' }
        @{ Name = '..\evil.txt' }
        @{ Name = 'a\..\..\evil.txt' }
        @{ Name = '/evil.txt' }
        @{ Name = '\evil.txt' }
        @{ Name = '\\server\share\evil.txt' }
        @{ Name = 'C:/evil.txt' }
        @{ Name = 'C:evil.txt' }
        @{ Name = 'bin/nivra.js:stream' }
        @{ Name = '.../evil.txt' }
        @{ Name = 'a/.. /evil.txt' }
    ) {
        $entries = [ordered]@{ 'bin/nivra.js' = 's'; 'package.json' = '{}' }
        $entries[$Name] = 'evil'
        New-BenchZip $Zip $entries | Out-Null
        $before = @(Get-BenchTree $M.Machine)
        { Expand-Payload $Zip $Dest } | Should -Throw -ExpectedMessage ('*' + 'بسته برنامه نام فایل نامعتبری دارد و استخراج نشد' + '*')
        Get-UnpackFolders | Should -BeNullOrEmpty
        @(Get-BenchTree $M.Machine) | Should -Be $before
        @(Get-BenchCalls 'robocopy').Count | Should -Be 0
    }
}

Describe 'Get-PkgVersion' {
    BeforeEach { $M = New-InstallMachine $Root; . $InstallerScript -AppDir $M.App -PackDir $M.Pack }

    It 'gives <Want> for <Case>' -ForEach @(
        @{ Case = 'a version'; Text = '{"version":"1.10.0"}'; Want = '1.10.0' }
        @{ Case = 'a byte-order mark'; Text = ([string][char]0xFEFF + '{"version":"2.0"}'); Want = '2.0' }
        @{ Case = 'a number'; Text = '{"version":3}'; Want = '3' }
        @{ Case = 'no version'; Text = '{"name":"nivra"}'; Want = '' }
        @{ Case = 'broken JSON'; Text = '{"version":'; Want = $null }
    ) {
        Write-BenchText (Join-Path $M.App 'package.json') $Text
        $v = Get-PkgVersion $M.App
        if ($null -eq $Want) { $v | Should -BeNullOrEmpty; ($null -eq $v) | Should -BeTrue }
        else { $v | Should -BeExactly $Want; $v.GetType().Name | Should -Be 'String' }
    }
    It 'gives nothing without package.json or without a folder' {
        (Get-PkgVersion $M.App) -eq $null | Should -BeTrue
        (Get-PkgVersion '') -eq $null | Should -BeTrue
    }
}
