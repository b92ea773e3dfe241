# Guard over the text of the scripts that run with administrator rights from
# a download folder. It reads a script with PowerShell's own parser and
# reports:
#   bare-program  a program started, or kept to be started, by its bare name
#                 (msiexec.exe, cmd, "robocopy.exe" as a fallback ...): for such
#                 a start Windows searches the working folder, the pack folder
#                 beside Setup.exe, before System32, so a program planted there
#                 would run elevated. Programs are started by a full path.
#   path-combine  [System.IO.Path]::Combine: on .NET Framework it throws for
#                 | < > " in a part, so a typed folder would break a plain join
#                 (the bench's .NET does not throw). Paths are joined by text.
#   font-file     a font handed to the system by its path (AddFontFile): the
#                 engine reads the file again, after any check of its bytes,
#                 from a folder the user can write. Fonts are checked and
#                 added from memory.
# Each finding: Rule, Line, Text.

. (Join-Path $PSScriptRoot 'ScriptSyntax.ps1')

$StartGuard = @{
    # functions and cmdlets whose first argument (or -FilePath) is the program to start
    Starters = @('Start-Process', 'start', 'saps', 'Invoke-NivraProcess', 'Invoke-NivraQuiet')
    # Windows tools and runtimes that are started by a name without extension
    Tools = @('msiexec', 'explorer', 'robocopy', 'cmd', 'wscript', 'cscript', 'powershell', 'pwsh', 'taskkill',
        'tasklist', 'netstat', 'netsh', 'reg', 'regsvr32', 'rundll32', 'schtasks', 'icacls', 'takeown', 'attrib',
        'xcopy', 'whoami', 'node', 'npm', 'npx', 'mshta', 'certutil', 'bitsadmin', 'timeout', 'shutdown', 'findstr')
}

function New-StartFinding {
    param([string]$Rule, $Extent)
    New-Object PSObject -Property @{ Rule = $Rule; Line = $Extent.StartLineNumber; Text = $Extent.Text }
}

# A program file's name alone: no folder, no drive, no URL.
function Test-BareProgramName {
    param([string]$Name)
    if ([string]::IsNullOrEmpty($Name)) { return $false }
    if ($Name -match '^[a-z][a-z0-9+.-]*://') { return $false }
    if ($Name.IndexOfAny([char[]]@([char]'\', [char]'/', [char]':')) -ge 0) { return $false }
    return ($Name -match '\.(exe|com|cmd|bat|msi)$' -or $StartGuard.Tools -contains $Name)
}

# The constant text of an expression (a quoted string without variables), or $null.
function Get-ConstantText {
    param($Expr)
    if ($null -eq $Expr) { return $null }
    $kind = $Expr.GetType().Name
    if ($kind -eq 'StringConstantExpressionAst') { return [string]$Expr.Value }
    if ($kind -eq 'ExpandableStringExpressionAst' -and $Expr.NestedExpressions.Count -eq 0) { return [string]$Expr.Value }
    return $null
}

# Findings for a script file (Path) or a script text (Text).
function Get-StartFinding {
    param([string]$Path, [string]$Text)
    $ast = (Read-ScriptSyntax -Path $Path -Text $Text).Ast
    $found = @()
    foreach ($node in $ast.FindAll({ $true }, $true)) {
        switch ($node.GetType().Name) {
            'CommandAst' { $found += @(Get-StartCommandFinding $node) }
            'InvokeMemberExpressionAst' { $found += @(Get-StartMemberFinding $node) }
            'StringConstantExpressionAst' { $found += @(Get-StartValueFinding $node) }
        }
    }
    return $found
}

# msiexec.exe ..., & 'cmd.exe' ..., Start-Process robocopy ..., New-Object ProcessStartInfo('x.exe')
function Get-StartCommandFinding {
    param($Node)
    $name = $Node.GetCommandName()
    if ($null -ne $name -and (Test-BareProgramName $name)) { New-StartFinding 'bare-program' $Node.Extent; return }
    if ($null -eq $name) { return }
    $elements = @($Node.CommandElements)
    if ($StartGuard.Starters -contains $name) {
        $target = $null
        for ($i = 1; $i -lt $elements.Count; $i++) {
            $e = $elements[$i]
            if ($e.GetType().Name -eq 'CommandParameterAst') {
                if ('FilePath' -like ($e.ParameterName + '*')) {
                    if ($null -ne $e.Argument) { $target = $e.Argument } elseif ($i + 1 -lt $elements.Count) { $target = $elements[$i + 1] }
                    break
                }
                if ($null -eq $e.Argument) { $i++ }
                continue
            }
            $target = $e
            break
        }
        if (Test-BareProgramName (Get-ConstantText $target)) { New-StartFinding 'bare-program' $Node.Extent }
        return
    }
    if ($name -eq 'New-Object' -and $Node.Extent.Text -match 'ProcessStartInfo') {
        foreach ($e in $elements) {
            $values = @($e)
            if ($e.GetType().Name -eq 'ParenExpressionAst' -or $e.GetType().Name -eq 'ArrayLiteralAst') { $values = @($e.FindAll({ $true }, $true)) }
            foreach ($v in $values) {
                if (Test-BareProgramName (Get-ConstantText $v)) { New-StartFinding 'bare-program' $Node.Extent; return }
            }
        }
    }
}

# [System.Diagnostics.Process]::Start('x.exe'), ProcessStartInfo]::new('x.exe'), [System.IO.Path]::Combine(...)
function Get-StartMemberFinding {
    param($Node)
    if ([string]$Node.Member.Value -eq 'AddFontFile') { New-StartFinding 'font-file' $Node.Extent; return }
    if (-not $Node.Static -or $Node.Expression.GetType().Name -ne 'TypeExpressionAst') { return }
    $type = $Node.Expression.TypeName.FullName
    $member = [string]$Node.Member.Value
    if ($member -eq 'Combine' -and $type -match '^(System\.)?IO\.Path$') { New-StartFinding 'path-combine' $Node.Extent; return }
    $starts = ($member -eq 'Start' -and $type -match '^(System\.)?(Diagnostics\.)?Process$') -or
        ($member -eq 'new' -and $type -match 'ProcessStartInfo$')
    if ($starts -and @($Node.Arguments).Count -ge 1 -and (Test-BareProgramName (Get-ConstantText $Node.Arguments[0]))) {
        New-StartFinding 'bare-program' $Node.Extent
    }
}

# A bare program name kept to be started later: returned or given as a
# function's output, assigned ($psi.FileName = 'cmd.exe', $tool = ...), or a
# parameter's default.
function Get-StartValueFinding {
    param($Node)
    if (-not (Test-BareProgramName ([string]$Node.Value))) { return }
    $p = $Node.Parent
    if ($p.GetType().Name -eq 'ParameterAst') { New-StartFinding 'bare-program' $Node.Extent; return }
    if ($p.GetType().Name -ne 'CommandExpressionAst') { return }
    $q = $p.Parent
    if ($q.GetType().Name -eq 'AssignmentStatementAst') { New-StartFinding 'bare-program' $Node.Extent; return }
    if ($q.GetType().Name -ne 'PipelineAst' -or @($q.PipelineElements).Count -ne 1) { return }
    $r = $q.Parent
    $kind = $r.GetType().Name
    if ($kind -eq 'ReturnStatementAst' -or $kind -eq 'NamedBlockAst' -or $kind -eq 'StatementBlockAst') {
        New-StartFinding 'bare-program' $Node.Extent
    }
}
