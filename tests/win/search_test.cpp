// Finding the update package by name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "setup/search.hpp"
#include "support.hpp"
#include "win/fs.hpp"
#include "win/package_search.hpp"
#include "win/wide.hpp"

using namespace nivra;
using namespace nivra::test;

namespace {

// Sets USERPROFILE to tree\profile and makes tree\cwd the working folder. This keeps the Desktop,
// Downloads and working-folder searches inside the scratch tree.
class Search : public ::testing::Test {
protected:
    void SetUp() override {
        env.set("USERPROFILE", tree / "profile");
        fs::makeDirs(tree / "cwd");
        SetCurrentDirectoryW(wide(tree / "cwd").c_str());
    }
    void touch(const std::string& relative) { writeText(tree / relative, "zip"); }

    ScratchTree tree;
    EnvGuard env;
};

// The star may match nothing or any characters, including spaces and parentheses. Case must match
// exactly, and the whole name must fit, with no prefix or suffix.
TEST_F(Search, PatternIsWholeNameAndCaseSensitive) {
    EXPECT_TRUE(matchesPattern("Nivra-Update-Package-.zip", "Nivra-Update-Package-*.zip"));
    EXPECT_TRUE(matchesPattern("Nivra-Update-Package-1.0 (2).zip", "Nivra-Update-Package-*.zip"));
    EXPECT_FALSE(matchesPattern("nivra-update-package-1.0.zip", "Nivra-Update-Package-*.zip"));
    EXPECT_FALSE(matchesPattern("Nivra-Update-Package-1.0.zip.sha256", "Nivra-Update-Package-*.zip"));
    EXPECT_FALSE(matchesPattern("x-Nivra-Update-Package-1.0.zip", "Nivra-Update-Package-*.zip"));
}

// Names are compared as text. "0.33.9" beats "0.33.29" because '9' > '2', so the parent folder's
// file wins despite having the lower version.
TEST_F(Search, GreatestNameWinsNotTheGreatestVersion) {
    touch("NivraSoft\\App\\Nivra-Update-Package-0.33.29.zip");
    touch("NivraSoft\\Nivra-Update-Package-0.33.9.zip");
    EXPECT_EQ(findZipNear(tree / "NivraSoft\\App"), tree / "NivraSoft\\Nivra-Update-Package-0.33.9.zip");
}

// When names are equal, the application folder's copy is kept over the one in Downloads.
TEST_F(Search, EqualNamesKeepTheEarlierFolder) {
    touch("NivraSoft\\App\\Nivra-Update-Package-1.zip");
    touch("profile\\Downloads\\Nivra-Update-Package-1.zip");
    touch("profile\\Desktop\\nivra-update-package-9.zip");  // lower case: never found
    EXPECT_EQ(findZipNear(tree / "NivraSoft\\App"), tree / "NivraSoft\\App\\Nivra-Update-Package-1.zip");
}

// The working folder alone supplies package 2. Downloads then adds package 3, which wins by name.
// Once USERPROFILE is unset, Downloads is no longer searched, and package 2 in the working folder
// wins again.
TEST_F(Search, WorkingFolderDesktopAndDownloadsAreSearched) {
    touch("cwd\\Nivra-Update-Package-2.zip");
    EXPECT_EQ(findZipNear(tree / "a\\b\\c\\App"), tree / "cwd\\Nivra-Update-Package-2.zip");
    touch("profile\\Downloads\\Nivra-Update-Package-3.zip");
    EXPECT_EQ(findZipNear(tree / "a\\b\\c\\App"), tree / "profile\\Downloads\\Nivra-Update-Package-3.zip");
    env.set("USERPROFILE", std::nullopt);
    EXPECT_EQ(findZipNear(tree / "a\\b\\c\\App"), tree / "cwd\\Nivra-Update-Package-2.zip");
}

// Arguments starting with '-' are skipped, and so are a folder named folder.zip and a missing
// file. The first existing file ending in .zip, in any case, is returned as a full path resolved
// against the working folder. If no argument qualifies, the result is empty.
TEST_F(Search, ArgumentsNameAnExistingZipInAnyCase) {
    touch("cwd\\pkg.ZIP");
    fs::makeDirs(tree / "cwd\\folder.zip");
    EXPECT_EQ(zipFromArgs({"--source-dir", "folder.zip", "--x.zip", "-y", "missing.zip", "pkg.ZIP"}),
              tree / "cwd\\pkg.ZIP");
    EXPECT_EQ(zipFromArgs({"folder.zip", "--worker"}), "");
}

// The name without a version is taken only while it is the sole candidate. Once a strict match
// exists, the strict match wins. A missing folder gives an empty result.
TEST_F(Search, SetupTakesTheLooserPatternOnlyWhenNeeded) {
    touch("pack\\Nivra-Update-Package.zip");
    EXPECT_EQ(setup::findZip(tree / "pack"), tree / "pack\\Nivra-Update-Package.zip");
    touch("pack\\Nivra-Update-Package-1.0.zip");
    EXPECT_EQ(setup::findZip(tree / "pack"), tree / "pack\\Nivra-Update-Package-1.0.zip");
    EXPECT_EQ(setup::findZip(tree / "empty"), "");
}

}  // namespace
