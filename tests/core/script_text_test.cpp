#include "core/script_text.hpp"

#include <gtest/gtest.h>

#include <string>

using nivra::crlf;
using nivra::stagedScript;
using nivra::toUTF16LE;

namespace {

// UTF-16LE bytes of the given units, after FF FE.
std::string le(std::u16string units) {
    std::string out = "\xFF\xFE";
    for (char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

}  // namespace

TEST(ScriptText, LineEndsBecomeSingleCrLf) {
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},        // never CR CR LF
        {"a\r\n\nb", "a\r\n\r\nb"},          // mixed ends
        {"a\rb", "a\rb"},                    // a lone CR stays
        {"a\r\r\nb", "a\r\r\nb"},            // CR before a CR LF pair stays
        {"\n", "\r\n"},
        {"", ""},
        {"no break", "no break"},
    };
    for (const auto& c : cases) EXPECT_EQ(crlf(c.given), c.expected) << c.given;
}

TEST(ScriptText, Utf16LeWithMarkAndReplacement) {
    EXPECT_EQ(toUTF16LE(""), std::string("\xFF\xFE"));
    EXPECT_EQ(toUTF16LE("A"), le(u"A"));
    EXPECT_EQ(toUTF16LE("نیورا"), le(u"نیورا"));
    EXPECT_EQ(toUTF16LE("\xF0\x9F\x98\x80"), le({0xD83D, 0xDE00}));  // surrogate pair, low byte first
    EXPECT_EQ(toUTF16LE("a\xFF" "b"), le({'a', 0xFFFD, 'b'}));
    EXPECT_EQ(toUTF16LE("x\xC3"), le({'x', 0xFFFD}));                 // cut short at the end
    EXPECT_EQ(toUTF16LE("\xE2\x80\x8C").size(), 4u);                   // ZWNJ: one unit, no terminating zero
}

TEST(ScriptText, StagingDropsOneUtf8MarkOnly) {
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(stagedScript(mark + "a\nb"), le(u"a\r\nb"));
    EXPECT_EQ(stagedScript(mark + mark + "a"), le({0xFEFF, 'a'}));
    EXPECT_EQ(stagedScript("x" + mark), le({'x', 0xFEFF}));  // a mark inside the text stays
    EXPECT_EQ(stagedScript("param($AppDir)\r\n# نیورا\n"), le(u"param($AppDir)\r\n# نیورا\r\n"));
}
