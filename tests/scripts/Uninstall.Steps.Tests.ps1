# The uninstall script's steps one by one: which folder may be removed, what
# reaches cmd.exe, emptying the folder, shortcuts, stopping the application,
# finding the runtime and running the worker.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    . (Join-Path $PSScriptRoot 'fixtures/uninstall/UninstallBench.ps1')
    $Root = New-BenchRoot
}

AfterAll { Remove-BenchRoot $Root }

Describe 'Get-RemovableAppFolder' {
    BeforeEach {
        New-UninstallMachine
        . $UninstallScript -AppDir $App
        Initialize-FolderIdentity | Should -BeTrue  # compiled below SystemRoot, once per process
        foreach ($v in @('SystemRoot', 'windir', 'ProgramFiles', 'ProgramFiles(x86)', 'ProgramW6432')) { [Environment]::SetEnvironmentVariable($v, $null) }
    }

    It 'accepts an application folder, given with or without a trailing separator' {
        Get-RemovableAppFolder $App $null | Should -BeExactly $App
        Get-RemovableAppFolder ($App + '/') $null | Should -BeExactly $App
        $odd = New-AppFolder (Join-Path $m "R&D ['x] 100% %TEMP%")
        Get-RemovableAppFolder $odd $null | Should -BeExactly $odd
    }

    It 'refuses <Name>' -ForEach @(
        @{ Name = 'a folder without bin/nivra.js (Downloads with files in it)'; Setup = { Write-BenchText (Join-Path $Downloads 'invoice.pdf') 'x'; $Downloads } }
        @{ Name = 'a folder that does not exist'; Setup = { Join-Path $m 'gone' } }
        @{ Name = 'an empty path'; Setup = { '' } }
        @{ Name = 'a relative path'; Setup = { New-AppFolder (Join-Path $m 'rel-app') | Out-Null; 'rel-app' } }
        @{ Name = 'the data root DBs'; Setup = { New-AppFolder $DBs } }
        @{ Name = 'a folder that holds DBs (the install root)'; Setup = { New-AppFolder $InstallRoot } }
        @{ Name = 'the Windows folder'; Setup = { $env:SystemRoot = $App; $App } }
        @{ Name = 'windir'; Setup = { $env:windir = $App; $App } }
        @{ Name = 'Program Files'; Setup = { $env:ProgramFiles = $App; $App } }
        @{ Name = 'Program Files (x86)'; Setup = { [Environment]::SetEnvironmentVariable('ProgramFiles(x86)', $App); $App } }
        @{ Name = 'the 64-bit Program Files'; Setup = { $env:ProgramW6432 = $App; $App } }
        @{ Name = 'the user profile'; Setup = { New-AppFolder $UserProfile } }
        @{ Name = 'Downloads holding the application files'; Setup = { New-AppFolder $Downloads } }
        @{ Name = 'Desktop holding the application files'; Setup = { New-AppFolder $Desktop } }
        @{ Name = 'Documents holding the application files'; Setup = { New-AppFolder (Join-Path $UserProfile 'Documents') } }
        @{ Name = 'a folder that holds the user profile'; Setup = { New-AppFolder $m } }
        @{ Name = 'a folder that holds the Windows folder'; Setup = { $env:SystemRoot = Join-Path $App 'Windows'; $App } }
    ) {
        Push-Location -LiteralPath $m
        try {
            $folder = & $Setup
            Get-RemovableAppFolder $folder $null | Should -BeNullOrEmpty
        } finally { Pop-Location }
    }

    It 'refuses the folders that the settings file names for data: <Key>' -ForEach @(
        @{ Key = 'installRoot'; Sub = '' }
        @{ Key = 'dbsRoot'; Sub = 'data' }
        @{ Key = 'backupDir'; Sub = 'data/company1/backup' }
        @{ Key = 'dbPath'; Sub = 'data/company1/db1/nivra.db' }
    ) {
        $cfg = New-Object PSObject -Property @{ $Key = (Join-Path $App $Sub) }
        Get-RemovableAppFolder $App $cfg | Should -BeNullOrEmpty
        $cfg = New-Object PSObject -Property @{ $Key = (Join-Path $DBs 'x') }
        Get-RemovableAppFolder $App $cfg | Should -BeExactly $App
    }

    It 'refuses a root: <Path>' -ForEach @(
        @{ Path = '/' }
        @{ Path = '//' }
    ) {
        Mock Test-NivraFile { $true }
        Get-RemovableAppFolder $Path $null | Should -BeNullOrEmpty
    }

    It 'takes a bare drive designation for the drive root, never for its current folder' {
        { Get-NivraFullPath 'C:' } | Should -Throw
        { Get-NivraFullPath 'C:App' } | Should -Throw
    }

    It 'compares folders without regard to case: <Inner> in <Outer> is <Want>' -ForEach @(
        @{ Inner = '/a/Users/ALI'; Outer = '/a/users/ali'; Want = $true }
        @{ Inner = '/a/users/ali/Downloads'; Outer = '/a/Users/Ali'; Want = $true }
        @{ Inner = '/a/users/ali2'; Outer = '/a/users/ali'; Want = $false }
        @{ Inner = '/a/users'; Outer = '/a/users/ali'; Want = $false }
    ) {
        Test-SameOrInside $Inner $Outer | Should -Be $Want
    }
}

