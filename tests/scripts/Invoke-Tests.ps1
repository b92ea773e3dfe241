# Runs every *.Tests.ps1 under tests/scripts with the pinned Pester and prints
# the closing count line. Started by run.sh with the bench's PowerShell.
$ErrorActionPreference = 'Stop'
$here = $PSScriptRoot
$root = [System.IO.Path]::GetFullPath([System.IO.Path]::Combine($here, '..', '..'))
$pester = [System.IO.Path]::Combine($root, '.tools', 'nuget', 'pester', '5.7.1', 'tools', 'Pester.psd1')
try {
    Import-Module -Name $pester -Force
    $config = New-PesterConfiguration
    $config.Run.Path = $here
    $config.Run.PassThru = $true
    $config.Run.Exit = $false
    $config.Output.Verbosity = 'Detailed'
    $config.Output.StackTraceVerbosity = 'Filtered'
    $result = Invoke-Pester -Configuration $config
} catch {
    Write-Host ('The test run broke: ' + $_)
    Write-Host '0 passed, 1 failed'
    exit 1
}
$failed = $result.FailedCount + $result.FailedBlocksCount + $result.FailedContainersCount
Write-Host ''
Write-Host ('{0} passed, {1} failed, {2} skipped' -f $result.PassedCount, $failed, $result.SkippedCount)
if ($failed -gt 0 -or $result.Result -ne 'Passed' -or $result.PassedCount -eq 0) { exit 1 }
exit 0
