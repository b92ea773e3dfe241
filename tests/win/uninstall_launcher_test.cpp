// Uninstall.exe's whole run, in-process with scripted boxes and the
// stand-in powershell.exe really started; then the real Uninstall.exe.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/script_text.hpp"
#include "core/winpath.hpp"
#include "launch_bench.hpp"
#include "uninstall/embedded.hpp"
#include "uninstall/launcher.hpp"
#include "uninstall/messages.hpp"
#include "win/fs.hpp"

using namespace nivra;
using namespace nivra::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A minimal script that accepts the two folder parameters and exits 0. Its staged copy is compared
// with stagedScript(kScript), the form in which the launcher writes it.
const std::string kScript = "param([string]$AppDir = \"\", [string]$PackDir = \"\")\nexit 0\n";
// The payload's fields are script, regular font and bold font. The fonts are short text, so each
// staged file can be compared byte for byte.
const uninstall::Payload kPayload{kScript, "regular face", "bold face"};

class UninstallRun : public ::testing::Test, protected LaunchBench {
protected:
    void SetUp() override {
        // An app folder with package.json and bin\nivra.js, holding Uninstall.exe itself, so the
        // pack folder and the app folder are the same.
        app = tree / "NivraSoft\\App";
        makeApp(app, "0.33.29");
        host.exePath = app + "\\Uninstall.exe";
        expectLog(log());
    }
    int run() { return uninstall::runUninstall(host, kPayload); }
    // These names must match the ones runUninstall joins under the temp folder.
    std::string log() const { return temp() + "\\Nivra-Uninstall.log"; }
    std::string staging() const { return temp() + "\\Nivra-Uninstall"; }

    std::string app;
};

TEST_F(UninstallRun, FromTheApplicationFolderStagesScriptAndFontsAndRunsIt) {
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(host.boxes, IsEmpty());
    auto rec = record();
    // The exe sits in the app folder, so both folder arguments are app.
    EXPECT_THAT(rec.args, ElementsAreArray(twelve(staging() + "\\uninstall-gui.ps1", app, app)));
    EXPECT_EQ(rec.facts["cwd"], app);
    EXPECT_EQ(rec.facts["hidden"], "1");
    EXPECT_EQ(rec.facts["stdout"], "log");
    // The staged script was held unchangeable while it ran.
    EXPECT_EQ(rec.facts["scriptWritable"], "0");
    EXPECT_EQ(readBytes(staging() + "\\uninstall-gui.ps1"), stagedScript(kScript));
    EXPECT_EQ(readBytes(staging() + "\\Vazirmatn-Regular.ttf"), "regular face");
    EXPECT_EQ(readBytes(staging() + "\\Vazirmatn-Bold.ttf"), "bold face");
    // Uninstall writes no lines of its own: only the script's output.
    EXPECT_THAT(plainLines(log()), ElementsAre("standin: output", "standin: error"));
}

TEST_F(UninstallRun, ApplicationFolderIsTheFirstCandidateWithTheServerFile) {
    struct Case {
        const char* what;
        const char* serverAt;  // folder, relative to the pack folder, that gets bin\nivra.js; null for none
        const char* expected;  // relative to the pack folder
    };
    // Candidates are tried in this order. When none holds bin\nivra.js, the pack folder itself is
    // taken.
    const Case cases[] = {
        {"its own folder", ".", "."},
        {"its Nivra subfolder", "Nivra", "Nivra"},
        {"its parent", "..", ".."},
        {"the parent's Nivra subfolder", "..\\Nivra", "..\\Nivra"},
        {"nothing near: the pack folder itself", nullptr, "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses its own bench, so a server file from one case cannot be found by the
        // next.
        LaunchBench bench;
        std::string pack = bench.tree / "outer\\pack";
        fs::makeDirs(pack);
        // Only bin\nivra.js is written, so the choice rests on that file alone. For "..\\Nivra" it
        // lands in outer\Nivra\bin\nivra.js.
        if (c.serverAt) writeText(path::join(pack, c.serverAt, "bin\\nivra.js"), "// server");  // no package.json
        bench.host.exePath = pack + "\\Uninstall.exe";
        ASSERT_EQ(uninstall::runUninstall(bench.host, kPayload), 0);
        auto rec = bench.record();
        ASSERT_EQ(rec.args.size(), 12u);
        // In the twelve arguments, index 9 is the app folder and index 11 is the pack folder.
        EXPECT_EQ(rec.args[9], path::join(pack, c.expected));
        EXPECT_EQ(rec.args[11], pack);
    }
}

TEST_F(UninstallRun, FailuresShowTheirMessage) {
    // The script exits 2. The run returns 1 and shows one error box.
    exitCode(2);
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(record().ran);  // the box after the window closed
    EXPECT_THAT(boxTexts(), ElementsAre(uninstall::kWindowNotOpenedText));
    EXPECT_EQ(host.boxes[0].flags, ui::kErrorBox);
}

TEST_F(UninstallRun, PowerShellThatCannotStartShowsWindowNotOpened) {
    // With SystemRoot and PATH pointing at missing folders, no powershell.exe can be found or
    // started.
    env.set("SystemRoot", tree / "no-windows");
    env.set("PATH", tree / "empty-bin");
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(uninstall::kWindowNotOpenedText));
    // The log may exist, but it holds no lines.
    EXPECT_FALSE(fs::exists(log()) && !plainLines(log()).empty());
}

