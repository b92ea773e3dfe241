#include "env.hpp"

#include <windows.h>

#include <vector>

#include "core/winpath.hpp"
#include "wide.hpp"

namespace nivra::env {

std::string get(std::string_view name) {
    std::wstring wname = wide(name);
    std::vector<wchar_t> buffer(256);
    while (true) {
        DWORD n = GetEnvironmentVariableW(wname.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return narrow(std::wstring_view(buffer.data(), n));
        buffer.resize(n);
    }
}

std::string tempFolder() {
    wchar_t buffer[MAX_PATH + 2];
    DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    std::string folder = narrow(std::wstring_view(buffer, n));
    // A root keeps its separator; any other folder loses it.
    if (folder.size() > 3 && path::isSeparator(folder.back())) folder.pop_back();
    return folder;
}

std::optional<std::string> currentFolder() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return std::nullopt;
    std::vector<wchar_t> buffer(n);
    n = GetCurrentDirectoryW(n, buffer.data());
    if (n == 0 || n >= buffer.size()) return std::nullopt;
    return narrow(std::wstring_view(buffer.data(), n));
}

std::optional<std::string> executablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 32768) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        if (n < buffer.size()) {
            std::string p = narrow(std::wstring_view(buffer.data(), n));
            if (startsWith(p, "\\\\?\\UNC\\")) return "\\\\" + p.substr(8);
            if (startsWith(p, "\\\\?\\")) return p.substr(4);
            return p;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

LocalTime localTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace nivra::env
