#include "version.hpp"

#include <algorithm>
#include <limits>

namespace nivra {

static int64_t leadingNumber(std::string_view field) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') break;
        int digit = c - '0';
        // A field too long for 64 bits reads as the largest value rather than
        // wrapping round to a small or negative one.
        if (value > (max - digit) / 10) return max;
        value = value * 10 + digit;
    }
    return value;
}

std::vector<int64_t> parseVer(std::string_view text) {
    std::vector<int64_t> fields;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        fields.push_back(leadingNumber(text.substr(start, dot - start)));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return fields;
}

int cmpVer(std::string_view a, std::string_view b) {
    std::vector<int64_t> x = parseVer(a), y = parseVer(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        int64_t xi = i < x.size() ? x[i] : 0, yi = i < y.size() ? y[i] : 0;
        if (xi != yi) return xi > yi ? 1 : -1;
    }
    return 0;
}

}  // namespace nivra
