# The helpers that the installer and the uninstall script both carry: what
# the guard catches, and the two scripts themselves.

BeforeAll {
    . (Join-Path $PSScriptRoot 'SharedHelpers.ps1')
    $root = [System.IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../..'))
    $InstallerScript = [System.IO.Path]::Combine($root, 'setup', 'scripts', 'installer-gui.ps1')
    $UninstallScript = [System.IO.Path]::Combine($root, 'uninstall', 'scripts', 'uninstall-gui.ps1')
    function Read-Script { param([string]$Path) [System.IO.File]::ReadAllText($Path) }
    # Pieces of two small scripts, and the lists they are held to.
    $join = "function Join-X {`n    param([string[]]`$Parts)`n    return (`$Parts -join '\')`n}"
    $Pieces = @{
        Join = $join
        JoinSlash = $join.Replace("'\'", "'/'")
        JoinLonger = $join.Replace('return', '$x = 1; return')
        JoinCase = $join.Replace('$Parts -join', '$parts -join')
        JoinCrLf = $join.Replace("`n", "`r`n")
        FindA = 'function Find-Y { return @{ Path = $p } }'
        FindB = 'function Find-Y { return $p }'
        Z1 = 'function Get-Z { 1 }'
        Z2 = 'function Get-Z { 2 }'
    }
    $Lists = @{ Identical = @('Join-X'); NamedAlike = @('Find-Y') }
    function Get-Finding {
        param([string[]]$Ins, [string[]]$Uni)
        $a = @($Ins | ForEach-Object { $Pieces[$_] }) -join "`n"
        $b = @($Uni | ForEach-Object { $Pieces[$_] }) -join "`n"
        @(Get-SharedHelperFinding -Installer $a -Uninstall $b @Lists | ForEach-Object { $_.Rule + ' ' + $_.Name })
    }
}

Describe 'the shared-helper guard catches' {
    It '<Rule> <Name>: <Case>' -ForEach @(
        @{ Rule = 'missing'; Name = 'Join-X'; Case = 'the uninstall script lacks it'; Ins = @('Join', 'FindA'); Uni = @('FindB') }
        @{ Rule = 'missing'; Name = 'Join-X'; Case = 'the installer lacks it'; Ins = @('FindA'); Uni = @('Join', 'FindB') }
        @{ Rule = 'drifted'; Name = 'Join-X'; Case = 'one character changed'; Ins = @('Join', 'FindA'); Uni = @('JoinSlash', 'FindB') }
        @{ Rule = 'drifted'; Name = 'Join-X'; Case = 'a statement added'; Ins = @('Join', 'FindA'); Uni = @('JoinLonger', 'FindB') }
        @{ Rule = 'drifted'; Name = 'Join-X'; Case = 'the letter case of a variable'; Ins = @('Join', 'FindA'); Uni = @('JoinCase', 'FindB') }
        @{ Rule = 'named-alike'; Name = 'Get-Z'; Case = 'a new helper of one name in both'; Ins = @('Join', 'FindA', 'Z1'); Uni = @('Join', 'FindB', 'Z2') }
        @{ Rule = 'named-alike'; Name = 'Get-Z'; Case = 'also when the two are the same'; Ins = @('Join', 'FindA', 'Z1'); Uni = @('Join', 'FindB', 'Z1') }
        @{ Rule = 'stale'; Name = 'Find-Y'; Case = 'listed alike, gone from one'; Ins = @('Join', 'FindA'); Uni = @('Join') }
        @{ Rule = 'stale'; Name = 'Find-Y'; Case = 'listed alike, now the same'; Ins = @('Join', 'FindA'); Uni = @('Join', 'FindA') }
    ) {
        Get-Finding $Ins $Uni | Should -Be @($Rule + ' ' + $Name)
    }

    It 'nothing when the shared helper is the same (<Case>) and the alike one differs' -ForEach @(
        @{ Case = 'same line ends'; Uni = @('Join', 'FindB') }
        @{ Case = 'CR LF line ends in one script'; Uni = @('JoinCrLf', 'FindB') }
    ) {
        Get-Finding @('Join', 'FindA') $Uni | Should -HaveCount 0
    }
}

Describe 'the installer and the uninstall script' {
    It 'carry the shared helpers unchanged, and name no other helper alike' {
        $found = @(Get-SharedHelperFinding -Installer (Read-Script $InstallerScript) -Uninstall (Read-Script $UninstallScript) |
                ForEach-Object { $_.Rule + ' ' + $_.Name })
        $found | Should -Be @()
    }
}
