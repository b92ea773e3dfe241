// A stand-in for powershell.exe in the launcher tests. It records how it
// was started, prints one line on each output stream and ends with the code
// the test asks for. All settings come from the environment:
//   NIVRA_STANDIN_RECORD  file to write the record to (UTF-8 lines "key=value")
//   NIVRA_STANDIN_LOG     the run log that its output is expected to go to
//   NIVRA_STANDIN_EXIT    exit code (0 when unset)
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring variable(const wchar_t* name) {
    wchar_t buffer[32768];
    DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    if (!GetFileInformationByHandle(a, &x) || !GetFileInformationByHandle(b, &y)) return false;
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

// "log" when the handle is the expected run log, else the handle's file type.
std::string describe(HANDLE stream, const std::wstring& logPath) {
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return "none";
    if (!logPath.empty()) {
        HANDLE log = CreateFileW(logPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        bool same = log != INVALID_HANDLE_VALUE && sameFile(stream, log);
        if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
        if (same) return "log";
    }
    switch (GetFileType(stream)) {
        case FILE_TYPE_CHAR: return "char";
        case FILE_TYPE_DISK: return "disk";
        case FILE_TYPE_PIPE: return "pipe";
        default: return "unknown";
    }
}

// Whether another program could change the script while it runs.
bool writable(const std::wstring& script) {
    HANDLE h = CreateFileW(script.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

void put(HANDLE stream, const std::string& line) {
    DWORD n = 0;
    WriteFile(stream, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
}

}  // namespace

int wmain() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::string record;
    std::wstring script;
    for (int i = 1; i < argc; ++i) {
        record += "arg=" + utf8(argv[i]) + "\n";
        if (std::wstring(argv[i]) == L"-File" && i + 1 < argc) script = argv[i + 1];
    }
    wchar_t cwd[32768];
    DWORD n = GetCurrentDirectoryW(32768, cwd);
    record += "cwd=" + utf8(std::wstring(cwd, n)) + "\n";
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    bool hidden = (startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow == SW_HIDE;
    record += std::string("hidden=") + (hidden ? "1" : "0") + "\n";
    std::wstring log = variable(L"NIVRA_STANDIN_LOG");
    record += "stdout=" + describe(GetStdHandle(STD_OUTPUT_HANDLE), log) + "\n";
    record += "stderr=" + describe(GetStdHandle(STD_ERROR_HANDLE), log) + "\n";
    record += "stdin=" + describe(GetStdHandle(STD_INPUT_HANDLE), L"") + "\n";
    record += std::string("scriptWritable=") + (writable(script) ? "1" : "0") + "\n";
    std::wstring recordPath = variable(L"NIVRA_STANDIN_RECORD");
    if (!recordPath.empty()) {
        HANDLE out = CreateFileW(recordPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            put(out, record);
            CloseHandle(out);
        }
    }
    put(GetStdHandle(STD_OUTPUT_HANDLE), "standin: output\r\n");
    put(GetStdHandle(STD_ERROR_HANDLE), "standin: error\r\n");
    LocalFree(argv);
    std::wstring code = variable(L"NIVRA_STANDIN_EXIT");
    return code.empty() ? 0 : _wtoi(code.c_str());
}
