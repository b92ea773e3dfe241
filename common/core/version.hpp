#pragma once
// Application versions: dot-separated numeric fields, each read from its
// leading digits, so "1.2.3-beta" compares equal to "1.2.3".
#include <cstdint>
#include <string_view>
#include <vector>

namespace nivra {

std::vector<int64_t> parseVer(std::string_view text);
// 1 when a is the higher version, -1 when it is the lower, 0 when equal.
int cmpVer(std::string_view a, std::string_view b);

}  // namespace nivra
