# The guard over the elevated scripts' text: what it catches, and the
# installer and uninstall scripts themselves.

BeforeDiscovery {
    $root = [System.IO.Path]::GetFullPath((Join-Path $PSScriptRoot '../..'))
    $Elevated = @(
        @{ Name = 'setup/scripts/installer-gui.ps1'; File = [System.IO.Path]::Combine($root, 'setup', 'scripts', 'installer-gui.ps1'); Rules = @('bare-program', 'path-combine', 'font-file') }
        @{ Name = 'uninstall/scripts/uninstall-gui.ps1'; File = [System.IO.Path]::Combine($root, 'uninstall', 'scripts', 'uninstall-gui.ps1'); Rules = @('bare-program', 'path-combine', 'font-file') }
    )
}

BeforeAll {
    . (Join-Path $PSScriptRoot 'StartGuard.ps1')
}

Describe 'the start guard catches' {
    It '<Rule>: <Code>' -ForEach @(
        @{ Rule = 'bare-program'; Code = 'msiexec.exe /i $f /qn' }
        @{ Rule = 'bare-program'; Code = '& ''msiexec.exe'' /i $f' }
        @{ Rule = 'bare-program'; Code = '& msiexec /i $f' }
        @{ Rule = 'bare-program'; Code = 'cmd /c start "" $x' }
        @{ Rule = 'bare-program'; Code = '$lines = netstat -ano' }
        @{ Rule = 'bare-program'; Code = 'Start-Process msiexec.exe -ArgumentList $a -Wait' }
        @{ Rule = 'bare-program'; Code = 'Start-Process -Wait -FilePath "explorer.exe" -ArgumentList $d' }
        @{ Rule = 'bare-program'; Code = 'saps -Fi robocopy' }
        @{ Rule = 'bare-program'; Code = 'Invoke-NivraProcess -FilePath ''explorer.exe'' -Arguments $d' }
        @{ Rule = 'bare-program'; Code = 'Invoke-NivraQuiet -Arguments $a ''robocopy.exe''' }
        @{ Rule = 'bare-program'; Code = '[System.Diagnostics.Process]::Start(''explorer.exe'', $d)' }
        @{ Rule = 'bare-program'; Code = '[Diagnostics.Process]::Start("cmd.exe")' }
        @{ Rule = 'bare-program'; Code = '$psi = [System.Diagnostics.ProcessStartInfo]::new(''npm.cmd'')' }
        @{ Rule = 'bare-program'; Code = '$psi = New-Object System.Diagnostics.ProcessStartInfo(''msiexec.exe'', $a)' }
        @{ Rule = 'bare-program'; Code = '$psi.FileName = ''cmd.exe''' }
        @{ Rule = 'bare-program'; Code = 'function Get-Copier { if ($x) { return $x }; return ''robocopy.exe'' }' }
        @{ Rule = 'bare-program'; Code = 'function Get-Npm { if ($x) { return $x }; ''npm.cmd'' }' }
        @{ Rule = 'bare-program'; Code = '$tool = "wscript.exe"' }
        @{ Rule = 'bare-program'; Code = 'function f { param([string]$FilePath = ''msiexec.exe'') }' }
        @{ Rule = 'path-combine'; Code = '$p = [System.IO.Path]::Combine($root, ''App'')' }
        @{ Rule = 'path-combine'; Code = '[IO.Path]::Combine([string[]]$parts)' }
        @{ Rule = 'font-file'; Code = '$script:FontCol.AddFontFile($Path)' }
        @{ Rule = 'font-file'; Code = '$c.AddFontFile((Join-NivraPath $d ''Vazirmatn-Bold.ttf''))' }
    ) {
        $rules = @(Get-StartFinding -Text $Code | ForEach-Object { $_.Rule })
        $rules | Should -Contain $Rule
    }

    It 'nothing in starts by full path, names used as data, and plain joins' {
        $ok = @'
& $msiexec /i $f
Invoke-NivraProcess -FilePath $explorer -Arguments ('"' + $dir + '"')
Invoke-NivraProcess -FilePath (Get-NivraNpm $Node) -Wait
Invoke-NivraProcess -FilePath 'https://nodejs.org/en/download'
Start-Process -FilePath "$env:SystemRoot\System32\cmd.exe" -ArgumentList '/c'
[System.Diagnostics.Process]::Start($psi)
$psi.FileName = $copier
$p = Join-NivraPath $root 'System32' 'msiexec.exe'
$e = Get-NivraSystemProgram 'explorer.exe' ''
$c = Find-NivraOnPath 'robocopy.exe'
if ($name -eq 'node.exe') { }
if ([System.IO.Path]::GetFileName($f) -ieq 'Uninstall.exe') { }
$argLine = '"{0}" "{1}" /E /XF Setup.exe' -f $s, $d
Get-Process -Name node
$full = [System.IO.Path]::GetFullPath($p)
$script:FontCol.AddMemoryFont($memory, $Bytes.Length)
'@
        Get-StartFinding -Text $ok | Should -BeNullOrEmpty
    }
}

# Both scripts start programs with administrator rights; the installer also
# joins folders the user typed.
Describe 'the elevated scripts start every program by a full path' {
    It '<Name>: <Rules>' -ForEach $Elevated {
        $found = @(Get-StartFinding -Path $File | Where-Object { $Rules -contains $_.Rule } |
            ForEach-Object { '{0}:{1}: {2}: {3}' -f $Name, $_.Line, $_.Rule, $_.Text })
        $found | Should -BeNullOrEmpty
    }
}
