#include "script_launch.hpp"

#include <windows.h>

#include "core/script_text.hpp"
#include "core/winpath.hpp"
#include "env.hpp"
#include "fs.hpp"
#include "handle.hpp"

namespace nivra {

namespace {

constexpr const char* kPowerShellName = "powershell.exe";

// Opened for appending and inheritable, so that the child writes straight
// into it; the launcher itself writes nothing while the child runs.
Handle openLogForChild(const std::string& runLog) {
    if (runLog.empty()) return Handle();
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    return Handle(CreateFileW(fs::systemPath(runLog).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

Error writeHeld(const std::string& path, std::string_view bytes, fs::File& held) {
    if (Error err = fs::writeFile(path, bytes)) return err;
    if (Error err = fs::File::openRead(path, held, fs::File::Share::ReadOnly)) return err;
    std::string written;
    Error err = fs::readAll(held, written);
    if (!err && written != bytes) err = Error::failure("staged file changed after writing: " + path);
    if (err) (void)held.close();
    return err;
}

Error writePS1(const std::string& path, std::string_view embeddedScript, fs::File& held) {
    return writeHeld(path, stagedScript(embeddedScript), held);
}

std::string powerShellPath() {
    std::string systemRoot = env::get("SystemRoot");
    // A relative root would resolve against the working folder, which for a
    // download is a folder anyone may have written to.
    if (!path::isAbsolute(systemRoot)) return kPowerShellName;
    std::string standard = path::join(systemRoot, "System32\\WindowsPowerShell\\v1.0\\powershell.exe");
    return fs::exists(standard) ? standard : kPowerShellName;
}

std::vector<std::string> powerShellArguments(const ScriptRun& run) {
    return {"-STA",  "-NoProfile", "-ExecutionPolicy", "Bypass",   "-WindowStyle", "Hidden",
            "-File", run.script,   "-AppDir",          run.appDir, "-PackDir",     run.packDir};
}

Error runPS1(Host& host, const ScriptRun& run) {
    Handle log = openLogForChild(run.runLog);
    ProcessSpec command{run.powerShell, powerShellArguments(run), run.packDir, true};
    return host.runWithOutput(command, log.get());
}

}  // namespace nivra
