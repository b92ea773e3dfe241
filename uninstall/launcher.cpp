#include "launcher.hpp"

#include "core/winpath.hpp"
#include "messages.hpp"
#include "search.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"
#include "win/script_launch.hpp"

namespace nivra::uninstall {

namespace {

int fail(Host& host, const char* message) {
    host.messageBox(message, ui::kErrorBox);
    return 1;
}

// The script falls back to installed fonts when these cannot be written.
// They are not held open while the script runs: the real Windows Forms
// could then not load them (seen under Wine), and the window never opened.
void writeFonts(const std::string& folder, const Payload& payload) {
    (void)fs::writeFile(path::join(folder, "Vazirmatn-Regular.ttf"), payload.regularFont);
    (void)fs::writeFile(path::join(folder, "Vazirmatn-Bold.ttf"), payload.boldFont);
}

}  // namespace

int runUninstall(Host& host, const Payload& payload) {
    auto ownPath = host.executablePath();
    if (!ownPath || ownPath->empty()) return fail(host, kOwnPathUnknownText);
    const std::string packDir = path::parent(*ownPath);
    const std::string appDir = uninstall::findApp(packDir);

    const std::string temp = env::tempFolder();
    if (temp.empty()) return fail(host, kScriptNotWrittenText);  // never stage into the working folder
    const std::string stagingDir = path::join(temp, "Nivra-Uninstall");
    (void)fs::makeDirs(stagingDir);
    const std::string script = path::join(stagingDir, "uninstall-gui.ps1");
    fs::File held;  // the staged script, kept unchangeable until it has run
    if (writePS1(script, payload.script, held)) return fail(host, kScriptNotWrittenText);
    writeFonts(stagingDir, payload);

    const std::string runLog = path::join(temp, "Nivra-Uninstall.log");
    if (runPS1(host, {powerShellPath(), script, appDir, packDir, runLog})) return fail(host, kWindowNotOpenedText);
    return 0;
}

}  // namespace nivra::uninstall
