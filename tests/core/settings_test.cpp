/*
 * Tests the settings readers and the settings rewriter. decodeConfigPaths takes appDir and
 * installRoot out of a JSON object and matches the keys without regard to case.
 * decodePackageVersion reads a trimmed version string. withAppVersion rebuilds the whole document
 * with appVersion set, and the tests check its sorted keys, two-space indentation, escaping,
 * shortest round-trip numbers and kept lone-surrogate escapes. A byte-order mark, malformed JSON
 * and trailing bytes are refused everywhere, while nesting depth limits only the rewrite, which
 * reports it through tooDeep.
 */
#include "core/settings.hpp"

#include <gtest/gtest.h>

using nivra::decodeConfigPaths;
using nivra::decodePackageVersion;
using nivra::withAppVersion;
using namespace std::string_literals;

// Both keys are matched however they are cased, and the unrelated "x" member does not stop
// decoding.
TEST(Settings, ConfigPathsMatchKeysWithoutRegardToCase) {
    auto paths = decodeConfigPaths(R"({"APPDIR":"D:\\NivraSoft\\App","installroot":"D:\\NivraSoft","x":1})");
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->appDir, "D:\\NivraSoft\\App");
    EXPECT_EQ(paths->installRoot, "D:\\NivraSoft");
}

TEST(Settings, ConfigThatIsNoSettingsFile) {
    const char* cases[] = {
        "\xEF\xBB\xBF{\"appDir\":\"C:\\\\a\"}",  // byte-order mark
        "{\"appDir\":5,\"installRoot\":\"C:\\\\a\"}",  // a number under a wanted key
        "{\"installRoot\":true}",
        "[1,2]",
        "not json",
        "{\"appDir\":\"C:\\\\a\"",
        "",
    };
    // Every case must give an empty result: a leading byte-order mark, a non-string under a wanted
    // key, a non-object, text that is not JSON, an unclosed object and empty input.
    for (const char* text : cases) EXPECT_FALSE(decodeConfigPaths(text)) << text;
}

TEST(Settings, NullAndMissingKeysLeaveFieldsEmpty) {
    auto paths = decodeConfigPaths(R"({"appDir":null})");
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->appDir, "");
    EXPECT_EQ(paths->installRoot, "");
    // A whole document of JSON null is still accepted, unlike an array.
    ASSERT_TRUE(decodeConfigPaths("null"));
}

TEST(Settings, PackageVersion) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name":"nivra","version":" 1.4.2\n"})", "1.4.2"},
        {R"({"Version":"2.0"})", "2.0"},
        {R"({"version":1.2})", ""},
        {R"({"version":null})", ""},
        {"\xEF\xBB\xBF{\"version\":\"1.0\"}", ""},
        {R"([])", ""},
        {R"({"dependencies":{"x":"1"}})", ""},
    };
    // The version is trimmed of surrounding blanks, so " 1.4.2\n" gives "1.4.2", and the key
    // matches regardless of case. A number, null, a byte-order mark, a non-object or a nested
    // version all give an empty string.
    for (auto [text, want] : cases) EXPECT_EQ(decodePackageVersion(text), want) << text;
}

TEST(Settings, AppVersionRewriteSortsIndentsAndEscapes) {
    const char* installed = R"({"server":{"port":8787,"host":"0.0.0.0"},"appVersion":"1.0","appDir":"C:\\NivraSoft\\App",
        "autoBackup":{"enabled":true,"intervalHours":6,"keep":20,"onStart":true,"onExit":true},
        "note":"<a & b>\u2028","AppVersion":"keep","ratio":0.1,"tiny":1e-7,"big":1e21,"list":[],"empty":{}})";
    // The rewrite returns an optional text plus a tooDeep flag, and text is empty when the input
    // is refused.
    auto text = withAppVersion(installed, "1.1.0").text;
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\n"
                     "  \"AppVersion\": \"keep\",\n"
                     "  \"appDir\": \"C:\\\\NivraSoft\\\\App\",\n"
                     "  \"appVersion\": \"1.1.0\",\n"
                     "  \"autoBackup\": {\n"
                     "    \"enabled\": true,\n"
                     "    \"intervalHours\": 6,\n"
                     "    \"keep\": 20,\n"
                     "    \"onExit\": true,\n"
                     "    \"onStart\": true\n"
                     "  },\n"
                     "  \"big\": 1e+21,\n"
                     "  \"empty\": {},\n"
                     "  \"list\": [],\n"
                     "  \"note\": \"\\u003ca \\u0026 b\\u003e\\u2028\",\n"
                     "  \"ratio\": 0.1,\n"
                     "  \"server\": {\n"
                     "    \"host\": \"0.0.0.0\",\n"
                     "    \"port\": 8787\n"
                     "  },\n"
                     "  \"tiny\": 1e-7\n"
                     "}");
}

