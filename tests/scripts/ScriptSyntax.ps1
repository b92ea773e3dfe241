# A PowerShell script as PowerShell's own parser reads it, from a file (Path)
# or from a text (Text): its syntax tree, its tokens and its parse errors.
# The guards over the scripts' text start from this.
function Read-ScriptSyntax {
    param([string]$Path, [string]$Text)
    $tokens = $null
    $errors = $null
    if ($Path) {
        $ast = [System.Management.Automation.Language.Parser]::ParseFile($Path, [ref]$tokens, [ref]$errors)
    } else {
        $ast = [System.Management.Automation.Language.Parser]::ParseInput($Text, [ref]$tokens, [ref]$errors)
    }
    return New-Object PSObject -Property @{ Ast = $ast; Tokens = $tokens; Errors = $errors }
}