Describe 'the folder identity helper' {
    BeforeAll { . $UninstallScript -AppDir 'x' }

    # Windows PowerShell 5.1 compiles Add-Type source with the .NET Framework
    # compiler, which knows C# 5 only.
    It 'compiles as C# 5' {
        $src = $FolderIdentitySource.Replace('namespace Nivra.Uninstall', 'namespace Nivra.Cs5Check')
        { Add-Type -TypeDefinition $src -CompilerOptions '-langversion:5' -ErrorAction Stop } | Should -Not -Throw
    }

    It 'resolves a chain of links and keeps a missing tail as written' {
        $m = Reset-BenchMachine $Root
        $real = New-BenchDir (Join-Path $m "واقعی ['x]")
        & ln -s -- $real (Join-Path $m 'a')
        & ln -s -- (Join-Path $m 'a') (Join-Path $m "b's")
        (Get-FolderIdentity (Join-Path $m "b's/x/../نیست/y")).Path | Should -BeExactly (Join-Path $real 'نیست/y')
    }
}

Describe 'compiling with administrator rights' {
    BeforeEach {
        New-UninstallMachine
        . $UninstallScript -AppDir $App
        $SystemTemp = New-BenchDir (Join-Path $env:SystemRoot 'Temp')
        $env:TMP = Join-Path $m 'user tmp'
        $env:TEMP = Join-Path $m 'user temp'
        $script:seen = $null
    }

    It 'compiles in a fresh folder below %SystemRoot%\Temp, then removes it and gives the user''s folders back' {
        Mock Add-Type {
            Write-BenchText (Join-Path $env:TMP 'compiled.dll') 'x'
            $script:seen = @{ TMP = $env:TMP; TEMP = $env:TEMP }
        }
        Invoke-NivraCompile 'public static class Probe {}'
        Should -Invoke Add-Type -Times 1 -Exactly -ParameterFilter { $TypeDefinition -eq 'public static class Probe {}' }
        [System.IO.Path]::GetDirectoryName($seen.TMP) | Should -BeExactly $SystemTemp
        [System.IO.Path]::GetFileName($seen.TMP) | Should -Match '^Nivra-Uninstall-[0-9a-f]{32}$'
        $seen.TEMP | Should -BeExactly $seen.TMP
        Test-Path -LiteralPath $seen.TMP | Should -BeFalse
        $env:TMP | Should -BeExactly (Join-Path $m 'user tmp')
        $env:TEMP | Should -BeExactly (Join-Path $m 'user temp')
    }

    It 'gives the folders back and removes its own when the compiler fails' {
        Mock Add-Type { $script:seen = $env:TMP; throw 'CS1002: ; expected' }
        { Invoke-NivraCompile 'class {' } | Should -Throw '*CS1002*'
        Test-Path -LiteralPath $seen | Should -BeFalse
        $env:TMP | Should -BeExactly (Join-Path $m 'user tmp')
        $env:TEMP | Should -BeExactly (Join-Path $m 'user temp')
    }

    It 'compiles nothing without <Case>, so the folder helper is missing and every folder is refused' -ForEach @(
        @{ Case = 'SystemRoot'; Break = { $env:SystemRoot = $null } }
        @{ Case = '%SystemRoot%\Temp'; Break = { Remove-Item -LiteralPath $SystemTemp -Recurse -Force } }
    ) {
        Mock Add-Type { }
        . $Break
        { Invoke-NivraCompile 'public static class Probe {}' } | Should -Throw
        Should -Invoke Add-Type -Times 0
        $env:TMP | Should -BeExactly (Join-Path $m 'user tmp')
    }
}

