# Guard over the helpers that the installer and the uninstall script both
# carry. Each script is staged and run alone, so each holds its own copy; the
# copies must not drift apart. It reads both scripts with PowerShell's own
# parser and reports:
#   missing     a helper of the shared list that a script does not define
#   drifted     a helper of the shared list whose two definitions differ
#   named-alike a function that both scripts define under one name, that is
#               not in the shared list and not listed as named alike on
#               purpose: two meanings under one name
#   stale       a name listed as named alike on purpose that is not in both
#               scripts, or whose two definitions are the same (it belongs
#               to the shared list)
# Each finding: Rule, Name.

. (Join-Path $PSScriptRoot 'ScriptSyntax.ps1')

$SharedHelpers = @{
    # Defined in both scripts with the same text, character for character.
    Identical = @(
        'Get-CleanParam'
        'Get-NivraParent'
        'Test-NivraFolder'
        'Test-NivraFile'
        'Join-NivraPath'
        'Get-NivraTemp'
        'Add-NivraFontFile'
        'Get-NivraFontDigest'
        'Read-NivraFontBytes'
        'Get-NivraSha256Text'
        'Get-NivraGdiFonts'
        'Add-NivraMemoryFont'
        'Wait-NivraPause'
        'Get-NivraLinkName'
        'Get-NivraUninstallLinkName'
        'Write-NivraTrace'
    )
    # The system gives these their names in each script, and they differ there
    # on purpose.
    NamedAlike = @(
        # the installer's gives the runtime's record (path, version, major
        # version) of the first that answers; the uninstaller's the path of
        # the first node.exe that exists
        'Find-Node'
        # the installer's fallback families include Arial
        'NewFont'
        # each reads the settings file through its own script's path helper
        # (Get-NivraConfigPath, Get-AppDataConfigPath)
        'Get-NivraConfig'
    )
}

# Name -> text of every function that the script defines at its top level,
# line ends as LF.
function Get-ScriptFunctionTexts {
    param([string]$Text)
    $ast = (Read-ScriptSyntax -Text $Text).Ast
    $found = @{}
    $defs = $ast.FindAll({ param($n) $n -is [System.Management.Automation.Language.FunctionDefinitionAst] }, $false)
    foreach ($def in $defs) { $found[$def.Name] = $def.Extent.Text.Replace("`r`n", "`n") }
    return $found
}

function New-SharedHelperFinding {
    param([string]$Rule, [string]$Name)
    New-Object PSObject -Property @{ Rule = $Rule; Name = $Name }
}

# The findings for the two scripts' texts, against the lists (by default the
# lists above).
function Get-SharedHelperFinding {
    param([string]$Installer, [string]$Uninstall, [string[]]$Identical = $SharedHelpers.Identical,
        [string[]]$NamedAlike = $SharedHelpers.NamedAlike)
    $a = Get-ScriptFunctionTexts $Installer
    $b = Get-ScriptFunctionTexts $Uninstall
    foreach ($name in $Identical) {
        if (-not $a.ContainsKey($name) -or -not $b.ContainsKey($name)) { New-SharedHelperFinding 'missing' $name; continue }
        if ($a[$name] -cne $b[$name]) { New-SharedHelperFinding 'drifted' $name }
    }
    foreach ($name in @($a.Keys | Sort-Object)) {
        if (-not $b.ContainsKey($name) -or $Identical -contains $name -or $NamedAlike -contains $name) { continue }
        New-SharedHelperFinding 'named-alike' $name
    }
    foreach ($name in $NamedAlike) {
        if (-not $a.ContainsKey($name) -or -not $b.ContainsKey($name) -or $a[$name] -ceq $b[$name]) { New-SharedHelperFinding 'stale' $name }
    }
}
