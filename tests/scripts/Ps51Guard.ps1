# Windows PowerShell 5.1 guard: the suite's scripts run on 5.1 only, while the
# tests run on PowerShell 7, which accepts more. This reads a script with
# PowerShell's own parser and reports what 5.1 would reject or run differently:
# parse errors, newer syntax, parameters and values that 5.1 lacks, the
# automatic variables of newer versions, and .NET members that .NET Framework
# lacks. Each finding: Rule, Line, Text.

. (Join-Path $PSScriptRoot 'ScriptSyntax.ps1')

$Ps51 = @{
    # automatic variables of PowerShell 6 and later
    Variables = @('IsWindows', 'IsLinux', 'IsMacOS', 'IsCoreCLR', 'PSStyle', 'EnabledExperimentalFeatures',
        'PSNativeCommandArgumentPassing', 'PSNativeCommandUseErrorActionPreference')

    # commands that 5.1 does not have
    Commands = @('Test-Json', 'Get-Error', 'ConvertFrom-Markdown', 'Show-Markdown', 'Get-MarkdownOption',
        'Set-MarkdownOption', 'Join-String', 'Remove-Alias', 'Get-Uptime', 'Remove-Service', 'Get-ExperimentalFeature',
        'Enable-ExperimentalFeature', 'Disable-ExperimentalFeature', 'Update-List', 'ConvertTo-CliXml', 'ConvertFrom-CliXml')

    # parameters that the 5.1 versions of these commands lack
    Parameters = @{
        'ForEach-Object'    = @('Parallel', 'ThrottleLimit', 'TimeoutSeconds', 'AsJob', 'UseNewRunspace')
        'ConvertFrom-Json'  = @('AsHashtable', 'Depth', 'NoEnumerate', 'DateKind')
        'ConvertTo-Json'    = @('AsArray', 'EnumsAsStrings', 'EscapeHandling')
        'Get-Content'       = @('AsByteStream')
        'Set-Content'       = @('AsByteStream')
        'Add-Content'       = @('AsByteStream')
        'Join-Path'         = @('AdditionalChildPath')
        'Split-Path'        = @('LeafBase', 'Extension')
        'Get-ChildItem'     = @('FollowSymlink')
        'Start-Process'     = @('Environment')
        'Select-Object'     = @('SkipIndex')
        'Sort-Object'       = @('Top', 'Bottom', 'Stable')
        'Select-String'     = @('Raw', 'NoEmphasis')
        'Measure-Object'    = @('AllStats', 'StandardDeviation')
        'Get-Date'          = @('AsUTC', 'UnixTimeSeconds')
        'Export-Csv'        = @('UseQuotes', 'QuoteFields', 'IncludeTypeInformation')
        'ConvertTo-Csv'     = @('UseQuotes', 'QuoteFields', 'IncludeTypeInformation')
        'Get-Random'        = @('Shuffle')
        'Test-Connection'   = @('TargetName', 'TcpPort', 'Ping', 'Traceroute', 'MtuSize', 'Repeat', 'IPv4', 'IPv6', 'ResolveDestination')
        'Invoke-WebRequest' = @('SkipCertificateCheck', 'SslProtocol', 'Authentication', 'Token', 'SkipHttpErrorCheck', 'StatusCodeVariable', 'ResponseHeadersVariable', 'Resume', 'Form', 'NoProxy', 'HttpVersion')
        'Invoke-RestMethod' = @('SkipCertificateCheck', 'SslProtocol', 'Authentication', 'Token', 'SkipHttpErrorCheck', 'StatusCodeVariable', 'ResponseHeadersVariable', 'Resume', 'Form', 'NoProxy', 'HttpVersion', 'FollowRelLink')
        'Remove-Item'       = @('DriveName')
        'New-Item'          = @('ProgressAction')
        'Wait-Process'      = @('Any', 'PassThru')
        'Start-Sleep'       = @('Duration')
    }

    # the -Encoding values that 5.1 knows
    Encodings = @('Unknown', 'String', 'Unicode', 'BigEndianUnicode', 'BigEndianUTF32', 'UTF8', 'UTF7', 'UTF32', 'Ascii', 'Default', 'Oem', 'Byte')
    # commands whose -Encoding UTF8 writes a byte-order mark in 5.1
    Writers = @('Set-Content', 'Add-Content', 'Out-File', 'Export-Csv', 'Export-Clixml', 'Tee-Object')

    # .NET members that .NET Framework 4.x lacks, as Type::Member (type by its last name)
    Members = @('Path::Join', 'Path::GetRelativePath', 'Path::TrimEndingDirectorySeparator', 'Path::EndsInDirectorySeparator',
        'Path::Exists', 'Convert::ToHexString', 'Convert::FromHexString', 'Environment::ProcessPath', 'Environment::ProcessId',
        'OperatingSystem::IsWindows', 'OperatingSystem::IsLinux', 'OperatingSystem::IsMacOS', 'Encoding::Latin1',
        'File::ReadAllTextAsync', 'File::WriteAllTextAsync', 'File::ReadAllLinesAsync', 'File::ReadAllBytesAsync',
        'Directory::CreateSymbolicLink', 'File::CreateSymbolicLink', 'Random::Shared', 'Math::Clamp', 'String::Create')
    # type names that .NET Framework 4.x lacks (prefixes)
    Types = @('System.Text.Json', 'System.Range', 'System.Index', 'System.Half', 'System.DateOnly', 'System.TimeOnly', 'System.Management.Automation.PSStyle')

    Aliases = @{ '%' = 'ForEach-Object'; 'foreach' = 'ForEach-Object'; '?' = 'Where-Object'; 'where' = 'Where-Object'
        'gc' = 'Get-Content'; 'cat' = 'Get-Content'; 'type' = 'Get-Content'; 'ac' = 'Add-Content'; 'sc' = 'Set-Content'
        'gci' = 'Get-ChildItem'; 'ls' = 'Get-ChildItem'; 'dir' = 'Get-ChildItem'; 'select' = 'Select-Object'; 'sort' = 'Sort-Object'
        'sls' = 'Select-String'; 'measure' = 'Measure-Object'; 'iwr' = 'Invoke-WebRequest'; 'irm' = 'Invoke-RestMethod'
        'start' = 'Start-Process'; 'saps' = 'Start-Process'; 'sleep' = 'Start-Sleep'; 'ri' = 'Remove-Item'; 'rm' = 'Remove-Item'
        'del' = 'Remove-Item'; 'ni' = 'New-Item'; 'tee' = 'Tee-Object'; 'epcsv' = 'Export-Csv' }
}

