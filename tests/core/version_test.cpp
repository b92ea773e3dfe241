/*
 * Tests version parsing into int64 fields and the three-way comparison built on it. Missing fields
 * compare as zero, text after the digits is ignored, and huge fields saturate.
 */
#include "core/version.hpp"

#include <gtest/gtest.h>

#include <limits>

TEST(Version, CompareTable) {
    struct Case { const char* a; const char* b; int want; };
    const Case cases[] = {
        {"1.2", "1.2.0", 0},        {"1.10", "1.9", 1},       {"0.33.29", "0.33.3", 1},
        {"1.2.3-beta", "1.2.3", 0}, {"V2.0", "1.0", -1},      {"", "0", 0},
        {"0.33.9", "0.33.29", -1},  {"1..2", "1.0.2", 0},     {"2", "10", -1},
        {"1.2.3", "1.2.3.1", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nivra::cmpVer(c.a, c.b), c.want) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result, so each row also checks the reverse
        // order.
        EXPECT_EQ(nivra::cmpVer(c.b, c.a), -c.want) << c.b << " vs " << c.a;
    }
}

TEST(Version, ParseKeepsOneValuePerField) {
    EXPECT_EQ(nivra::parseVer(""), (std::vector<int64_t>{0}));
    EXPECT_EQ(nivra::parseVer(".1."), (std::vector<int64_t>{0, 1, 0}));
    // Each field keeps only its leading digits, so "3-beta1" gives 3 and "x7" gives 0.
    EXPECT_EQ(nivra::parseVer("3-beta1.x7"), (std::vector<int64_t>{3, 0}));
}

TEST(Version, HugeFieldsDoNotWrapAround) {
    auto max = std::numeric_limits<int64_t>::max();
    // A field beyond int64 saturates at the maximum instead of wrapping, so it still compares as
    // larger than 1.
    EXPECT_EQ(nivra::parseVer("99999999999999999999999")[0], max);
    EXPECT_EQ(nivra::cmpVer("99999999999999999999999", "1"), 1);
}
