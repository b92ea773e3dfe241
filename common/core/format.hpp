#pragma once
// The run log's formatting: "%s" and "%v" put a value in as it is, "%q" puts
// it in double quotes with backslash escapes, "%%" is a percent sign. These
// placeholders, their escapes and the "%!v(MISSING)" of a missing value are
// the log's established wording, kept so that its lines read as they always have.
#include <string>
#include <string_view>
#include <vector>

namespace nivra {

struct LocalTime {
    int year, month, day, hour, minute, second;
};

// Between double quotes, a backslash before each backslash and double quote,
// and an escape (\n, \x01, \u200c, \U000e0001) for what does not print.
std::string quoteEscaped(std::string_view text);
std::string formatText(std::string_view format, const std::vector<std::string>& values);
// "2026-12-16 08:53:33 text" followed by CR LF.
std::string logLine(const LocalTime& time, std::string_view text);

}  // namespace nivra