function New-Ps51Finding {
    param([string]$Rule, $Extent)
    New-Object PSObject -Property @{ Rule = $Rule; Line = $Extent.StartLineNumber; Text = $Extent.Text }
}

# Findings for a script file (Path) or a script text (Text).
function Get-Ps51Finding {
    param([string]$Path, [string]$Text)
    $syntax = Read-ScriptSyntax -Path $Path -Text $Text
    $ast = $syntax.Ast
    $found = @()
    foreach ($e in $syntax.Errors) { $found += New-Ps51Finding 'parse-error' $e.Extent }
    $found += @(Get-Ps51TokenFinding $syntax.Tokens)
    $found += @(Get-Ps51RequiresFinding $ast)
    foreach ($node in $ast.FindAll({ $true }, $true)) {
        $found += @(Get-Ps51NodeFinding $node)
    }
    return $found
}

function Get-Ps51TokenFinding {
    param($Tokens)
    foreach ($t in $Tokens) {
        $kind = [string]$t.Kind
        if (($kind -eq 'StringExpandable' -or $kind -eq 'HereStringExpandable') -and $t.Text.Contains('`u{')) {
            New-Ps51Finding 'unicode-escape' $t.Extent
        }
        if ($kind -eq 'Number' -and ($t.Text -match '^0[bB]' -or $t.Text -match '\d(u|us|uy|ul|s|y|n)$')) {
            New-Ps51Finding 'number-literal' $t.Extent
        }
    }
}

function Get-Ps51RequiresFinding {
    param($Ast)
    $req = $Ast.ScriptRequirements
    if ($null -eq $req) { return }
    if ($null -ne $req.RequiredPSVersion -and $req.RequiredPSVersion -gt (New-Object Version 5, 1)) {
        New-Ps51Finding 'requires-version' $Ast.Extent
    }
    if (@($req.RequiredPSEditions) -contains 'Core') { New-Ps51Finding 'requires-core' $Ast.Extent }
}

function Get-Ps51NodeFinding {
    param($Node)
    switch ($Node.GetType().Name) {
        'TernaryExpressionAst' { New-Ps51Finding 'ternary' $Node.Extent }
        'PipelineChainAst' { New-Ps51Finding 'pipeline-chain' $Node.Extent }
        'BinaryExpressionAst' {
            $op = [string]$Node.Operator
            if ($op -eq 'QuestionQuestion') { New-Ps51Finding 'null-coalescing' $Node.Extent }
            if ($op -match '^[ic]?Replace$' -and $Node.Right.GetType().Name -eq 'ArrayLiteralAst' -and
                @($Node.Right.Elements | Where-Object { $_.GetType().Name -eq 'ScriptBlockExpressionAst' }).Count -gt 0) {
                New-Ps51Finding 'replace-scriptblock' $Node.Extent
            }
        }
        'AssignmentStatementAst' {
            if ([string]$Node.Operator -eq 'QuestionQuestionEquals') { New-Ps51Finding 'null-coalescing-assignment' $Node.Extent }
        }
        'MemberExpressionAst' { Get-Ps51MemberFinding $Node }
        'InvokeMemberExpressionAst' { Get-Ps51MemberFinding $Node }
        'IndexExpressionAst' { if ($Node.NullConditional) { New-Ps51Finding 'null-conditional' $Node.Extent } }
        'PipelineAst' { if ($Node.Background) { New-Ps51Finding 'background-operator' $Node.Extent } }
        'ScriptBlockAst' { if ($null -ne $Node.CleanBlock) { New-Ps51Finding 'clean-block' $Node.CleanBlock.Extent } }
        'VariableExpressionAst' {
            $name = $Node.VariablePath.UserPath -replace '^(global|script|local):', ''
            if ($Ps51.Variables -contains $name) { New-Ps51Finding 'ps7-variable' $Node.Extent }
        }
        'TypeExpressionAst' { Get-Ps51TypeFinding $Node $Node.TypeName }
        'TypeConstraintAst' { Get-Ps51TypeFinding $Node $Node.TypeName }
        'CommandAst' { Get-Ps51CommandFinding $Node }
    }
}

