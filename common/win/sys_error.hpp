#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "core/error.hpp"

namespace nivra {

// The system's message text for an error code ("Access denied." and the like).
std::string systemMessage(DWORD code);
// "<op> <path>: <system message>", the form the run log has always shown.
Error pathError(std::string_view op, std::string_view path, DWORD code);
Error lastPathError(std::string_view op, std::string_view path);

}  // namespace nivra
