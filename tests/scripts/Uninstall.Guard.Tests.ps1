# What the uninstall window may remove, tried the way an unlucky user or an
# attacker would: the whole flow from the confirm button on real folders,
# then the file system checked. Every path holds Persian letters, spaces and
# an apostrophe (the bench root does). The bench runs on Linux: symbolic
# links made with ln -s stand in for Windows junctions and symbolic links,
# and the folders are resolved through realpath() instead of the Windows
# final-path query.

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    . (Join-Path $PSScriptRoot 'fixtures/uninstall/UninstallBench.ps1')
    $Root = New-BenchRoot
    $RefusedEnd = 'حذف انجام نشد. پوشه برنامه پیدا نشد و چیزی پاک یا متوقف نشد؛ اطلاعات سر جای خود مانده است.'
    $PartialEnd = 'حذف کامل نشد. برخی فایلهای برنامه پاک نشدند؛ اطلاعات در پوشه پشتیبان مانده است.'
    $DoneEnd = 'حذف انجام شد. اطلاعات در پوشه پشتیبان مانده است.'
    $Sha = [System.Security.Cryptography.SHA256]::Create()

    # Every entry under Path with its kind and, for a file, the digest of its
    # bytes; a link with its target (links are listed, never followed).
    # Entries at or below a path of Skip are left out.
    function Get-TreeDigest {
        param([string]$Path, [string[]]$Skip = @())
        $lines = foreach ($i in @(Get-ChildItem -LiteralPath $Path -Recurse -Force)) {
            $full = $i.FullName
            if (@($Skip | Where-Object { $full -eq $_ -or $full.StartsWith($_ + '/') }).Count -gt 0) { continue }
            $rel = $full.Substring($Path.Length)
            if ($i.LinkType) { 'L ' + $rel + ' -> ' + [string]$i.Target }
            elseif ($i.PSIsContainer) { 'D ' + $rel }
            else { 'F ' + $rel + ' = ' + [System.BitConverter]::ToString($Sha.ComputeHash([System.IO.File]::ReadAllBytes($full))) }
        }
        return @($lines | Sort-Object)
    }

    # A database file that is not text: every byte value once.
    function Write-DataFile {
        param([string]$Path)
        [void][System.IO.Directory]::CreateDirectory([System.IO.Path]::GetDirectoryName($Path))
        [System.IO.File]::WriteAllBytes($Path, [byte[]](0..255))
    }

    function New-Link {
        param([string]$Link, [string]$Target)
        & ln -s -- $Target $Link
        return $Link
    }
}

AfterAll { Remove-BenchRoot $Root }