TEST_F(UninstallRun, UnwritableTempShowsScriptNotWrittenAndRunsNothing) {
    // A file stands where TEMP's parent would be, so the staging folder cannot be made. The
    // launcher ignores makeDirs, so the failure comes from writePS1, before anything is run.
    writeText(tree / "not-a-folder", "x");
    env.set("TEMP", tree / "not-a-folder\\temp");
    env.set("TMP", tree / "not-a-folder\\temp");
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(uninstall::kScriptNotWrittenText));
    EXPECT_THAT(host.collected, IsEmpty());
}

TEST_F(UninstallRun, UnknownOwnPathShowsOwnPathUnknown) {
    // executablePath returns nothing: this is the first check in runUninstall.
    host.exePath.reset();
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(uninstall::kOwnPathUnknownText));
}

TEST_F(UninstallRun, FontsThatCannotBeWrittenDoNotStopTheRun) {
    // A folder in the regular font's place makes that write fail. writeFonts ignores both results,
    // so the run goes on and the bold font is still written.
    fs::makeDirs(staging() + "\\Vazirmatn-Regular.ttf");  // a folder in the way
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(record().ran);
    EXPECT_EQ(readBytes(staging() + "\\Vazirmatn-Bold.ttf"), "bold face");
}

// Nothing of the fonts stays held once the script has ended: afterwards
// they can be changed and removed, and the next run writes them again.
TEST_F(UninstallRun, FontsAreReleasedWhenTheScriptHasEnded) {
    EXPECT_EQ(run(), 0);
    for (const char* name : {"\\Vazirmatn-Regular.ttf", "\\Vazirmatn-Bold.ttf"}) {
        SCOPED_TRACE(name);
        // A false result means the write or removal succeeded, so nothing still holds the files.
        EXPECT_FALSE(fs::writeFile(staging() + name, "changed"));
        EXPECT_FALSE(fs::removeFile(staging() + name));
    }
    // The loop removed both fonts, so this failing run must write them again.
    exitCode(3);
    EXPECT_EQ(run(), 1);  // released also after a failed run
    EXPECT_EQ(readBytes(staging() + "\\Vazirmatn-Bold.ttf"), "bold face");
    EXPECT_FALSE(fs::removeFile(staging() + "\\Vazirmatn-Regular.ttf"));
}

TEST_F(UninstallRun, CarriesVazirmatn33003AndTheRepoScript) {
    // Sizes and a digest pin the embedded font data. The script is compared with the repository
    // file as it is read now.
    EXPECT_EQ(embedded::vazirmatnRegular().size(), 122752u);
    EXPECT_EQ(embedded::vazirmatnBold().size(), 123036u);
    EXPECT_EQ(sha256Hex(std::string(embedded::vazirmatnRegular())),
              "b69fd4c680b8f3f225feabcc655a2c585d97627b8f5f5c0f9985e894069f3a56");
    EXPECT_EQ(embedded::uninstallScript(), readBytes(buildFile(NIVRA_SOURCE_DIR "/uninstall/scripts/uninstall-gui.ps1")));
}

// The real program as a child (it runs the Wine prefix's own powershell.exe:
// Wine gives each new process its own SystemRoot).
TEST_F(UninstallRun, RealUninstallExeWritesScriptAndFonts) {
    // Copied into the app folder so its own path resolves there. runChild returns the child's exit
    // code.
    copyInto(buildFile(NIVRA_UNINSTALL_EXE), app + "\\Uninstall.exe");
    EXPECT_EQ(runChild(app + "\\Uninstall.exe"), 0);
    EXPECT_EQ(readBytes(staging() + "\\uninstall-gui.ps1"), stagedScript(embedded::uninstallScript()));
    EXPECT_EQ(readBytes(staging() + "\\Vazirmatn-Regular.ttf"), embedded::vazirmatnRegular());
    EXPECT_EQ(readBytes(staging() + "\\Vazirmatn-Bold.ttf"), embedded::vazirmatnBold());
}

}  // namespace
