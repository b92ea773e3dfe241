#pragma once
// The run log's formatting: "%s" and "%v" put a value in as it is, "%q" puts
// it in double quotes with backslash escapes, "%%" is a percent sign.
#include <string>
#include <string_view>
#include <vector>

namespace nivra {

struct LocalTime {
    int year, month, day, hour, minute, second;
};

std::string quoteGo(std::string_view text);
std::string formatText(std::string_view format, const std::vector<std::string>& values);
// "2026-12-16 08:53:33 text" followed by CR LF.
std::string logLine(const LocalTime& time, std::string_view text);

}  // namespace nivra
