/*
 * Turns Windows error codes into readable text, and builds failures that name the operation and
 * path, in the form the run log shows.
 */
#include "sys_error.hpp"

#include <cstdio>

#include "wide.hpp"

namespace nivra {

std::string systemMessage(DWORD code) {
    wchar_t buffer[1024];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  code, 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    // When the system has no text for the code, the number itself is reported, so code 5 without a
    // message becomes "winapi error #5".
    if (length == 0) {
        char fallback[40];
        std::snprintf(fallback, sizeof fallback, "winapi error #%lu", static_cast<unsigned long>(code));
        return fallback;
    }
    return trimSpace(narrow(std::wstring_view(buffer, length)));
}

Error pathError(std::string_view op, std::string_view path, DWORD code) {
    return Error::failure(std::string(op) + " " + std::string(path) + ": " + systemMessage(code));
}

Error lastPathError(std::string_view op, std::string_view path) {
    return pathError(op, path, GetLastError());
}

}  // namespace nivra
