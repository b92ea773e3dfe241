#pragma once
// Command lines as Windows programs read them (CommandLineToArgvW rules).
#include <string>
#include <string_view>
#include <vector>

namespace nivra {

// Quotes one argument so that the standard parser gives it back unchanged:
// spaces and tabs quoted, inner quotes escaped, backslashes before a quote
// doubled, an empty argument as "".
std::string quoteArgument(std::string_view arg);
std::string joinCommandLine(const std::vector<std::string>& args);

}  // namespace nivra
