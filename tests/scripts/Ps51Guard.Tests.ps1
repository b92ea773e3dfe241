# The Windows PowerShell 5.1 guard: what it catches, and every script of the repository.

BeforeDiscovery {
    . (Join-Path $PSScriptRoot 'Ps51Guard.ps1')
    $root = [System.IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../..'))
    $Scripts = @(Get-RepoScripts $root | ForEach-Object { @{ File = $_; Name = $_.Substring($root.Length + 1) } })
}

BeforeAll {
    . (Join-Path $PSScriptRoot 'Ps51Guard.ps1')
    $RepoRoot = [System.IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../..'))
}

Describe 'the 5.1 guard catches' {
    It '<Rule>: <Code>' -ForEach @(
        @{ Rule = 'parse-error'; Code = 'function f( { }' }
        @{ Rule = 'ternary'; Code = '$a = $b ? 1 : 2' }
        @{ Rule = 'null-coalescing'; Code = '$a = $b ?? 1' }
        @{ Rule = 'null-coalescing-assignment'; Code = '$a ??= 1' }
        @{ Rule = 'null-conditional'; Code = '${a}?.Length' }
        @{ Rule = 'null-conditional'; Code = '${a}?.Trim()' }
        @{ Rule = 'null-conditional'; Code = '${a}?[0]' }
        @{ Rule = 'pipeline-chain'; Code = 'Get-Item x && Remove-Item y' }
        @{ Rule = 'pipeline-chain'; Code = 'git fetch || exit 1' }
        @{ Rule = 'background-operator'; Code = 'Start-Sleep 1 &' }
        @{ Rule = 'clean-block'; Code = 'function f { process { } clean { } }' }
        @{ Rule = 'ps7-parameter'; Code = '1..3 | ForEach-Object -Parallel { $_ }' }
        @{ Rule = 'ps7-parameter'; Code = '1..3 | % -Parallel { $_ } -ThrottleLimit 2' }
        @{ Rule = 'ps7-parameter'; Code = '$j | ConvertFrom-Json -AsHashtable' }
        @{ Rule = 'ps7-parameter'; Code = '$j | ConvertFrom-Json -Depth 5' }
        @{ Rule = 'ps7-parameter'; Code = 'Get-Content -LiteralPath $p -AsByteStream' }
        @{ Rule = 'ps7-parameter'; Code = 'gc $p -AsB' }
        @{ Rule = 'ps7-parameter'; Code = 'Join-Path $a -AdditionalChildPath b, c' }
        @{ Rule = 'ps7-parameter'; Code = 'Join-Path $a b c' }
        @{ Rule = 'ps7-parameter'; Code = 'Split-Path $p -LeafBase' }
        @{ Rule = 'ps7-parameter'; Code = 'Invoke-WebRequest $u -SkipCertificateCheck' }
        @{ Rule = 'ps7-encoding'; Code = 'Set-Content -LiteralPath $p -Value 1 -Encoding utf8NoBOM' }
        @{ Rule = 'ps7-encoding'; Code = 'Out-File -FilePath $p -Encoding:utf8BOM' }
        @{ Rule = 'ps7-encoding'; Code = 'Get-Content $p -Encoding 65001' }
        @{ Rule = 'utf8-bom-write'; Code = 'Set-Content -LiteralPath $p -Value 1 -Encoding UTF8' }
        @{ Rule = 'utf8-bom-write'; Code = '$x | Out-File $p -Enc utf8' }
        @{ Rule = 'ps7-variable'; Code = 'if ($IsWindows) { }' }
        @{ Rule = 'ps7-variable'; Code = '$global:IsLinux' }
        @{ Rule = 'ps7-variable'; Code = '$PSStyle.OutputRendering = 1' }
        @{ Rule = 'ps7-command'; Code = '$t | Test-Json' }
        @{ Rule = 'ps7-command'; Code = 'Get-Error' }
        @{ Rule = 'netcore-member'; Code = '[System.IO.Path]::Join($a, $b)' }
        @{ Rule = 'netcore-member'; Code = '[Convert]::ToHexString($b)' }
        @{ Rule = 'netcore-type'; Code = '[System.Text.Json.JsonSerializer]::Serialize($x)' }
        @{ Rule = 'unicode-escape'; Code = '$s = "`u{0627}"' }
        @{ Rule = 'number-literal'; Code = '$n = 0b1010' }
        @{ Rule = 'number-literal'; Code = '$n = 10u' }
        @{ Rule = 'replace-scriptblock'; Code = '$s -replace "a", { $_.Value }' }
        @{ Rule = 'requires-version'; Code = '#requires -Version 7.2' }
    ) {
        $rules = @(Get-Ps51Finding -Text $Code | ForEach-Object { $_.Rule })
        $rules | Should -Contain $Rule
    }

    It 'nothing in code that 5.1 runs as it stands' {
        $ok = @'
param([string]$AppDir = '')
$a = if ($b) { 1 } else { 2 }
$x = $null
if ($null -eq $x) { $x = 1 }
$j = '{}' | ConvertFrom-Json
Get-Content -LiteralPath $p -Raw -Encoding UTF8
Get-Content -LiteralPath $p -Encoding Byte
[System.IO.File]::WriteAllText($p, 't', (New-Object System.Text.UTF8Encoding($false)))
Join-Path $a 'b'
[System.IO.Path]::Combine($a, 'b', 'c')
1..3 | ForEach-Object -Process { $_ } | Where-Object { $_ -gt 1 }
Get-Process | Sort-Object -Property Id -Descending
$s = "a`tb $($x.Length)"
$s -replace 'a', 'b'
Start-Process -FilePath 'x.exe' -ArgumentList '/S' -Wait
$IsWin = $true
'@
        Get-Ps51Finding -Text $ok | Should -BeNullOrEmpty
    }
}

Describe 'every script of the repository runs on Windows PowerShell 5.1' {
    It 'finds the scripts, the installer among them' {
        $all = @(Get-RepoScripts $RepoRoot)
        $all | Should -Contain ([System.IO.Path]::Combine($RepoRoot, 'setup', 'scripts', 'installer-gui.ps1'))
        @($all | Where-Object { $_ -like '*/.tools/*' }) | Should -BeNullOrEmpty
    }

    It '<Name>' -ForEach $Scripts {
        $found = @(Get-Ps51Finding -Path $File | ForEach-Object { '{0}:{1}: {2}: {3}' -f $Name, $_.Line, $_.Rule, $_.Text })
        $found | Should -BeNullOrEmpty
    }
}
