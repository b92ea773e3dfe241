/*
 * Implements SystemHost by forwarding each method to a free function of env, ui or the nivra
 * namespace. It also sets the process-wide DLL search order.
 */
#include "host.hpp"

#include <windows.h>

#include "env.hpp"

namespace nivra {

std::optional<std::string> SystemHost::executablePath() { return env::executablePath(); }

int SystemHost::messageBox(const std::string& text, unsigned flags) { return ui::messageBox(text, flags); }

ui::FileDialogResult SystemHost::openFileDialog(const ui::FileDialogRequest& request) {
    return ui::openFileDialog(request);
}

Error SystemHost::startDetached(const ProcessSpec& command) { return nivra::startDetached(command); }

ProcessOutcome SystemHost::runCollecting(const ProcessSpec& command) { return nivra::runCollecting(command); }

Error SystemHost::runWithOutput(const ProcessSpec& command, void* outputHandle) {
    // The output handle arrives untyped and is cast back to a HANDLE for the process call.
    return nivra::runWithOutput(command, static_cast<HANDLE>(outputHandle));
}

void SystemHost::pause(std::chrono::milliseconds duration) { Sleep(static_cast<DWORD>(duration.count())); }

// From this call on, loads that use the default search look only in System32, not in the
// application folder or the working folder.
void restrictDllSearch() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

}  // namespace nivra
