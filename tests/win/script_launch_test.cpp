// Staging and launching a script: the bytes on disk, and the twelve
// arguments as the stand-in powershell.exe receives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/script_text.hpp"
#include "core/winpath.hpp"
#include "launch_bench.hpp"
#include "win/fs.hpp"
#include "win/script_launch.hpp"

using namespace nivra;
using namespace nivra::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class ScriptLaunch : public ::testing::Test, protected LaunchBench {};

TEST_F(ScriptLaunch, FoldersReachTheScriptAsOneArgumentEach) {
    struct Case {
        const char* what;
        std::string appDir, packDir;
    };
    const std::string spaced = tree / "My Apps\\Nivra  App";
    fs::makeDirs(spaced);
    const std::vector<Case> cases = {
        {"spaces", spaced, spaced},
        {"drive root", "C:\\", "C:\\"},
        {"trailing backslash after a space", spaced + "\\", spaced + "\\"},
        {"tab and quote inside", "a\tb \"c\" d\\\\", spaced},
        {"empty application folder", "", spaced},
    };
    // The script name holds a space too. held keeps the staged file open for every case in the
    // loop.
    const std::string script = tree / "staged script.ps1";
    fs::File held;
    ASSERT_FALSE(writePS1(script, "exit 0\n", held));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)fs::removeFile(tree / "standin-record.txt");
        // The fields are: the powershell path, the script, the application folder, the pack
        // folder, and the run log (empty means none). A false Error means success.
        ASSERT_FALSE(runPS1(host, {standinPath(), script, c.appDir, c.packDir, ""}));
        StandinRecord rec = record();
        EXPECT_THAT(rec.args, ElementsAreArray(twelve(script, c.appDir, c.packDir)));
        EXPECT_EQ(rec.facts["cwd"], path::clean(c.packDir));  // the system drops a trailing separator
        EXPECT_EQ(rec.facts["stdout"], "char");  // no run log: the null device
        EXPECT_EQ(rec.facts["stdin"], "char");
    }
}

// Two runs append to a log that already has a line. That line stays first, and each run then adds
// its output line and its error line in the order written. Output goes to the log, and the window
// is hidden.
TEST_F(ScriptLaunch, OutputIsAppendedToTheRunLogInOrder) {
    const std::string log = temp() + "\\launcher.log";
    writeText(log, "before\r\n");
    expectLog(log);
    fs::File held;
    ASSERT_FALSE(writePS1(temp() + "\\s.ps1", "exit 0", held));
    ASSERT_FALSE(runPS1(host, {standinPath(), temp() + "\\s.ps1", temp(), temp(), log}));
    ASSERT_FALSE(runPS1(host, {standinPath(), temp() + "\\s.ps1", temp(), temp(), log}));
    EXPECT_THAT(plainLines(log), ElementsAre("before", "standin: output", "standin: error", "standin: output",
                                             "standin: error"));
    EXPECT_EQ(record().facts["stdout"], "log");
    EXPECT_EQ(record().facts["hidden"], "1");
}

TEST_F(ScriptLaunch, FailuresCarryTheExitStatus) {
    fs::File held;
    ASSERT_FALSE(writePS1(temp() + "\\s.ps1", "exit 0", held));
    exitCode(7);
    EXPECT_EQ(runPS1(host, {standinPath(), temp() + "\\s.ps1", temp(), temp(), ""}).text(), "exit status 7");
    EXPECT_TRUE(runPS1(host, {tree / "missing\\powershell.exe", temp() + "\\s.ps1", temp(), temp(), ""}).failed());
}

// The 5000-byte file is replaced whole, not overwritten in place. Staging text that begins with a
// UTF-8 mark gives the same bytes as stagedScript of that text without the mark. Once held leaves
// its scope, the file can be written again.
TEST_F(ScriptLaunch, StagedFileIsReplacedWholeAndHeldAgainstWriting) {
    const std::string script = temp() + "\\s.ps1";
    writeText(script, std::string(5000, 'x'));  // longer than the new content
    {
        fs::File held;
        ASSERT_FALSE(writePS1(script, "\xEF\xBB\xBFWrite-Host 'نیورا'\n", held));
        EXPECT_TRUE(fs::writeFile(script, "changed").failed());  // held while it runs
    }
    EXPECT_EQ(readBytes(script), stagedScript("Write-Host 'نیورا'\n"));
    EXPECT_FALSE(fs::writeFile(script, "free again"));
}

TEST_F(ScriptLaunch, PowerShellPathPrefersTheStandardPlace) {
    EXPECT_EQ(powerShellPath(), standinPath());
    env.set("SystemRoot", tree / "elsewhere");
    EXPECT_EQ(powerShellPath(), "powershell.exe");
    fs::makeDirs(tree / "folder\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
    env.set("SystemRoot", tree / "folder");
    EXPECT_EQ(powerShellPath(), "powershell.exe");  // a folder of that name does not count
    env.set("SystemRoot", "windows");               // relative: never resolved against the working folder
    EXPECT_EQ(powerShellPath(), "powershell.exe");
}

}  // namespace
