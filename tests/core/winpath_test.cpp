/*
 * Tests lexical Windows path handling: cleaning, parent, join, base and extension, resolving
 * against a working folder, relative paths, containment checks, and which reparse tags count as
 * links. Drive letters, UNC shares and roots are kept as roots, and comparisons ignore case.
 */
#include "core/winpath.hpp"

#include <gtest/gtest.h>

namespace path = nivra::path;

TEST(WinPath, CleanFollowsWindowsRules) {
    // A ".." at a drive root is dropped, as in "C:\\..\\x", but above a relative start it is kept,
    // as in "..\\b". A bare "C:" becomes "C:.". A UNC share root keeps its trailing backslash
    // after "x\\.." collapses.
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
    // The parent of a drive root or a UNC share is the root itself, and a trailing backslash is
    // ignored.
    EXPECT_EQ(path::parent("C:\\"), "C:\\");
    EXPECT_EQ(path::parent("C:\\NivraSoft"), "C:\\");
    EXPECT_EQ(path::parent("C:\\NivraSoft\\App"), "C:\\NivraSoft");
    EXPECT_EQ(path::parent("C:\\NivraSoft\\App\\"), "C:\\NivraSoft\\App");
    EXPECT_EQ(path::parent("\\\\host\\share"), "\\\\host\\share");
    EXPECT_EQ(path::parent("\\\\host\\share\\x"), "\\\\host\\share\\");
}

TEST(WinPath, JoinAndBase) {
    EXPECT_EQ(path::join("C:\\", "Nivra"), "C:\\Nivra");
    // Separators between the parts are merged into one.
    EXPECT_EQ(path::join("C:\\a\\", "\\b"), "C:\\a\\b");
    EXPECT_EQ(path::join("C:\\a", "bin", "nivra.js"), "C:\\a\\bin\\nivra.js");
    // A drive-relative "C:" is joined without a separator.
    EXPECT_EQ(path::join("C:", "x"), "C:x");
    EXPECT_EQ(path::base("C:\\a\\pkg.zip"), "pkg.zip");
    // The base of a drive root is "\\", and a trailing slash is ignored, so "a/b/" gives "b".
    EXPECT_EQ(path::base("C:\\"), "\\");
    EXPECT_EQ(path::base("a/b/"), "b");
}

TEST(WinPath, ExtensionIsTakenFromTheLastElementOnly) {
    // The extension keeps its case and comes only from the last element after its last dot.
    EXPECT_EQ(path::extension("C:\\x\\Pkg.ZIP"), ".ZIP");
    EXPECT_EQ(path::extension("C:\\x.zip\\file"), "");
    EXPECT_EQ(path::extension("a/b.tar.gz"), ".gz");
    EXPECT_EQ(path::extension("noext"), "");
}

TEST(WinPath, AbsoluteAgainstTheWorkingFolder) {
    EXPECT_EQ(path::absolute("pkg.zip", "C:\\NivraSoft\\App"), "C:\\NivraSoft\\App\\pkg.zip");
    EXPECT_EQ(path::absolute("..\\pkg.zip", "C:\\NivraSoft\\App"), "C:\\NivraSoft\\pkg.zip");
    // A path rooted without a drive takes the drive of the working folder.
    EXPECT_EQ(path::absolute("\\pkg.zip", "D:\\x"), "D:\\pkg.zip");
    EXPECT_EQ(path::absolute("D:\\a\\.\\b", "C:\\x"), "D:\\a\\b");
    // "D:rel" is resolved at the root of D: when the working folder is on another drive. For
    // "c:rel" on the working folder's own drive, the letter is matched without regard to case and
    // the working folder is used.
    EXPECT_EQ(path::absolute("D:rel", "C:\\x"), "D:\\rel");
    EXPECT_EQ(path::absolute("c:rel", "C:\\x"), "C:\\x\\rel");
}

TEST(WinPath, RelativeIgnoresCaseAndRefusesOtherVolumes) {
    // Prefixes are compared without regard to case, and the result keeps the target's own
    // spelling.
    EXPECT_EQ(path::relative("C:\\NivraSoft\\App", "c:\\nivrasoft\\app\\bin\\x.exe"), "bin\\x.exe");
    EXPECT_EQ(path::relative("C:\\a\\b", "C:\\a\\c"), "..\\c");
    EXPECT_EQ(path::relative("C:\\a", "C:\\A"), ".");
    EXPECT_EQ(path::relative("C:\\a\\b\\c", "C:\\a"), "..\\..");
    // Paths on different volumes have no relative form, so the result is nullopt.
    EXPECT_FALSE(path::relative("C:\\a", "D:\\a").has_value());
}

TEST(WinPath, IsUnderIsLexicalAndCaseInsensitive) {
    const char* cwd = "C:\\work";
    struct Case { const char* path; const char* folder; bool under; };
    // The checks are lexical and work on whole elements: "App2" is not under "App", ".." can lead
    // out of the folder, and "..foo" is an ordinary name.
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

// Which reparse points the copy treats as links (skipped in the source,
// refused in the target) and which as files with data of their own.
TEST(WinPath, LinkReparseTags) {
    struct Case { const char* name; unsigned long tag; bool link; };
    // Tag 0 counts as a link because Wine reports links that way. Tags for data-bearing reparse
    // points are not links.
    const Case cases[] = {
        {"symbolic link", 0xA000000CUL, true},
        {"junction (mount point)", 0xA0000003UL, true},
        {"WSL symbolic link", 0xA000001DUL, true},
        {"no tag, as Wine reports a link", 0, true},
        {"deduplicated file", 0x80000013UL, false},
        {"cloud placeholder", 0x9000001AUL, false},
        {"compressed system file (WOF)", 0x80000017UL, false},
        {"hierarchical storage", 0xC0000004UL, false},
        {"app execution alias", 0x8000001BUL, false},
    };
    for (const auto& c : cases) EXPECT_EQ(path::isLinkReparseTag(c.tag), c.link) << c.name;
}