TEST(Settings, AppVersionRewriteRefusesWhatIsNoObject) {
    // None of these is refused for depth: a byte-order mark, a non-object top level, an unclosed
    // object, trailing text, a leading zero and a dot with no digits after it.
    for (const char* text : {"\xEF\xBB\xBF{}", "[]", "null", "{", "{} x", "{\"a\":01}", "{\"a\":1.}"}) {
        auto rewrite = withAppVersion(text, "1");
        EXPECT_FALSE(rewrite.text) << text;
        EXPECT_FALSE(rewrite.tooDeep) << text;
    }
    // The s suffix keeps the embedded NUL in the string, so the rewriter sees the bytes after it
    // and refuses them.
    EXPECT_FALSE(withAppVersion("{}\0junk"s, "1").text);
    // An empty object gains appVersion as its only member.
    EXPECT_EQ(*withAppVersion("{}", "2.0").text, "{\n  \"appVersion\": \"2.0\"\n}");
}

// Every number comes back in its shortest round-trip form; an integer keeps
// its digits whatever its size, and a number beyond a double stays as written.
TEST(Settings, RewriteWritesNumbersInTheirShortestRoundTripForm) {
    // Pairs of number as written and number as the rewrite must write it back.
    const std::pair<const char*, const char*> cases[] = {
        {"8787", "8787"},
        {"1e-7", "1e-7"},
        {"1E-7", "1e-7"},
        {"1.5e-10", "1.5e-10"},
        {"0.000001", "0.000001"},
        {"-0", "-0"},
        {"-0.0", "-0"},
        {"0.0", "0"},
        {"1.0", "1"},
        {"1e2", "100"},
        {"0.1", "0.1"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"-9223372036854775809", "-9223372036854775809"},
        {"18446744073709551616", "18446744073709551616"},
        {"1e21", "1e+21"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},
        {"1e400", "1e400"},
        {"-1e400", "-1e400"},
        {"3.14159265358979323846", "3.141592653589793"},
    };
    for (auto [number, want] : cases) {
        // Each number sits alone in an array under "n", so the expected text differs only in that
        // one line. "appVersion" sorts before "n".
        auto rewrite = withAppVersion(std::string("{\"n\":[") + number + "]}", "1");
        ASSERT_TRUE(rewrite.text) << number;
        EXPECT_EQ(*rewrite.text, std::string("{\n  \"appVersion\": \"1\",\n  \"n\": [\n    ") + want + "\n  ]\n}")
            << number;
    }
}

// The application's runtime writes a lone surrogate as a \u escape; the
// file stays readable and the escape is written back as it was.
TEST(Settings, LoneSurrogateEscapesAreReadAndKept) {
    // Pairs of a JSON string as written and the form the rewrite must give back. Hex digits of a
    // lone escape come back in lower case.
    const std::pair<const char*, const char*> cases[] = {
        {R"("\ud83d")", R"("\ud83d")"},
        {R"("a\uDC00b")", R"("a\udc00b")"},
        {R"("\ud83d\ud83d")", R"("\ud83d\ud83d")"},
        {R"("\udc00\ud83d")", R"("\udc00\ud83d")"},
        {R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},                // a proper pair is one character
        {R"("\ufdd0\ud83d\ufdd0")", "\"\xEF\xB7\x90\\ud83d\xEF\xB7\x90\""},  // the mark itself, untouched
        {"\"\xEF\xB7\x90" "d83d\"", "\"\xEF\xB7\x90" "d83d\""},
        {R"("\\ud83d")", R"("\\ud83d")"},                             // an escaped backslash, no escape
    };
    for (auto [value, want] : cases) {
        auto rewrite = withAppVersion(std::string("{\"k\":") + value + "}", "1");
        ASSERT_TRUE(rewrite.text) << value;
        EXPECT_EQ(*rewrite.text, std::string("{\n  \"appVersion\": \"1\",\n  \"k\": ") + want + "\n}") << value;
        // The same under a key, and beside the paths the updater reads.
        auto key = withAppVersion(std::string("{\"z\":{") + value + ":0}}", "1");
        ASSERT_TRUE(key.text) << value;
        EXPECT_EQ(*key.text, std::string("{\n  \"appVersion\": \"1\",\n  \"z\": {\n    ") + want + ": 0\n  }\n}")
            << value;
        // A lone surrogate under another key must not stop appDir from being read.
        auto paths = decodeConfigPaths(std::string(R"({"appDir":"C:\\A","name":)") + value + "}");
        ASSERT_TRUE(paths) << value;
        EXPECT_EQ(paths->appDir, "C:\\A");
    }
}

