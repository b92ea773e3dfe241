#include "core/settings.hpp"

#include <gtest/gtest.h>

using nivra::decodeConfigPaths;
using nivra::decodePackageVersion;
using nivra::withAppVersion;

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
    for (const char* text : cases) EXPECT_FALSE(decodeConfigPaths(text)) << text;
}

TEST(Settings, NullAndMissingKeysLeaveFieldsEmpty) {
    auto paths = decodeConfigPaths(R"({"appDir":null})");
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->appDir, "");
    EXPECT_EQ(paths->installRoot, "");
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
    for (auto [text, want] : cases) EXPECT_EQ(decodePackageVersion(text), want) << text;
}

TEST(Settings, AppVersionRewriteSortsIndentsAndEscapes) {
    const char* installed = R"({"server":{"port":8787,"host":"0.0.0.0"},"appVersion":"1.0","appDir":"C:\\NivraSoft\\App",
        "autoBackup":{"enabled":true,"intervalHours":6,"keep":20,"onStart":true,"onExit":true},
        "note":"<a & b>\u2028","AppVersion":"keep","ratio":0.1,"tiny":1e-7,"big":1e21,"list":[],"empty":{}})";
    auto text = withAppVersion(installed, "1.1.0");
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
                     "  \"tiny\": 1e-07\n"
                     "}");
}

TEST(Settings, AppVersionRewriteRefusesWhatIsNoObject) {
    EXPECT_FALSE(withAppVersion("\xEF\xBB\xBF{}", "1"));
    EXPECT_FALSE(withAppVersion("[]", "1"));
    EXPECT_FALSE(withAppVersion("null", "1"));
    EXPECT_FALSE(withAppVersion("{", "1"));
    EXPECT_EQ(*withAppVersion("{}", "2.0"), "{\n  \"appVersion\": \"2.0\"\n}");
}
