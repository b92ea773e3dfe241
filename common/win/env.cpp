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
    // GetTempPathW returns 0 when it fails (Wine does for a folder of 260
    // characters or more) and the size it needs when the buffer is short.
    std::vector<wchar_t> buffer(MAX_PATH + 2);
    DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n >= buffer.size()) {
        buffer.resize(n + 1);
        n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (n == 0 || n >= buffer.size()) return {};
    std::string folder = narrow(std::wstring_view(buffer.data(), n));
    // Anything but an absolute folder would put the run's files into the
    // working folder, which may be the application folder itself.
    if (!path::isAbsolute(folder)) return {};
    // A root keeps its separator; any other folder loses it.
    if (folder.size() > 3 && path::isSeparator(folder.back())) folder.pop_back();
    return folder;
}

std::string inTempFolder(std::string_view name) {
    const std::string folder = tempFolder();
    return folder.empty() ? std::string() : path::join(folder, name);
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
