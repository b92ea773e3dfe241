#include "core/winpath.hpp"

#include <gtest/gtest.h>

namespace path = nivra::path;

TEST(WinPath, CleanFollowsWindowsRules) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\a\\\\b\\.\\c\\..\\d\\", "C:\\a\\b\\d"},
        {"C:/a/b", "C:\\a\\b"},
        {"C:\\", "C:\\"},
        {"C:\\..\\x", "C:\\x"},
        {"C:", "C:."},
        {"a\\..\\..\\b", "..\\b"},
        {"", "."},
        {"\\\\host\\share\\x\\..", "\\\\host\\share\\"},
        {"\\\\host\\share", "\\\\host\\share"},
        {"C:\\کاربر\\O'Brien [1]\\%TEMP%", "C:\\کاربر\\O'Brien [1]\\%TEMP%"},
    };
    for (auto [in, want] : cases) EXPECT_EQ(path::clean(in), want) << in;
}

TEST(WinPath, ParentOfARootIsTheRoot) {
    EXPECT_EQ(path::parent("C:\\"), "C:\\");
    EXPECT_EQ(path::parent("C:\\NivraSoft"), "C:\\");
    EXPECT_EQ(path::parent("C:\\NivraSoft\\App"), "C:\\NivraSoft");
    EXPECT_EQ(path::parent("C:\\NivraSoft\\App\\"), "C:\\NivraSoft\\App");
    EXPECT_EQ(path::parent("\\\\host\\share"), "\\\\host\\share");
    EXPECT_EQ(path::parent("\\\\host\\share\\x"), "\\\\host\\share\\");
}

TEST(WinPath, JoinAndBase) {
    EXPECT_EQ(path::join("C:\\", "Nivra"), "C:\\Nivra");
    EXPECT_EQ(path::join("C:\\a\\", "\\b"), "C:\\a\\b");
    EXPECT_EQ(path::join("C:\\a", "bin", "nivra.js"), "C:\\a\\bin\\nivra.js");
    EXPECT_EQ(path::join("C:", "x"), "C:x");
    EXPECT_EQ(path::base("C:\\a\\pkg.zip"), "pkg.zip");
    EXPECT_EQ(path::base("C:\\"), "\\");
    EXPECT_EQ(path::base("a/b/"), "b");
}

TEST(WinPath, ExtensionIsTakenFromTheLastElementOnly) {
    EXPECT_EQ(path::extension("C:\\x\\Pkg.ZIP"), ".ZIP");
    EXPECT_EQ(path::extension("C:\\x.zip\\file"), "");
    EXPECT_EQ(path::extension("a/b.tar.gz"), ".gz");
    EXPECT_EQ(path::extension("noext"), "");
}

TEST(WinPath, AbsoluteAgainstTheWorkingFolder) {
    EXPECT_EQ(path::absolute("pkg.zip", "C:\\NivraSoft\\App"), "C:\\NivraSoft\\App\\pkg.zip");
    EXPECT_EQ(path::absolute("..\\pkg.zip", "C:\\NivraSoft\\App"), "C:\\NivraSoft\\pkg.zip");
    EXPECT_EQ(path::absolute("\\pkg.zip", "D:\\x"), "D:\\pkg.zip");
    EXPECT_EQ(path::absolute("D:\\a\\.\\b", "C:\\x"), "D:\\a\\b");
    EXPECT_EQ(path::absolute("D:rel", "C:\\x"), "D:\\rel");
    EXPECT_EQ(path::absolute("c:rel", "C:\\x"), "C:\\x\\rel");
}

TEST(WinPath, RelativeIgnoresCaseAndRefusesOtherVolumes) {
    EXPECT_EQ(path::relative("C:\\NivraSoft\\App", "c:\\nivrasoft\\app\\bin\\x.exe"), "bin\\x.exe");
    EXPECT_EQ(path::relative("C:\\a\\b", "C:\\a\\c"), "..\\c");
    EXPECT_EQ(path::relative("C:\\a", "C:\\A"), ".");
    EXPECT_EQ(path::relative("C:\\a\\b\\c", "C:\\a"), "..\\..");
    EXPECT_FALSE(path::relative("C:\\a", "D:\\a").has_value());
}

TEST(WinPath, IsUnderIsLexicalAndCaseInsensitive) {
    const char* cwd = "C:\\work";
    struct Case { const char* path; const char* folder; bool under; };
    const Case cases[] = {
        {"C:\\NivraSoft\\App\\Update.exe", "C:\\NivraSoft\\App", true},
        {"C:\\NivraSoft\\App\\tools\\x\\Update.exe", "C:\\NivraSoft\\App", true},
        {"c:\\nivrasoft\\APP\\Update.exe", "C:\\NivraSoft\\App", true},
        {"C:\\NivraSoft\\App", "C:\\NivraSoft\\App\\", true},
        {"C:\\NivraSoft\\Update.exe", "C:\\NivraSoft\\App", false},
        {"C:\\NivraSoft\\App2\\Update.exe", "C:\\NivraSoft\\App", false},
        {"D:\\NivraSoft\\App\\Update.exe", "C:\\NivraSoft\\App", false},
        {"C:\\NivraSoft\\App\\..\\Update.exe", "C:\\NivraSoft\\App", false},
        {"C:\\..foo\\x", "C:\\", true},
        {"C:\\کاربر\\App\\Update.exe", "C:\\کاربر\\App", true},
    };
    for (const auto& c : cases) EXPECT_EQ(path::isUnder(c.path, c.folder, cwd), c.under) << c.path;
}