Describe 'the folder that the uninstall window removes' {
    BeforeEach {
        New-UninstallMachine
        Set-Shortcuts -Desktop -Programs
        Write-BenchText (Join-Path $Documents "نامه's 1402.docx") 'letter'
        Write-BenchText (Join-Path $Downloads "فاکتور ['x].pdf") 'invoice'
        Write-BenchText (Join-Path $Desktop 'یادداشت.txt') 'note'
        Write-DataFile (Join-Path $DBs 'company1/db1/nivra.db')
        $env:NIVRA_BENCH_OUT_NODE = 'پشتیبان ساخته شد'
        Mock Stop-Process { }
        Mock Get-NetTCPConnection { }
        Mock Get-CimInstance { }
        # the script, loaded by each case, defines the pause; the mock wins
        function Wait-NivraPause { }
        Mock Wait-NivraPause { }
    }

    # Refused: nothing on the machine changes (the temporary folder and the
    # bench's call records aside), nothing is stopped or started, and the
    # window ends by saying that nothing was removed.
    # Done / Partial: Removed holds only Uninstall.exe, and nothing else
    # changed but the two shortcuts and the settings file.
    It '<Name>' -ForEach @(
        # data one level deeper than the folder's own children
        @{ Name = 'an unpacked package folder picked as install location, NivraSoft\DBs below it, no settings file'; Want = 'Refused'; Why = 'ReasonHolds'
            Arrange = {
                $pkg = New-AppFolder (Join-Path $m "بسته نیورا ['x]")
                Write-DataFile (Join-Path $pkg 'NivraSoft/DBs/company1/db1/nivra.db')
                Write-BenchText (Join-Path $pkg 'NivraSoft/DBs/company1/backup/backup-1.zip') 'backup'
                Remove-Item -LiteralPath (Get-NivraConfigFile) -ErrorAction SilentlyContinue
                @{ AppDir = $pkg } } }
        @{ Name = 'a data folder named dbs three levels down'; Want = 'Refused'; Why = 'ReasonHolds'
            Arrange = {
                $pkg = New-AppFolder (Join-Path $m "نیورا کپی ['x]")
                Write-DataFile (Join-Path $pkg "a/b's/dbs/company1/db1/nivra.db")
                @{ AppDir = $pkg } } }
        # a folder inside the data root
        @{ Name = 'appDir is DBs\company3 holding bin\nivra.js, and so is AppDir'; Want = 'Refused'; Why = 'ReasonInside'
            Arrange = {
                $c3 = New-AppFolder (Join-Path $DBs 'company3')
                Write-DataFile (Join-Path $c3 'db1/nivra.db')
                New-NivraConfig @{ appDir = $c3 }
                @{ AppDir = $c3 } } }
        @{ Name = 'appDir inside a data root not named DBs that the settings file names'; Want = 'Refused'; Why = 'ReasonInside'
            Arrange = {
                $data = Join-Path $InstallRoot "اطلاعات ['x]"
                $c1 = New-AppFolder (Join-Path $data 'company1')
                Write-DataFile (Join-Path $c1 'db1/nivra.db')
                New-NivraConfig @{ appDir = $c1; dbsRoot = $data }
                @{ AppDir = $c1 } } }
        @{ Name = 'appDir inside the backup folder of the settings file'; Want = 'Refused'; Why = 'ReasonInside'
            Arrange = {
                $backup = Join-Path $m "پشتیبان ['x]"
                Write-DataFile (Join-Path $backup 'backup-1.db')
                $old = New-AppFolder (Join-Path $backup 'old app')
                New-NivraConfig @{ appDir = $old; backupDir = $backup }
                @{ AppDir = $old } } }
        # the same folder under another spelling
        @{ Name = 'appDir is a link to Documents, which holds bin\nivra.js'; Want = 'Refused'; Why = 'ReasonIs'
            Arrange = {
                New-AppFolder $Documents | Out-Null
                $link = New-Link (Join-Path $m "میانبر اسناد ['x]") $Documents
                New-NivraConfig @{ appDir = $link }
                @{ AppDir = $link } } }
        @{ Name = 'the profile reached through a Documents and Settings junction'; Want = 'Refused'; Why = 'ReasonIs'
            Arrange = {
                New-AppFolder $UserProfile | Out-Null
                $das = New-Link (Join-Path $m 'Documents and Settings') (Join-Path $m 'Users')
                $spelled = Join-Path $das ([System.IO.Path]::GetFileName($UserProfile))
                @{ AppDir = $spelled } } }
        @{ Name = 'appDir is a link to a company folder, no DBs in its own path'; Want = 'Refused'; Why = 'ReasonInside'
            Arrange = {
                New-AppFolder (Join-Path $DBs 'company1') | Out-Null
                $link = New-Link (Join-Path $m "برنامه ['x]") (Join-Path $DBs 'company1')
                New-NivraConfig @{ appDir = $link }
                @{ AppDir = $link } } }
        @{ Name = 'the data root lies in the folder, named by the settings file through a linked parent'; Want = 'Refused'; Why = 'ReasonHolds'
            Arrange = {
                $real = New-AppFolder (Join-Path $m "Nivra ['x]/App")
                Write-DataFile (Join-Path $real "اطلاعات/company1/db1/nivra.db")
                $alias = New-Link (Join-Path $m "نام دیگر ['x]") (Join-Path $m "Nivra ['x]")
                New-NivraConfig @{ appDir = $real; dbsRoot = (Join-Path $alias "App/اطلاعات") }
                @{ AppDir = $real } } }
        @{ Name = 'the install root through a link'; Want = 'Refused'; Why = 'ReasonHolds'
            Arrange = {
                New-AppFolder $InstallRoot | Out-Null
                $link = New-Link (Join-Path $m "ریشه ['x]") $InstallRoot
                New-NivraConfig @{ appDir = $link }
                @{ AppDir = $link } } }
        @{ Name = 'Downloads spelled with doubled separators and dot segments'; Want = 'Refused'; Why = 'ReasonIs'
            Arrange = {
                New-AppFolder $Downloads | Out-Null
                $spelled = $Downloads.Replace('/Downloads', '//Downloads/../Downloads/.') + '/'
                New-NivraConfig @{ appDir = $spelled }
                @{ AppDir = $spelled } } }
        @{ Name = 'a drive-relative folder'; Want = 'Refused'; Why = 'ReasonNotFull'
            Arrange = {
                New-NivraConfig @{ appDir = '\NivraSoft\App' }
                @{ AppDir = '\NivraSoft\App' } } }
        # a refused appDir falls back to AppDir
        @{ Name = 'appDir names Downloads, AppDir the application'; Want = 'Done'
            Arrange = {
                New-NivraConfig @{ appDir = $Downloads; dbsRoot = $DBs }
                @{ AppDir = $App; Removed = $App } } }
        @{ Name = 'appDir names DBs\company3 holding bin\nivra.js, AppDir the application'; Want = 'Done'
            Arrange = {
                $c3 = New-AppFolder (Join-Path $DBs 'company3')
                Write-DataFile (Join-Path $c3 'db1/nivra.db')
                New-NivraConfig @{ appDir = $c3; dbsRoot = $DBs }
                @{ AppDir = $App; Removed = $App } } }
        # plain cases that must still remove the application
        @{ Name = 'the installed application folder'; Want = 'Done'
            Arrange = {
                New-NivraConfig @{ appDir = $App; installRoot = $InstallRoot; dbsRoot = $DBs; backupDir = (Join-Path $DBs 'company1/backup'); dbPath = (Join-Path $DBs 'company1/db1/nivra.db') }
                @{ AppDir = $Pack; Removed = $App } } }
        @{ Name = 'an install root that the user put in Documents'; Want = 'Done'
            Arrange = {
                $root = Join-Path $Documents 'NivraSoft'
                $app = New-AppFolder (Join-Path $root 'App')
                Write-DataFile (Join-Path $root 'DBs/company1/db1/nivra.db')
                New-NivraConfig @{ appDir = $app; installRoot = $root; dbsRoot = (Join-Path $root 'DBs') }
                @{ AppDir = $app; Removed = $app } } }
        @{ Name = 'an application folder holding links to the data, Documents and a folder named DBs'; Want = 'Done'
            Arrange = {
                New-Link (Join-Path $App 'data') $DBs | Out-Null
                New-Link (Join-Path $App 'DBs') (Join-Path $DBs 'company1') | Out-Null
                New-Link (Join-Path $App 'docs') $Documents | Out-Null
                New-Link (Join-Path $App 'db-file') (Join-Path $DBs 'company1/db1/nivra.db') | Out-Null
                @{ AppDir = $App; Removed = $App } } }
        @{ Name = 'appDir is a link to the application folder'; Want = 'Done'
            Arrange = {
                $link = New-Link (Join-Path $m "میانبر برنامه ['x]") $App
                New-NivraConfig @{ appDir = $link }
                @{ AppDir = $Pack; Removed = $App } } }
        # an error in one step does not skip the others, nor end as done
        @{ Name = 'the application folder cannot be listed'; Want = 'Partial'; Warning = '   ! listing denied'
            Break = { Mock Get-NivraChildren { throw 'listing denied' } }
            Arrange = {
                @{ AppDir = $App; Removed = $App; Left = @('.cache', '.hidden-settings', 'Nivra.vbs', 'Uninstall.exe', 'bin', 'node_modules', 'package.json', 'tools') } } }
        @{ Name = 'one entry of the application folder cannot be removed'; Want = 'Partial'; Warning = '   ! bin: in use'
            Break = { Mock Remove-NivraEntry { if ($Path -like '*/bin') { throw 'in use' } else { Remove-Item -LiteralPath $Path -Recurse -Force } } }
            Arrange = {
                @{ AppDir = $App; Removed = $App; Left = @('Uninstall.exe', 'bin') } } }
    ) {
        $case = & $Arrange
        . $UninstallScript -AppDir $case.AppDir -PackDir $Pack
        Initialize-UninstallUi
        Mock Get-ShortcutFolders { @($Desktop, $Programs) }
        if ($Break) { . $Break }
        $skip = @($env:TEMP, $env:NIVRA_BENCH_RECORD)
        $links = @((Join-Path $Desktop 'نیورا.lnk'), (Join-Path $Desktop 'حذف نیورا.lnk'), (Join-Path $Programs 'نیورا.lnk'), (Join-Path $Programs 'حذف نیورا.lnk'))
        $kept = $skip
        if ($Want -ne 'Refused') { $kept = $skip + $links + @((Get-NivraConfigFile), $case.Removed) }
        $before = Get-TreeDigest $m $kept
        $configBefore = if (Test-Path -LiteralPath (Get-NivraConfigFile)) { [System.IO.File]::ReadAllBytes((Get-NivraConfigFile)) } else { $null }

        $form.Show()
        [Nivra.Bench.Ui]::Click($btnMain)

        Get-TreeDigest $m $kept | Should -Be $before
        $lines = Get-LogLines
        $btnMain.Text | Should -BeExactly 'بستن'
        if ($Want -eq 'Refused') {
            $refusals = @($lines | Where-Object { $_.StartsWith('   ! ') })
            $refusals[0] | Should -BeLike ($RefusalLine -f $case.AppDir.Replace('[', '`['), ((Get-Variable $Why -ValueOnly) -f '*'))
            $lines[-1] | Should -BeExactly $RefusedEnd
            $lbl.Text | Should -BeExactly 'حذف انجام نشد'
            @(Get-SettledCalls 'cmd') | Should -HaveCount 0
            @(Get-BenchCalls 'node') | Should -HaveCount 0
            Should -Invoke Get-NetTCPConnection -Times 0 -Exactly
            Should -Invoke Get-CimInstance -Times 0 -Exactly
            if ($null -ne $configBefore) { [System.IO.File]::ReadAllBytes((Get-NivraConfigFile)) | Should -Be $configBefore }
        } else {
            $left = @('Uninstall.exe')
            if ($case.Left) { $left = $case.Left }
            Get-EntryNames $case.Removed | Should -Be @($left | Sort-Object)
            foreach ($l in $links) { Test-Path -LiteralPath $l | Should -BeFalse }
            Test-Path -LiteralPath (Get-NivraConfigFile) | Should -BeFalse
            $cmd = @(Wait-BenchCalls 'cmd')
            $cmd | Should -HaveCount 1
            $cmd[0].Env['NIVRA_REMOVE_FOLDER'] | Should -BeExactly $case.Removed
            Should -Invoke Get-NetTCPConnection -Times 1 -Exactly
            if ($Want -eq 'Done') {
                $lines[-1] | Should -BeExactly $DoneEnd
                $lbl.Text | Should -BeExactly 'حذف انجام شد'
            } else {
                $lines | Should -Contain $Warning
                $lines[-1] | Should -BeExactly $PartialEnd
                $lbl.Text | Should -BeExactly 'حذف کامل نشد'
            }
        }
    }
}
