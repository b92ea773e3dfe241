# Opens the Nivra port in the Windows firewall. Prints ADDED when the rule
# is in place and NEEDADMIN when the rights to add it are missing.
param(
    [int]$Port = 8787
)

$identity = [Security.Principal.WindowsIdentity]::GetCurrent()
$admin = ([Security.Principal.WindowsPrincipal]$identity).IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)
if (-not $admin) {
    Write-Output "NEEDADMIN"
    return
}

$name = "Nivra $Port"
try {
    if (-not (Get-NetFirewallRule -DisplayName $name -ErrorAction SilentlyContinue)) {
        New-NetFirewallRule -DisplayName $name -Direction Inbound -Protocol TCP -LocalPort $Port -Action Allow -ErrorAction Stop | Out-Null
    }
    Write-Output "ADDED"
} catch {
    Write-Output "FAILED: $($_.Exception.Message)"
}
