# The Vazirmatn faces both elevated windows load from folders the user can
# write: only the shipped bytes are loaded, and from memory.

BeforeDiscovery {
    $Scripts = @(
        @{ Name = 'installer'; Script = 'setup/scripts/installer-gui.ps1' }
        @{ Name = 'uninstall'; Script = 'uninstall/scripts/uninstall-gui.ps1' }
    )
}

BeforeAll {
    . (Join-Path $PSScriptRoot 'Bench.ps1')
    $Root = New-BenchRoot
    $Shipped = [System.IO.Path]::Combine($RepoRoot, 'uninstall', 'fonts', 'node_modules', 'vazirmatn', 'fonts', 'ttf')

    # Dot-sources the script with an empty font collection.
    function Open-FontScript {
        param([string]$Script)
        . ([System.IO.Path]::Combine($RepoRoot, $Script)) -AppDir (Join-Path $Root 'no app')
        Add-Type -AssemblyName System.Drawing
        $script:FontCol = New-Object System.Drawing.Text.PrivateFontCollection
    }
}

AfterAll { Remove-BenchRoot $Root }

Describe 'the <Name> window' -ForEach $Scripts {
    BeforeEach {
        . Open-FontScript $Script
        $Dir = New-BenchDir (Join-Path $Root ('fonts ' + [guid]::NewGuid().ToString('N')))
        $Face = Join-Path $Dir 'Vazirmatn-Regular.ttf'
    }

    AfterEach {
        if ($null -ne $script:Held) { $script:Held.Dispose() }
        $script:Held = $null
    }

    It 'pins the digests of the faces it ships' {
        foreach ($style in @('Regular', 'Bold')) {
            $bytes = [System.IO.File]::ReadAllBytes((Join-Path $Shipped "Vazirmatn-$style.ttf"))
            Get-NivraFontDigest "Vazirmatn-$style.ttf" | Should -BeExactly (Get-NivraSha256Text $bytes)
        }
    }

    It 'loads <Case>: <Loaded>' -ForEach @(
        @{ Case = 'the shipped face'; Loaded = $true; Plant = { Copy-BenchFont $Dir 'Regular' | Out-Null } }
        @{ Case = 'the shipped face through a folder link'; Loaded = $true; Plant = {
                $real = Copy-BenchFont (Join-Path $Root ('real ' + [guid]::NewGuid().ToString('N'))) 'Regular'
                [System.IO.Directory]::Delete($Dir)
                New-Item -ItemType SymbolicLink -Path $Dir -Target (Split-Path $real) | Out-Null
            }
        }
        @{ Case = 'the shipped face another program reads'; Loaded = $true; Plant = {
                Copy-BenchFont $Dir 'Regular' | Out-Null
                $script:Held = [System.IO.File]::Open($Face, 'Open', 'Read', 'Read')
            }
        }
        @{ Case = 'another font of the same family'; Loaded = $false; Plant = {
                [Nivra.Bench.Fonts]::WriteTestFont($Face, 'Vazirmatn', 'Regular')
            }
        }
        @{ Case = 'the shipped face with one byte changed'; Loaded = $false; Plant = {
                $bytes = [System.IO.File]::ReadAllBytes((Copy-BenchFont $Dir 'Regular'))
                $bytes[60000] = $bytes[60000] -bxor 1
                [System.IO.File]::WriteAllBytes($Face, $bytes)
            }
        }
        @{ Case = 'the shipped face with a byte more'; Loaded = $false; Plant = {
                $bytes = [System.IO.File]::ReadAllBytes((Copy-BenchFont $Dir 'Regular'))
                [System.IO.File]::WriteAllBytes($Face, [byte[]]($bytes + [byte]0))
            }
        }
        @{ Case = 'the bold face under the regular name'; Loaded = $false; Plant = {
                [System.IO.File]::Move((Copy-BenchFont $Dir 'Bold'), $Face)
            }
        }
        @{ Case = 'a folder by the face name'; Loaded = $false; Plant = { New-BenchDir $Face | Out-Null } }
        @{ Case = 'nothing'; Loaded = $false; Plant = { } }
    ) {
        . $Plant
        Add-NivraFontFile $Face | Should -Be $Loaded
        $FontCol.Families.Count | Should -Be ([int]$Loaded)
        @($FontCol.AddedFiles).Count | Should -Be 0
    }

    It 'hands the collection the bytes it checked, not the file' {
        Copy-BenchFont $Dir 'Bold' | Out-Null
        Add-NivraFontFile (Join-Path $Dir 'Vazirmatn-Bold.ttf') | Should -BeTrue
        $FontCol.AddedMemory.Count | Should -Be 1
        Get-NivraSha256Text $FontCol.AddedMemory[0] | Should -BeExactly (Get-NivraFontDigest 'Vazirmatn-Bold.ttf')
    }

    It 'loads nothing for an empty path or a face under an unknown name' {
        Copy-BenchFont $Dir 'Regular' | Out-Null
        Add-NivraFontFile '' | Should -BeFalse
        Copy-Item -LiteralPath $Face -Destination (Join-Path $Dir 'Other.ttf')
        Add-NivraFontFile (Join-Path $Dir 'Other.ttf') | Should -BeFalse
        $FontCol.Families.Count | Should -Be 0
    }
}