// Deeper than kMaxSettingsDepth: no rewrite, and the caller is told why.
// Reading the paths does not build the document, so any depth elsewhere
// leaves appDir readable.
TEST(Settings, DeepNestingIsRefusedForTheRewriteOnly) {
    // Builds an object holding appDir plus levels nested arrays under "deep", so the deepest array
    // sits at depth levels + 1.
    auto nested = [](size_t levels) {
        return std::string(R"({"appDir":"C:\\A","deep":)") + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    const size_t limit = nivra::kMaxSettingsDepth;
    // limit - 1 arrays inside the outer object make exactly kMaxSettingsDepth levels, which is
    // still allowed.
    EXPECT_TRUE(withAppVersion(nested(limit - 1), "1").text);  // with the outer object: exactly the limit
    // From one level over the limit up to 200000 levels, the rewrite must give no text and set
    // tooDeep, while decodeConfigPaths still reads appDir.
    for (size_t levels : {limit, limit + 1, size_t(5000), size_t(200000)}) {
        auto rewrite = withAppVersion(nested(levels), "1");
        EXPECT_FALSE(rewrite.text) << levels;
        EXPECT_TRUE(rewrite.tooDeep) << levels;
        auto paths = decodeConfigPaths(nested(levels));
        ASSERT_TRUE(paths) << levels;
        EXPECT_EQ(paths->appDir, "C:\\A");
    }
    // 100000 nested arrays before "version" do not stop decodePackageVersion from finding it.
    EXPECT_EQ(decodePackageVersion(R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"version":"2"})"),
              "2");
}

// What else lies in the settings file does not hide the two paths.
TEST(Settings, UnrelatedValuesDoNotHideThePaths) {
    // An out-of-range number, an integer too large for 64 bits and nested objects with wrongly
    // typed appDir or installRoot keys must all leave the top-level appDir readable.
    const char* cases[] = {
        R"({"appDir":"C:\\A","big":1e400})",
        R"({"appDir":"C:\\A","n":123456789012345678901234567890})",
        R"({"appDir":"C:\\A","server":{"appDir":5,"installRoot":[1]}})",
        R"({"x":{"appDir":{}},"appDir":"C:\\A"})",
    };
    for (const char* text : cases) {
        auto paths = decodeConfigPaths(text);
        ASSERT_TRUE(paths) << text;
        EXPECT_EQ(paths->appDir, "C:\\A") << text;
    }
}

// Trailing bytes after the value make the text invalid, a NUL included.
TEST(Settings, TrailingGarbageIsRefused) {
    // The s suffix keeps each NUL, including the one inside the last string value, and each case
    // must be refused.
    const std::string cases[] = {
        "{\"appDir\":\"C:\\\\A\"}\0junk"s,
        "{\"appDir\":\"C:\\\\A\"}\0"s,
        "{\"appDir\":\"C:\\\\A\"} {}",
        "{\"appDir\":\"C:\\\\A\"}x",
        "{\"appDir\":\"C:\\\\A\0\"}"s,
    };
    for (const auto& text : cases) EXPECT_FALSE(decodeConfigPaths(text)) << text;
    // Trailing blanks, including CR, LF and tab, are allowed after the value.
    EXPECT_TRUE(decodeConfigPaths("{\"appDir\":\"C:\\\\A\"} \r\n\t"));
}
