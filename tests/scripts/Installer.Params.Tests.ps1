# Cleaning and defaulting of the installer script's -AppDir and -PackDir.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    $Root = New-BenchRoot
    $ScriptHome = New-BenchDir (Join-Path $Root 'Temp/Nivra-Setup')
    $App = New-BenchDir (Join-Path $Root "App ['x]")
    $Pack = New-BenchDir (Join-Path $Root 'Pack 100%')
    $Missing = Join-Path $Root 'no such folder'
    $Fallback = Join-Path $Root 'Temp'
    . $InstallerScript   # functions only; the window is not opened when dot-sourced
}

AfterAll { Remove-BenchRoot $Root }

Describe 'Get-CleanParam' {
    It 'cleans <In> to <Out>' -ForEach @(
        @{ In = '  "D:\Nivra App\"  '; Out = 'D:\Nivra App' }
        @{ In = "'D:\Nivra'"; Out = 'D:\Nivra' }
        @{ In = '""D:\x\\//""'; Out = 'D:\x' }
        @{ In = "`t D:\x  "; Out = 'D:\x' }
        @{ In = 'C:\'; Out = 'C:' }
        @{ In = """'D:\x'"""; Out = 'D:\x' }
        @{ In = """ 'D:\x' """; Out = " 'D:\x' " }
        @{ In = "'""D:\x""'"; Out = '"D:\x"' }
        @{ In = '  '; Out = '' }
        @{ In = '\\'; Out = '' }
    ) {
        Get-CleanParam $In | Should -BeExactly $Out
    }
}

Describe 'Get-CleanParams' {
    It '<Name>' -ForEach @(
        @{ Name = 'quoted folder with trailing backslash and stray spaces arrives clean'; A = '  "{app}\"  '; P = '{pack}'; WantA = '{app}'; WantP = '{pack}' }
        @{ Name = 'trailing slashes of both are removed'; A = '{app}//'; P = "'{pack}\'"; WantA = '{app}'; WantP = '{pack}' }
        @{ Name = 'empty AppDir becomes the parent of the script folder'; A = ''; P = '{pack}'; WantA = '{fallback}'; WantP = '{pack}' }
        @{ Name = 'missing AppDir becomes the parent of the script folder'; A = '{missing}'; P = '{pack}'; WantA = '{fallback}'; WantP = '{pack}' }
        @{ Name = 'empty PackDir becomes AppDir'; A = '{app}'; P = ''; WantA = '{app}'; WantP = '{app}' }
        @{ Name = 'missing PackDir becomes AppDir'; A = '"{app}"'; P = '{missing}'; WantA = '{app}'; WantP = '{app}' }
        @{ Name = 'blank PackDir is cleaned to nothing and becomes AppDir'; A = '{app}'; P = ' "" '; WantA = '{app}'; WantP = '{app}' }
    ) {
        $map = @{ '{app}' = $App; '{pack}' = $Pack; '{missing}' = $Missing; '{fallback}' = $Fallback }
        $expand = { param($s) foreach ($k in $map.Keys) { $s = $s.Replace($k, $map[$k]) }; $s }
        $r = Get-CleanParams -AppDir (& $expand $A) -PackDir (& $expand $P) -ScriptDir $ScriptHome
        $r.AppDir | Should -BeExactly (& $expand $WantA)
        $r.PackDir | Should -BeExactly (& $expand $WantP)
    }

    It 'is applied when the script is loaded with parameters' {
        . $InstallerScript -AppDir ('  "' + $App + '\"  ') -PackDir ($Pack + '/')
        $AppDir | Should -BeExactly $App
        $PackDir | Should -BeExactly $Pack
    }

    It 'falls back to the parent of the folder that holds the script' {
        . $InstallerScript -AppDir $Missing
        $AppDir | Should -BeExactly ([System.IO.Path]::GetDirectoryName([System.IO.Path]::GetDirectoryName($InstallerScript)))
        $PackDir | Should -BeExactly $AppDir
    }
}
