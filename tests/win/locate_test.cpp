// Finding the application folder on a real file system.
#include <gtest/gtest.h>

#include "core/text.hpp"
#include "support.hpp"
#include "win/fs.hpp"
#include "setup/search.hpp"
#include "uninstall/search.hpp"
#include "win/locate.hpp"

using namespace nivra;
using namespace nivra::test;

namespace {

// Each test gets its own scratch tree and environment guard. SetUp points APPDATA at tree\roaming,
// so appFromConfig reads the config.json that config() writes there.
class Locate : public ::testing::Test {
protected:
    void SetUp() override { env.set("APPDATA", tree / "roaming"); }
    void config(const std::string& json) { writeText(tree / "roaming\\Nivra\\config.json", json); }
    // Doubles every backslash so that a path can sit inside a JSON string literal; for example
    // C:\x becomes C:\\x.
    std::string jsonPath(const std::string& relative) const { return replaceAll(tree / relative, "\\", "\\\\"); }

    ScratchTree tree;
    EnvGuard env;
};

// appOK needs both package.json and bin\nivra.js, and each must be a file. Either file alone
// fails, and so does an empty path.
TEST_F(Locate, AppOkNeedsBothFilesAsFiles) {
    makeApp(tree / "app", "1.0");
    EXPECT_TRUE(appOK(tree / "app"));
    EXPECT_FALSE(appOK(""));
    writeText(tree / "half\\package.json", "{}");
    EXPECT_FALSE(appOK(tree / "half"));
    writeText(tree / "other\\bin\\nivra.js", "");
    EXPECT_FALSE(appOK(tree / "other"));
    fs::makeDirs(tree / "other\\package.json");  // a folder by that name does not count
    EXPECT_FALSE(appOK(tree / "other"));
}

// Each makeApp adds a candidate that outranks the one found before. Starting from App, the order
// shown is App\Nivra, then the parent itself, then the parent's Nivra subfolder. A start with no
// neighbour holding an application gives an empty string.
TEST_F(Locate, FindAppTriesTheFourNeighboursInOrder) {
    makeApp(tree / "NivraSoft\\Nivra", "1");
    EXPECT_EQ(findApp(tree / "NivraSoft\\App"), tree / "NivraSoft\\Nivra");
    makeApp(tree / "NivraSoft", "2");
    EXPECT_EQ(findApp(tree / "NivraSoft\\App"), tree / "NivraSoft");
    makeApp(tree / "NivraSoft\\App\\Nivra", "3");
    EXPECT_EQ(findApp(tree / "NivraSoft\\App"), tree / "NivraSoft\\App\\Nivra");
    EXPECT_EQ(findApp(tree / "elsewhere\\deeper"), "");
}

// The walk is depth-first, with children in byte order. So payload\a\x is reached before
// payload\b, and 'B' (0x42) comes before 'a' (0x61). This findAppRoot skips node_modules and .git,
// while setup's version does enter .git.
TEST_F(Locate, FindAppRootWalksInByteOrderSkippingDependencies) {
    makeApp(tree / "payload\\b", "b");
    makeApp(tree / "payload\\a\\x", "ax");
    EXPECT_EQ(findAppRoot(tree / "payload"), tree / "payload\\a\\x");  // inside a before b, though deeper
    makeApp(tree / "cased\\a", "a");
    makeApp(tree / "cased\\B", "B");
    EXPECT_EQ(findAppRoot(tree / "cased"), tree / "cased\\B");  // upper case sorts first

    makeApp(tree / "deps\\node_modules\\pkg", "dep");
    makeApp(tree / "deps\\.git\\x", "git");
    EXPECT_EQ(findAppRoot(tree / "deps"), "");
    EXPECT_EQ(setup::findAppRoot(tree / "deps"), tree / "deps\\.git\\x");
    EXPECT_EQ(findAppRoot(tree / "deps\\Node_Modules"), "");  // a walk started there finds nothing
}

// Nivra wins over A even though 'A' sorts first in byte order. A missing start folder gives an
// empty string.
TEST_F(Locate, FindAppRootTakesTheNivraSubfolderFirst) {
    makeApp(tree / "payload\\Nivra", "n");
    makeApp(tree / "payload\\A", "a");
    EXPECT_EQ(findAppRoot(tree / "payload"), tree / "payload\\Nivra");
    EXPECT_EQ(findAppRoot(tree / "missing"), "");
}

// Key names match in any case (INSTALLROOT, appdir). An appDir that names no application is passed
// over for installRoot, which resolves to its App subfolder. A valid appDir is returned exactly as
// written.
TEST_F(Locate, SettingsFileNamesTheApplication) {
    makeApp(tree / "NivraSoft\\App", "1");
    config("{\"appDir\":\"" + jsonPath("nowhere") + "\",\"INSTALLROOT\":\"" + jsonPath("NivraSoft") + "\"}");
    EXPECT_EQ(appFromConfig(), tree / "NivraSoft\\App");

    config("{\"appdir\":\"" + jsonPath("NivraSoft\\App") + "\\\\\"}");  // kept as written, separator too
    EXPECT_EQ(appFromConfig(), tree / "NivraSoft\\App" + "\\");
}

// Each text below yields an empty result: a leading UTF-8 mark, an appDir that is not a string
// (even beside a good installRoot), an appDir naming nothing with no installRoot, and truncated
// JSON. An unset APPDATA also yields an empty result.
TEST_F(Locate, SettingsFileThatCountsAsAbsent) {
    makeApp(tree / "NivraSoft\\App", "1");
    const std::string good = "\"installRoot\":\"" + jsonPath("NivraSoft") + "\"";
    for (const std::string& text : {"\xEF\xBB\xBF{" + good + "}", "{\"appDir\":7," + good + "}",
                                    "{\"appDir\":\"" + jsonPath("nowhere") + "\"}", std::string("{")}) {
        config(text);
        EXPECT_EQ(appFromConfig(), "") << text;
    }
    env.set("APPDATA", std::nullopt);
    EXPECT_EQ(appFromConfig(), "");
}

// bin\nivra.js alone inside a Nivra subfolder is enough here, with no package.json. When no such
// subfolder exists, the given folder comes back unchanged.
TEST_F(Locate, UninstallFindsTheServerAloneOrFallsBackToItsOwnFolder) {
    writeText(tree / "pack\\Nivra\\bin\\nivra.js", "");
    EXPECT_EQ(uninstall::findApp(tree / "pack"), tree / "pack\\Nivra");
    EXPECT_EQ(uninstall::findApp(tree / "Downloads"), tree / "Downloads");
}

}  // namespace
