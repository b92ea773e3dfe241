/*
 * Checks the run log's text helpers: quoting with escapes, filling verbs in order, and
 * time-stamped lines.
 */
#include "core/format.hpp"

#include <gtest/gtest.h>

using nivra::formatText;
using nivra::quoteEscaped;

TEST(Format, QuoteEscapesLikeTheRunLogAlwaysHas) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"C:\\NivraSoft\\App", "\"C:\\\\NivraSoft\\\\App\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\nb\tc\x01", "\"a\\nb\\tc\\x01\""},
        {"به\xE2\x80\x8Cروز", "\"به\\u200cروز\""},                  // zero-width non-joiner
        {"نیورا O'Brien [1] %TEMP%", "\"نیورا O'Brien [1] %TEMP%\""},  // printable stays
        {"bad\xFF" "byte", "\"bad\\xffbyte\""},
        {"\xC2\xA0", "\"\\u00a0\""},
        {"\x7F", "\"\\x7f\""},
        {"\xF3\xA0\x80\x81", "\"\\U000e0001\""},
        {"😀", "\"😀\""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(quoteEscaped(in), want) << in;
}

TEST(Format, VerbsFillInOrder) {
    EXPECT_EQ(formatText("app not found (source-dir=%q exe=%q)", {"", "C:\\x\\Update.exe"}),
              "app not found (source-dir=\"\" exe=\"C:\\\\x\\\\Update.exe\")");
    EXPECT_EQ(formatText("version %s <- %s", {"1.0", "1.1"}), "version 1.0 <- 1.1");
    EXPECT_EQ(formatText("sha err=%v", {"open x: denied"}), "sha err=open x: denied");
    EXPECT_EQ(formatText("100%% %s", {"done"}), "100% done");
    // Writing %% uses up no value. A verb left without a value is marked in the text instead of
    // failing the call.
    EXPECT_EQ(formatText("%s and %s", {"one"}), "one and %!s(MISSING)");
}

TEST(Format, LogLineHasTheTimeStampAndCrLf) {
    // Every field is zero-padded. An empty message still keeps the space after the time.
    EXPECT_EQ(nivra::logLine({2026, 1, 2, 3, 4, 5}, "zip=C:\\a.zip"), "2026-01-02 03:04:05 zip=C:\\a.zip\r\n");
    EXPECT_EQ(nivra::logLine({2026, 12, 31, 23, 59, 9}, ""), "2026-12-31 23:59:09 \r\n");
}