Describe 'Windows spellings of one folder' {
    BeforeAll { . $UninstallScript -AppDir 'x' }

    # The test bench runs on Linux, so these spellings are checked as text;
    # on Windows the final-path query collapses links, subst drives and short
    # names as well, which no text rule can.
    It '<In> is spelled plainly as <Out>' -ForEach @(
        @{ In = '\\?\C:\NivraSoft\App'; Out = 'C:\NivraSoft\App' }
        @{ In = '\\.\C:\NivraSoft\App'; Out = 'C:\NivraSoft\App' }
        @{ In = '//?/D:/NivraSoft/App'; Out = 'D:/NivraSoft/App' }
        @{ In = '\\?\UNC\server\share\App'; Out = '\\server\share\App' }
        @{ In = '\\localhost\C$\Users\Ali'; Out = 'C:\Users\Ali' }
        @{ In = '\\LOCALHOST\d$'; Out = 'd:\' }
        @{ In = '\\127.0.0.1\C$\Windows'; Out = 'C:\Windows' }
        @{ In = '\\?\UNC\localhost\C$\Users'; Out = 'C:\Users' }
        @{ In = '\\server\C$\Users'; Out = '\\server\C$\Users' }
        @{ In = '\\localhost\share\Users'; Out = '\\localhost\share\Users' }
        @{ In = "D:\R&D ['x] 100%\App"; Out = "D:\R&D ['x] 100%\App" }
    ) {
        ConvertTo-NivraPlainPath $In | Should -BeExactly $Out
    }

    It 'an administrative share of this computer by its name is its drive' {
        $env:COMPUTERNAME = 'PC-حسابداری'
        try { ConvertTo-NivraPlainPath '\\pc-حسابداری\E$\NivraSoft' | Should -BeExactly 'E:\NivraSoft' }
        finally { Remove-Item Env:COMPUTERNAME }
    }

    It 'on Windows <Path> is fully qualified: <Want>' -ForEach @(
        @{ Path = 'C:\NivraSoft\App'; Want = $true }
        @{ Path = 'c:/NivraSoft'; Want = $true }
        @{ Path = '\\server\share\App'; Want = $true }
        @{ Path = '\NivraSoft\App'; Want = $false }
        @{ Path = '/NivraSoft/App'; Want = $false }
        @{ Path = 'C:NivraSoft\App'; Want = $false }
        @{ Path = 'NivraSoft\App'; Want = $false }
        @{ Path = '\\\x'; Want = $false }
    ) {
        Test-NivraFullyQualified $Path ([char]'\') | Should -Be $Want
    }
}

Describe 'Remove-AppFiles' {
    BeforeEach { New-UninstallMachine; . $UninstallScript -AppDir $App }

    It 'keeps <Name> and removes everything else, hidden entries too' -ForEach @(
        @{ Name = 'Uninstall.exe' }
        @{ Name = 'UNINSTALL.EXE' }
        @{ Name = 'uninstall.Exe' }
    ) {
        Remove-Item -LiteralPath (Join-Path $App 'Uninstall.exe')
        Write-BenchText (Join-Path $App $Name) 'launcher'
        [System.IO.File]::SetAttributes((Join-Path $App 'package.json'), [System.IO.FileAttributes]::ReadOnly)
        Remove-AppFiles $App
        Get-EntryNames $App | Should -Be @($Name)
    }

    It 'removes a link inside the folder without touching what it points to' {
        $data = Join-Path $DBs 'company1'
        & ln -s -- $data (Join-Path $App 'data-link')
        & ln -s -- (Join-Path $data 'db1/nivra.db') (Join-Path $App 'db-link')
        $before = Get-TreeListing $DBs
        Remove-AppFiles $App
        Get-EntryNames $App | Should -Be @('Uninstall.exe')
        Get-TreeListing $DBs | Should -Be $before
    }

    It 'goes on with the next entry when one cannot be removed' {
        Mock Remove-NivraEntry { if ($Path -like '*bin') { throw 'in use' } else { Remove-Item -LiteralPath $Path -Recurse -Force } }
        @(Remove-AppFiles $App) | Should -Be @('bin: in use')
        Get-EntryNames $App | Should -Be @('bin', 'Uninstall.exe')
    }

    It 'does nothing for a folder that is empty text or missing' {
        { Remove-AppFiles '' } | Should -Not -Throw
        { Remove-AppFiles (Join-Path $m 'gone') } | Should -Not -Throw
    }
}

Describe 'Remove-Shortcuts' {
    BeforeEach {
        New-UninstallMachine
        . $UninstallScript -AppDir $App
        Mock Get-ShortcutFolders { @($Desktop, $Programs) }
    }

    It 'removes both names from both folders and nothing else' {
        Set-Shortcuts -Desktop -Programs
        Remove-Shortcuts
        Get-EntryNames $Desktop | Should -Be @('نیورا - کپی.lnk')
        Get-EntryNames $Programs | Should -Be @('نیورا - کپی.lnk')
    }

    It 'removes shortcuts that are only in the programs folder, and misses none that are absent' {
        Set-Shortcuts -Programs
        { Remove-Shortcuts } | Should -Not -Throw
        Get-EntryNames $Programs | Should -Be @('نیورا - کپی.lnk')
        Get-EntryNames $Desktop | Should -BeNullOrEmpty
    }
}

Describe 'Stop-Nivra' {
    BeforeEach {
        New-UninstallMachine
        . $UninstallScript -AppDir $App
        $script:stopped = New-Object System.Collections.Generic.List[int]
        Mock Stop-Process { $script:stopped.Add($Id[0]) }
        Mock Wait-NivraPause { }
        Mock Get-NetTCPConnection {
            @(
                (New-Object PSObject -Property @{ LocalPort = 8787; State = 'Listen'; OwningProcess = 101 }),
                (New-Object PSObject -Property @{ LocalPort = 8787; State = 'Listen'; OwningProcess = 101 }),
                (New-Object PSObject -Property @{ LocalPort = 8787; State = 'Listen'; OwningProcess = 0 })
            )
        }
        Mock Get-CimInstance {
            @(
                (New-Object PSObject -Property @{ Name = 'node.exe'; ProcessId = 202; CommandLine = '"C:\Program Files\nodejs\node.exe" D:\NivraSoft\App\bin\nivra.js' }),
                (New-Object PSObject -Property @{ Name = 'Node.EXE'; ProcessId = 203; CommandLine = 'node BIN\NIVRA.JS --port 9000' }),
                (New-Object PSObject -Property @{ Name = 'node.exe'; ProcessId = 303; CommandLine = 'node other-app.js' }),
                (New-Object PSObject -Property @{ Name = 'notepad.exe'; ProcessId = 404; CommandLine = 'notepad D:\NivraSoft\App\bin\nivra.js' }),
                (New-Object PSObject -Property @{ Name = 'node.exe'; ProcessId = 505; CommandLine = 'node nivraXjs' }),
                (New-Object PSObject -Property @{ Name = 'svchost.exe'; ProcessId = 606; CommandLine = $null })
            )
        }
    }

    It 'stops the listener on 8787 (not node), node processes running nivra.js (not listening), and no others' {
        Stop-Nivra
        @($stopped | Sort-Object) | Should -Be @(101, 202, 203)
        Should -Invoke Stop-Process -Times 3 -Exactly -ParameterFilter { $Force }
        Should -Invoke Get-NetTCPConnection -Times 1 -Exactly -ParameterFilter { $LocalPort -eq 8787 -and $State -eq 'Listen' }
        Should -Invoke Get-CimInstance -Times 1 -Exactly -ParameterFilter { $ClassName -eq 'Win32_Process' }
        Should -Invoke Wait-NivraPause -Times 1 -Exactly -ParameterFilter { $Milliseconds -eq 600 }
    }

    It 'goes on when the connection list is not available or a process cannot be stopped' {
        Mock Get-NetTCPConnection { throw 'no such cmdlet on this machine' }
        Mock Stop-Process { $script:stopped.Add($Id[0]); throw 'access denied' }
        { Stop-Nivra } | Should -Not -Throw
        @($stopped | Sort-Object) | Should -Be @(202, 203)
        Should -Invoke Wait-NivraPause -Times 1 -Exactly
    }
}

Describe 'Find-Node' {
    BeforeEach { New-UninstallMachine; . $UninstallScript -AppDir $App }

    It 'takes node from the search path first' {
        New-StandinProgram (Join-Path $env:ProgramFiles 'nodejs/node.exe') | Out-Null
        Find-Node | Should -BeExactly (Join-Path $BenchBin 'node')
    }

    It 'then <Var>\nodejs\node.exe' -ForEach @(
        @{ Var = 'ProgramFiles' }
        @{ Var = 'ProgramFiles(x86)' }
    ) {
        Set-PathWithoutNode
        [Environment]::SetEnvironmentVariable($Var, (New-BenchDir (Join-Path $m "PF $Var")))
        $exe = New-StandinProgram (Join-Path ([Environment]::GetEnvironmentVariable($Var)) 'nodejs/node.exe')
        Find-Node | Should -BeExactly $exe
    }

    It 'gives nothing when there is none' {
        Set-PathWithoutNode
        Find-Node | Should -BeNullOrEmpty
    }
}

Describe 'Format-NivraArgument' {
    BeforeAll { . $UninstallScript -AppDir 'x' }

    It '<In> becomes <Out>' -ForEach @(
        @{ In = 'C:\NivraSoft\App'; Out = 'C:\NivraSoft\App' }
        @{ In = "D:\پوشه کاربر ['x] 100%"; Out = """D:\پوشه کاربر ['x] 100%""" }
        @{ In = 'C:\a b\'; Out = '"C:\a b\\"' }
        @{ In = 'a"b'; Out = '"a\"b"' }
        @{ In = 'a\\"b c'; Out = '"a\\\\\"b c"' }
        @{ In = ''; Out = '""' }
    ) {
        Format-NivraArgument $In | Should -BeExactly $Out
    }
}
