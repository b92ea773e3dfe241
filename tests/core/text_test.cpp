/*
 * Tests the UTF-8 and UTF-16 converters, which replace bad input with U+FFFD, as well as the blank
 * trimming, field splitting and case folding helpers.
 */
#include "core/text.hpp"

#include <gtest/gtest.h>

TEST(Text, Utf16RoundTripAndReplacement) {
    EXPECT_EQ(nivra::utf8ToUtf16("نیورا"), u"نیورا");
    EXPECT_EQ(nivra::utf8ToUtf16("😀"), std::u16string({0xD83D, 0xDE00}));
    EXPECT_EQ(nivra::utf8ToUtf16("a\xFF" "b"), std::u16string({'a', 0xFFFD, 'b'}));
    // A UTF-8 encoded surrogate gives one replacement per byte, three here, and a sequence cut
    // short gives one per byte present.
    EXPECT_EQ(nivra::utf8ToUtf16("\xED\xA0\x80"), std::u16string(3, 0xFFFD));  // encoded surrogate
    EXPECT_EQ(nivra::utf8ToUtf16("\xE2\x82"), std::u16string(2, 0xFFFD));       // cut short
    EXPECT_EQ(nivra::utf16ToUtf8(u"O'Brien [1] %x% کاربر😀"), "O'Brien [1] %x% کاربر😀");
    // A lone high surrogate becomes the UTF-8 bytes EF BF BD of U+FFFD.
    EXPECT_EQ(nivra::utf16ToUtf8(std::u16string({0xD800, 'a'})), "\xEF\xBF\xBD" "a");
}

TEST(Text, TrimAndFields) {
    // Trimming removes ASCII blanks and the no-break space C2 A0 at both ends, but keeps the space
    // inside the path.
    EXPECT_EQ(nivra::trimSpace(" \t\r\n C:\\a b \xC2\xA0\n"), "C:\\a b");
    EXPECT_EQ(nivra::trimSpace("\xEF\xBB\xBF x"), "\xEF\xBB\xBF x");  // a byte-order mark is no blank
    EXPECT_EQ(nivra::splitFields("  TCP  0.0.0.0:8787  LISTENING  4242\r"),
              (std::vector<std::string>{"TCP", "0.0.0.0:8787", "LISTENING", "4242"}));
    EXPECT_TRUE(nivra::splitFields(" \r ").empty());
}

TEST(Text, LowerCaseCoversWindowsNames) {
    EXPECT_EQ(nivra::toLower("Node_Modules.GIT"), "node_modules.git");
    // Latin, Greek and Cyrillic capitals are lowered, but the dotted capital İ stays as it is.
    EXPECT_EQ(nivra::toLower("ÄÖÜ ĞŞİ Ω Ж"), "äöü ğşİ ω ж");
    EXPECT_EQ(nivra::toLower("پکیج"), "پکیج");
    EXPECT_TRUE(nivra::equalFold("Setup.EXE", "setup.exe"));
}
