// The bench machine's web browser: "msedge.exe" in App Paths and the program
// that opens http links. It opens nothing; it appends its arguments, one
// call a line, to "browser.calls" beside itself, so that a test sees which
// page the application's launcher asked for and how.
#include <windows.h>

#include <string>

#include "command_tail.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t self[MAX_PATH * 4] = {};
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring calls(self, length);
    calls = calls.substr(0, calls.find_last_of(L'\\')) + L"\\browser.calls";
    const wchar_t* line = nivra::forms::argumentsOf(GetCommandLineW());
    while (*line == L' ') ++line;
    std::wstring text = std::wstring(line) + L"\n";
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    HANDLE file = CreateFileW(calls.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
