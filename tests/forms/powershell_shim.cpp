// powershell.exe of the Windows Forms bench's Wine prefix, where Windows
// keeps Windows PowerShell: it starts the real pwsh.exe of the prefix with
// this process's own arguments (the command line's tail, untouched), its
// working folder, environment, window request and standard handles, waits
// for it and ends with its exit code. So Setup.exe and Uninstall.exe run
// their scripts on the real Windows Forms exactly as they would start
// Windows PowerShell.
#include <windows.h>

#include <string>

#include "command_tail.hpp"

namespace {

std::wstring pwshPath() {
    wchar_t folder[MAX_PATH * 2] = {};
    DWORD length = GetEnvironmentVariableW(L"ProgramFiles", folder, MAX_PATH * 2);
    std::wstring base = length > 0 && length < MAX_PATH * 2 ? std::wstring(folder, length) : L"C:\\Program Files";
    return base + L"\\PowerShell\\7\\pwsh.exe";
}

}  // namespace

int wmain() {
    const std::wstring program = pwshPath();
    std::wstring commandLine = L"\"" + program + L"\"" + nivra::forms::argumentsOf(GetCommandLineW());
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);  // window request and standard handles as given to us
    startup.cb = sizeof startup;
    startup.lpReserved = nullptr;
    startup.lpTitle = nullptr;
    PROCESS_INFORMATION child{};
    const BOOL inherit = (startup.dwFlags & STARTF_USESTDHANDLES) != 0;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr, &startup,
                        &child)) {
        return 9009;  // what cmd.exe gives for a program it cannot start
    }
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    return static_cast<int>(code);
}
