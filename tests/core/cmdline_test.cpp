/*
 * Checks that arguments are quoted only when needed and joined with spaces, in a form the standard
 * Windows argument parser splits back into the same strings.
 */
#include "core/cmdline.hpp"

#include <gtest/gtest.h>

TEST(CommandLine, QuotingSurvivesTheStandardParser) {
    // Empty text, or text with a space, tab or quote, is put in quotes. A backslash is doubled
    // only where a quote follows it, so the trailing one in the My Pack path closes correctly.
    const std::pair<const char*, const char*> cases[] = {
        {"-STA", "-STA"},
        {"", "\"\""},
        {"C:\\Program Files\\x", "\"C:\\Program Files\\x\""},
        {"C:\\", "C:\\"},
        {"D:\\My Pack\\", "\"D:\\My Pack\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"tab\there", "\"tab\there\""},
        {"C:\\کاربر\\O'Brien[1]\\%TEMP%", "C:\\کاربر\\O'Brien[1]\\%TEMP%"},
    };
    for (auto [arg, want] : cases) EXPECT_EQ(nivra::quoteArgument(arg), want) << arg;
}

TEST(CommandLine, JoinQuotesEachArgument) {
    EXPECT_EQ(nivra::joinCommandLine({"C:\\a b\\x.exe", "--worker", "", "q\""}),
              "\"C:\\a b\\x.exe\" --worker \"\" \"q\\\"\"");
}
