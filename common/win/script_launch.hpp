#pragma once
// Staging an embedded PowerShell script and running it with Windows
// PowerShell, as Setup.exe and Uninstall.exe both do.
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "fs.hpp"
#include "host.hpp"

namespace nivra {

// Writes `bytes` to `path`, replacing any file of that name, then holds the
// file open in `held`, readable by others but neither writable nor
// deletable, and reads it back: what a program reads from it later is what
// was written, for as long as `held` stays open. An error when it cannot be
// written or held, or when what is read back differs.
Error writeHeld(const std::string& path, std::string_view bytes, fs::File& held);

// Writes the embedded UTF-8 script as UTF-16LE with a byte-order mark and
// CR LF line ends, replacing any file of that name. The file is then held
// open in `held`, readable by others but neither writable nor deletable,
// and read back: the launchers run elevated from a user-writable temporary
// folder, so what PowerShell reads must be what was written, until the
// script has ended.
Error writePS1(const std::string& path, std::string_view embeddedScript, fs::File& held);

// Windows PowerShell at its standard place under %SystemRoot%, or the bare
// name "powershell.exe" to be looked up on PATH when it is not there.
std::string powerShellPath();

struct ScriptRun {
    std::string powerShell;  // from powerShellPath()
    std::string script;      // the staged script
    std::string appDir;
    std::string packDir;     // also the working folder
    std::string runLog;      // receives the script's output and errors
};

// The twelve arguments that PowerShell gets after its own name.
std::vector<std::string> powerShellArguments(const ScriptRun& run);

// Runs the staged script hidden and waits for it without a time limit. The
// script's output and errors are appended to the run log by the script's
// own process; without a run log they go to the null device. An error when
// PowerShell cannot be started or the script ends with a non-zero code.
Error runPS1(Host& host, const ScriptRun& run);

}  // namespace nivra
