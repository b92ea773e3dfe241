# The installer script run as Setup runs it: through -File, in its own process,
# with its output and errors appended to the run log that the caller holds open.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    $Root = New-BenchRoot
    $Drivers = Join-Path $PSScriptRoot 'fixtures'

    # Runs the script in a child process of the bench's PowerShell, whose
    # standard output and error are the run log opened for appending; the
    # driver script works the window once it is shown. Gives the exit code.
    function Invoke-InstallerFile {
        param([string]$App, [string]$Pack, [string]$Driver, [string]$Log)
        $env:NIVRA_BENCH_DRIVER = $Driver
        try {
            & bash -c 'exec "$0" -NoLogo -NoProfile -NonInteractive -File "$1" -AppDir "$2" -PackDir "$3" >>"$4" 2>&1' $BenchPwsh $InstallerScript $App $Pack $Log
            return $LASTEXITCODE
        } finally {
            Remove-Item Env:NIVRA_BENCH_DRIVER -ErrorAction SilentlyContinue
        }
    }
}

AfterAll { Remove-BenchRoot $Root }

Describe 'a run through -File' {
    BeforeEach {
        $m = Reset-BenchMachine $Root
        $App = New-BenchDir (Join-Path $m "App ['x] 100%")
        $Log = Join-Path $env:TEMP 'Nivra-Setup.log'
        Write-BenchText $Log ("pack=$App" + [Environment]::NewLine)
        $env:NIVRA_BENCH_OBSERVED = Join-Path $m 'observed.txt'
    }
    AfterEach { Remove-Item Env:NIVRA_BENCH_OBSERVED -ErrorAction SilentlyContinue }

    It 'opens the window on the ready screen, goes to step 2 and ends with exit code 0' {
        $env:NIVRA_BENCH_OUT_NODE = 'v20.11.1'
        $code = Invoke-InstallerFile $App ('"' + $App + '\"') (Join-Path $Drivers 'drive-ready.ps1') $Log
        $code | Should -Be 0
        $seen = [System.IO.File]::ReadAllLines($env:NIVRA_BENCH_OBSERVED)
        $seen | Should -Be @(
            'status=پیشنیازها کامل است',
            'main=مرحله بعد  ◄',
            'step1=✓  بررسی پیشنیازها',
            'alt=مرحله قبل'
        )
        @(Get-BenchCalls 'node')[0].Args | Should -Be @('-v')
    }

    It 'opens the window as usual beside an icon file that cannot be read, and leaves a trace of it in the run log' {
        Write-BenchText (Join-Path $App 'public/icon.ico') 'not an icon'
        $env:NIVRA_BENCH_OUT_NODE = 'v20.11.1'
        $code = Invoke-InstallerFile $App $App (Join-Path $Drivers 'drive-ready.ps1') $Log
        $code | Should -Be 0
        [System.IO.File]::ReadAllLines($env:NIVRA_BENCH_OBSERVED)[0] | Should -BeExactly 'status=پیشنیازها کامل است'
        # one trace: where it was caught and the message (the view of the
        # error stream may wrap the message; 5.1 adds the position below it)
        $text = [System.IO.File]::ReadAllText($Log, [System.Text.Encoding]::UTF8)
        [regex]::Matches($text, 'passed over in New-InstallerForm \(line \d+\): ') | Should -HaveCount 1
        $text | Should -BeLike "*must be a picture*"
    }

    It 'appends an error that escapes the window to the run log held open by the caller, and ends with exit code 1' {
        $code = Invoke-InstallerFile $App $App (Join-Path $Drivers 'drive-crash.ps1') $Log
        $code | Should -Be 1
        $text = [System.IO.File]::ReadAllText($Log, [System.Text.Encoding]::UTF8)
        $text.StartsWith("pack=$App" + [Environment]::NewLine) | Should -BeTrue
        $text.Contains('خطای پیشبینی نشده در پنجره') | Should -BeTrue
        $text.Contains('ShowDialog') | Should -BeTrue
        $text.Contains('FullyQualifiedErrorId') | Should -BeTrue
    }
}
