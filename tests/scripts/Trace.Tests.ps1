# Failures that the scripts pass over for the user still leave one line each
# in the error stream (the run log), and stay passed over: nothing escapes,
# not even where the caller's error action is Stop, and what the user gets is
# unchanged.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    $UninstallScript = [System.IO.Path]::Combine($RepoRoot, 'uninstall', 'scripts', 'uninstall-gui.ps1')
    $Root = New-BenchRoot
    $Missing = Join-Path $Root 'no such folder'
}

AfterAll { Remove-BenchRoot $Root }

Describe 'a failure passed over' {
    BeforeEach {
        Reset-BenchMachine $Root | Out-Null
    }

    It '<Script>, <Function>: <Case>' -ForEach @(
        @{ Script = 'installer'; Function = 'Open-NodeDownloadPage'; Case = 'no program opens the page'
            Arrange = { Mock Invoke-NivraProcess { throw 'no program for https' } }
            Act = { Open-NodeDownloadPage }; Result = @(); Why = @('no program for https') }
        @{ Script = 'installer'; Function = 'Start-AndClose'; Case = 'the start fails, the window still closes'
            Arrange = { Mock Start-NivraApp { throw "launcher`r`nis gone" }; Mock Close-NivraWindow { 'closed' } }
            Act = { Start-AndClose }; Result = @('closed'); Why = @('launcher is gone') }
        @{ Script = 'installer'; Function = 'Find-NivraBinRoot'; Case = 'a folder that cannot be listed'
            Arrange = { }
            Act = { Find-NivraBinRoot $Missing }; Result = @(); Why = @('*Could not find*', '*Could not find*') }
        @{ Script = 'installer'; Function = 'Hide-HScroll'; Case = 'each of the six without a window'
            Arrange = { }
            Act = { Hide-HScroll }; Result = @(); Why = @('*', '*', '*', '*', '*', '*') }
        @{ Script = 'uninstall'; Function = 'Remove-Shortcuts'; Case = 'each link that cannot be deleted'
            Arrange = {
                $desk = New-BenchDir (Join-Path $Root 'desk')
                Write-BenchText (Join-Path $desk 'نیورا.lnk') 'x'
                Write-BenchText (Join-Path $desk 'حذف نیورا.lnk') 'x'
                Mock Get-ShortcutFolders { @($desk) }
                Mock Remove-Item { throw 'held by another process' }
            }
            Act = { Remove-Shortcuts }; Result = @(); Why = @('held by another process', 'held by another process') }
        @{ Script = 'uninstall'; Function = 'Remove-NivraConfig'; Case = 'a settings file that cannot be deleted'
            Arrange = {
                $env:APPDATA = New-BenchDir (Join-Path $Root 'roaming')
                Write-BenchText (Join-Path $env:APPDATA 'Nivra/config.json') '{}'
                Mock Remove-Item { throw 'access denied' }
            }
            Act = { Remove-NivraConfig }; Result = @(); Why = @('access denied') }
    ) {
        if ($Script -eq 'installer') { . $InstallerScript } else { . $UninstallScript }
        . $Arrange
        $ErrorActionPreference = 'Stop'
        $all = @(. $Act 2>&1)
        $ErrorActionPreference = 'Continue'
        $traces = @($all | Where-Object { $_ -is [System.Management.Automation.ErrorRecord] })
        @($all | Where-Object { $_ -isnot [System.Management.Automation.ErrorRecord] }) | Should -Be $Result
        $traces | Should -HaveCount $Why.Count
        for ($i = 0; $i -lt $Why.Count; $i++) {
            $text = [string]$traces[$i]
            $text | Should -Match ('^passed over in ' + [regex]::Escape($Function) + ' \(line \d+\): ')
            $text | Should -Not -Match '[\r\n]'
            $text.Substring($text.IndexOf('): ') + 3) | Should -BeLike $Why[$i]
        }
    }
}
