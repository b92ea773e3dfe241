#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/format.hpp"

namespace nivra::env {

// The variable's value, or empty when it is unset.
std::string get(std::string_view name);
// The system's temporary folder (TMP, TEMP, ...), without a trailing
// separator; empty when the system gives none that is absolute.
std::string tempFolder();
// `name` in the temporary folder; empty when there is no temporary folder.
std::string inTempFolder(std::string_view name);
std::optional<std::string> currentFolder();
std::optional<std::string> executablePath();
LocalTime localTime();

}  // namespace nivra::env