function Get-Ps51MemberFinding {
    param($Node)
    if ($Node.NullConditional) { New-Ps51Finding 'null-conditional' $Node.Extent }
    if (-not $Node.Static -or $Node.Expression.GetType().Name -ne 'TypeExpressionAst') { return }
    if ($Node.Member.GetType().Name -ne 'StringConstantExpressionAst') { return }
    $type = ($Node.Expression.TypeName.FullName -split '\.')[-1]
    if ($Ps51.Members -contains ($type + '::' + $Node.Member.Value)) { New-Ps51Finding 'netcore-member' $Node.Extent }
}

function Get-Ps51TypeFinding {
    param($Node, $TypeName)
    $full = $TypeName.FullName
    foreach ($p in $Ps51.Types) {
        if ($full -eq $p -or $full.StartsWith($p + '.') -or $full -eq ($p -replace '^System\.', '')) {
            New-Ps51Finding 'netcore-type' $Node.Extent
            return
        }
    }
}

function Get-Ps51CommandFinding {
    param($Node)
    $name = $Node.GetCommandName()
    if (-not $name) { return }
    if ($Ps51.Aliases.ContainsKey($name)) { $name = $Ps51.Aliases[$name] }
    foreach ($c in $Ps51.Commands) {
        if ($c -eq $name) { New-Ps51Finding 'ps7-command' $Node.Extent; return }
    }
    $canonical = $null
    foreach ($k in $Ps51.Parameters.Keys) { if ($k -eq $name) { $canonical = $k } }
    $positional = 0
    $elements = @($Node.CommandElements)
    for ($i = 1; $i -lt $elements.Count; $i++) {
        $el = $elements[$i]
        if ($el.GetType().Name -ne 'CommandParameterAst') {
            if ($i -eq 1 -or $elements[$i - 1].GetType().Name -ne 'CommandParameterAst' -or $null -ne $elements[$i - 1].Argument) { $positional++ }
            continue
        }
        $p = $el.ParameterName
        if ($null -ne $canonical -and $p.Length -ge 2) {
            foreach ($bad in $Ps51.Parameters[$canonical]) {
                if ($bad.StartsWith($p, [System.StringComparison]::OrdinalIgnoreCase)) { New-Ps51Finding 'ps7-parameter' $el.Extent }
            }
        }
        if ($p.Length -ge 3 -and 'Encoding'.StartsWith($p, [System.StringComparison]::OrdinalIgnoreCase)) {
            $value = $el.Argument
            if ($null -eq $value -and $i + 1 -lt $elements.Count) { $value = $elements[$i + 1] }
            Get-Ps51EncodingFinding $name $value
        }
    }
    if ($name -eq 'Join-Path' -and $positional -gt 2) { New-Ps51Finding 'ps7-parameter' $Node.Extent }
}

function Get-Ps51EncodingFinding {
    param([string]$Command, $Value)
    if ($null -eq $Value) { return }
    $kind = $Value.GetType().Name
    if ($kind -ne 'StringConstantExpressionAst' -and $kind -ne 'ConstantExpressionAst') { return }
    $v = [string]$Value.Value
    if ($Ps51.Encodings -notcontains $v) { New-Ps51Finding 'ps7-encoding' $Value.Extent; return }
    if ($v -eq 'UTF8' -and $Ps51.Writers -contains $Command) { New-Ps51Finding 'utf8-bom-write' $Value.Extent }
}

# Every script of the repository, wherever it lies, except tool and build output.
function Get-RepoScripts {
    param([string]$Root)
    $skip = @('.git', '.tools', 'build', 'dist', 'node_modules')
    $files = @()
    $dirs = New-Object System.Collections.Generic.Queue[string]
    $dirs.Enqueue($Root)
    while ($dirs.Count -gt 0) {
        $d = $dirs.Dequeue()
        foreach ($sub in [System.IO.Directory]::GetDirectories($d)) {
            if ($skip -notcontains [System.IO.Path]::GetFileName($sub)) { $dirs.Enqueue($sub) }
        }
        foreach ($f in [System.IO.Directory]::GetFiles($d)) {
            $ext = [System.IO.Path]::GetExtension($f)
            if ($ext -eq '.ps1' -or $ext -eq '.psm1') { $files += $f }
        }
    }
    return ($files | Sort-Object)
}
