// Setup.exe's whole run, in-process with scripted boxes and the stand-in
// powershell.exe really started; then the real Setup.exe as a child.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/script_text.hpp"
#include "core/text.hpp"
#include "core/winpath.hpp"
#include "setup/embedded.hpp"
#include "launch_bench.hpp"
#include "setup/launcher.hpp"
#include "setup/messages.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"

using namespace nivra;
using namespace nivra::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The script mixes a UTF-8 mark, bare LF line ends, one CR LF, non-Latin letters and a character
// outside the basic plane. Staging must therefore drop the mark, encode the text as UTF-16 with a
// surrogate pair, and even out the line ends without doubling the CR that is already there.
const std::string kScript = "\xEF\xBB\xBFparam([string]$AppDir = \"\", [string]$PackDir = \"\")\n# نصب نیورا 😀\r\nexit 0\n";

class SetupRun : public ::testing::Test, protected LaunchBench {
protected:
    void SetUp() override {
        pack = tree / "Downloads\\Nivra Setup 0.33";
        fs::makeDirs(pack);
        host.exePath = pack + "\\Setup.exe";
        expectLog(log());
    }

    // runSetup stages the text given here in place of the embedded installer script.
    int run() { return setup::runSetup(host, kScript); }
    std::string log() const { return temp() + "\\Nivra-Setup.log"; }
    std::string staged() const { return temp() + "\\Nivra-Setup\\installer-gui.ps1"; }
    std::string payload() const { return temp() + "\\Nivra-Setup-Payload"; }

    // A package beside Setup.exe, its application in the top-level folder Nivra.
    std::string placePackage(std::vector<ZipItem> items, bool withChecksum = true,
                             const std::string& name = "Nivra-Update-Package-0.33.29.zip") {
        // The checksum file follows the sha256sum layout: digest, two spaces, file name, newline.
        // Passing withChecksum as false leaves the file out, so a test can write a wrong one by
        // hand.
        std::string bytes = makeZip(items);
        std::string package = pack + "\\" + name;
        writeText(package, bytes);
        if (withChecksum) writeText(package + ".sha256", sha256Hex(bytes) + "  " + name + "\n");
        return package;
    }
    // Produces the two files appOK requires, placed under folder. "" puts them at the archive's
    // root, and "a/b/" puts them two levels down.
    static std::vector<ZipItem> appEntries(const std::string& folder = "Nivra/") {
        return {{folder + "package.json", "{\"version\":\"0.33.29\"}"}, {folder + "bin/nivra.js", "// server"}};
    }

    std::string pack;
};

TEST_F(SetupRun, PackageVerifiedUnpackedAndHandedToTheScript) {
    std::string package = placePackage(appEntries());
    // A leftover from an earlier run, planted to show that it does not survive into the new
    // payload.
    writeText(payload() + "\\stale-from-last-run.txt", "old");

    EXPECT_EQ(run(), 0);
    EXPECT_THAT(host.boxes, IsEmpty());
    const std::string app = payload() + "\\Nivra";
    EXPECT_THAT(plainLines(log()), ElementsAre("pack=" + pack, "ps1=" + staged(), "zip=" + package, "app=" + app,
                                               "ps=" + standinPath(), "standin: output", "standin: error"));
    EXPECT_FALSE(fs::exists(payload() + "\\stale-from-last-run.txt"));  // emptied before unpacking

    StandinRecord rec = record();
    ASSERT_TRUE(rec.ran);
    // The twelve arguments carry the staged script, the application folder found inside the
    // payload, and the pack folder.
    EXPECT_THAT(rec.args, ElementsAreArray(twelve(staged(), app, pack)));
    EXPECT_EQ(rec.facts["cwd"], pack);
    EXPECT_EQ(rec.facts["hidden"], "1");
    EXPECT_EQ(rec.facts["stdout"], "log");
    EXPECT_EQ(rec.facts["stderr"], "log");
    EXPECT_EQ(rec.facts["stdin"], "char");           // the null device
    EXPECT_EQ(rec.facts["scriptWritable"], "0");     // held unchangeable while it runs
}

TEST_F(SetupRun, StagedScriptIsUtf16WithMarkAndCrLf) {
    placePackage(appEntries());
    ASSERT_EQ(run(), 0);
    std::string bytes = readBytes(staged());
    ASSERT_GE(bytes.size(), 4u);
    // FF FE is the UTF-16 little-endian mark. The next unit is 'p', stored as 'p' followed by a
    // zero byte.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.substr(2, 2), std::string("p\0", 2));  // the UTF-8 mark is gone
    EXPECT_EQ(bytes, stagedScript(kScript));
    // Skips the two mark bytes and reads the rest as 16-bit units. The expected text ends every
    // line with CR LF: each lone LF gains a CR, and the CR LF already present stays single.
    std::u16string units(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(units, u"param([string]$AppDir = \"\", [string]$PackDir = \"\")\r\n# نصب نیورا 😀\r\nexit 0\r\n");
}

TEST_F(SetupRun, AloneInItsFolderShowsNothingToInstall) {
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(setup::kNothingToInstallText));
    EXPECT_EQ(host.boxes[0].flags, ui::kErrorBox);
    EXPECT_THAT(plainLines(log()), ElementsAre("pack=" + pack, "ps1=" + staged(), "zip=", "app=" + pack));
    EXPECT_FALSE(record().ran);
}

TEST_F(SetupRun, ChecksumMismatchShowsChecksumMismatchAndUnpacksNothing) {
    std::string package = placePackage(appEntries(), false);
    // Sixty-four zeros form a well-formed digest that cannot match. The log stops after zip= and
    // no payload folder is made, because the check comes before unpacking.
    writeText(package + ".sha256", std::string(64, '0') + "\n");
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(setup::kChecksumMismatchText));
    EXPECT_FALSE(fs::existsDir(payload()));
    EXPECT_THAT(plainLines(log()), ElementsAre("pack=" + pack, "ps1=" + staged(), "zip=" + package));
}

// Without a .sha256 file the package goes straight to unpacking. The fourth log line then holds
// the unzip error, with text after the equals sign.
TEST_F(SetupRun, PackageThatIsNoArchiveShowsUnpackFailedAfterItsError) {
    std::string package = pack + "\\Nivra-Update-Package-0.33.29.zip";
    writeText(package, "this is not a zip archive");  // no checksum file: accepted unverified
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(setup::kUnpackFailedText));
    auto lines = plainLines(log());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines[3], HasSubstr("unzip err="));
    EXPECT_GT(lines[3].size(), std::string("unzip err=").size());
}

TEST_F(SetupRun, ScriptEndingWithAnErrorCodeShowsWindowNotOpenedAfterItRan) {
    placePackage(appEntries());
    exitCode(3);
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(setup::kWindowNotOpenedText));
    EXPECT_TRUE(record().ran);
    auto lines = plainLines(log());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "run err=exit status 3");
}

TEST_F(SetupRun, MissingPowerShellFallsBackToPathThenWindowNotOpened) {
    placePackage(appEntries());
    // Neither SystemRoot nor PATH holds powershell.exe, so the bare name is logged as the chosen
    // path and the start itself fails.
    env.set("SystemRoot", tree / "no-windows");
    env.set("PATH", tree / "empty-bin");
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(setup::kWindowNotOpenedText));
    auto lines = plainLines(log());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "ps=powershell.exe");
    EXPECT_THAT(lines.back(), HasSubstr("run err="));
}

TEST_F(SetupRun, PowerShellOnPathWhenNotUnderSystemRoot) {
    placePackage(appEntries());
    env.set("SystemRoot", tree / "no-windows");
    env.set("PATH", path::parent(standinPath()));
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(plainLines(log()), ::testing::Contains("ps=powershell.exe"));
    EXPECT_TRUE(record().ran);
}

TEST_F(SetupRun, WhereTheApplicationFolderComesFrom) {
    struct Case {
        const char* what;
        std::vector<ZipItem> package;  // none when empty
        const char* nearby;            // application folder made relative to the pack folder, or null
        std::string expected;          // relative to the payload ("payload:") or the pack folder ("pack:")
    };
    // Each expected value starts with payload: or pack:. The prefix picks the base folder and is
    // cut off below (8 or 5 characters), so payload:a\b becomes Nivra-Setup-Payload\a\b under the
    // temporary folder. An archive without an application, or no archive at all, sends setup
    // beside Setup.exe: to a Nivra there, to the pack folder itself, or to its parent.
    const std::vector<Case> cases = {
        {"root of the archive", appEntries(""), nullptr, "payload:"},
        {"two levels down", appEntries("a/b/"), nullptr, "payload:a\\b"},
        {"inside node_modules too", appEntries("node_modules/x/"), nullptr, "payload:node_modules\\x"},
        {"archive without application, Nivra nearby", {{"readme.txt", "x"}}, "Nivra", "pack:Nivra"},
        {"archive without application, nothing nearby", {{"readme.txt", "x"}}, nullptr, "pack:"},
        {"no archive, application beside Setup", {}, ".", "pack:"},
        {"no archive, application in the parent", {}, "..", "pack:.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bench for each case, so one case's package, application and log never reach the
        // next.
        LaunchBench bench;
        std::string packDir = bench.tree / "pack dir";
        fs::makeDirs(packDir);
        bench.host.exePath = packDir + "\\Setup.exe";
        if (!c.package.empty()) writeText(packDir + "\\Nivra-Update-Package-1.zip", makeZip(c.package));
        if (c.nearby) makeApp(path::join(packDir, c.nearby), "1.0");
        ASSERT_EQ(setup::runSetup(bench.host, kScript), 0);
        std::string expected = c.expected.rfind("payload:", 0) == 0
                                   ? path::join(bench.temp() + "\\Nivra-Setup-Payload", c.expected.substr(8))
                                   : path::join(packDir, c.expected.substr(5));
        auto rec = bench.record();
        ASSERT_EQ(rec.args.size(), 12u);
        // Index 9 of the twelve arguments holds the application folder.
        EXPECT_EQ(rec.args[9], expected);
        EXPECT_THAT(plainLines(bench.temp() + "\\Nivra-Setup.log"), ::testing::Contains("app=" + expected));
    }
}

TEST_F(SetupRun, LooserNameOnlyWhenNoStrictMatch) {
    // The only package lacks a version in its name, so the looser pattern is the one that matches
    // it.
    std::string loose = placePackage(appEntries(), true, "Nivra-Update-Package.zip");
    ASSERT_EQ(run(), 0);
    EXPECT_THAT(plainLines(log()), ::testing::Contains("zip=" + loose));
}

// A temporary folder under a file: nothing can be written there.
TEST_F(SetupRun, UnwritableTempStagesBesideSetupAndEndsInTempFolderFailedWithAPackage) {
    writeText(tree / "not-a-folder", "x");
    env.set("TEMP", tree / "not-a-folder\\temp");
    env.set("TMP", tree / "not-a-folder\\temp");
    placePackage(appEntries());
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(setup::kTempFolderFailedText));
    // The script is staged beside Setup.exe instead. A package still needs the temporary folder to
    // unpack into, so the run ends with that box.
    EXPECT_EQ(readBytes(pack + "\\nivra-installer-gui.ps1"), stagedScript(kScript));
}

TEST_F(SetupRun, UnwritableTempWithoutPackageRunsTheCopyBesideSetup) {
    writeText(tree / "not-a-folder", "x");
    env.set("TEMP", tree / "not-a-folder\\temp");
    env.set("TMP", tree / "not-a-folder\\temp");
    makeApp(pack + "\\Nivra", "1.0");
    // With no package there is nothing to unpack, so the copy beside Setup.exe runs with the
    // application found there. Index 7 is the script's place among the twelve arguments.
    EXPECT_EQ(run(), 0);
    auto rec = record();
    ASSERT_EQ(rec.args.size(), 12u);
    EXPECT_EQ(rec.args[7], pack + "\\nivra-installer-gui.ps1");
    EXPECT_EQ(rec.facts["stdout"], "char");  // no run log: the null device
}

TEST_F(SetupRun, NowhereToStageShowsScriptNotWritten) {
    writeText(tree / "not-a-folder", "x");
    env.set("TEMP", tree / "not-a-folder\\temp");
    env.set("TMP", tree / "not-a-folder\\temp");
    // Neither the temporary folder nor Setup.exe's folder can take the staged script.
    host.exePath = tree / "gone\\Setup.exe";  // its folder does not exist
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(setup::kScriptNotWrittenText));
}

// A second Setup.exe while the first one's installer reads the payload:
// the box that another setup is running, and nothing is staged, emptied or
// unpacked.
TEST_F(SetupRun, SecondRunWhileTheFirstHoldsThePayloadShowsAnotherSetupRunningAndChangesNothing) {
    placePackage(appEntries());
    writeText(payload() + "\\Nivra\\package.json", "the first run's payload");
    // Share mode 0 opens the lock file exclusively, standing in for a first run that still holds
    // the payload.
    HANDLE first = CreateFileW(fs::systemPath(payload() + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    const auto tempBefore = treeOf(temp()), packBefore = treeOf(pack);
    // Every spelling of the same folder, whether upper case or with a trailing \., must meet the
    // same lock.
    for (const std::string& spelling : {temp(), toUpper(temp()), temp() + "\\."}) {
        host.boxes.clear();
        env.set("TEMP", spelling);
        env.set("TMP", spelling);
        EXPECT_EQ(run(), 1) << spelling;
        EXPECT_THAT(boxTexts(), ElementsAre(setup::kAnotherSetupRunningText)) << spelling;
        EXPECT_FALSE(record().ran);
        auto tempAfter = treeOf(temp());
        // The log is written on every run, so it is left out of the comparison. Everything else
        // under the temporary folder and the pack folder must stay as it was.
        tempAfter.erase("Nivra-Setup.log");
        auto tempExpected = tempBefore;
        tempExpected.erase("Nivra-Setup.log");
        EXPECT_EQ(tempAfter, tempExpected) << spelling;
        EXPECT_EQ(treeOf(pack), packBefore) << spelling;
    }
    CloseHandle(first);
    host.boxes.clear();
    EXPECT_EQ(run(), 0);  // once the first has ended, the next one runs
    EXPECT_THAT(boxTexts(), IsEmpty());
}

// With no usable temporary folder: the temporary-folder box at once, nothing written anywhere,
// least of all in the working folder or beside Setup.exe.
TEST_F(SetupRun, NoUsableTemporaryFolderShowsTempFolderFailedAndWritesNothing) {
    placePackage(appEntries());
    // With the pack folder as the working folder, a write to a relative path would change the pack
    // folder and fail the comparison below.
    SetCurrentDirectoryW(wide(pack).c_str());
    // A single name of 300 characters. The run must refuse this folder without creating it.
    const std::string longTemp = tree / std::string(300, 't');
    env.set("TEMP", longTemp);
    env.set("TMP", longTemp);
    const auto packBefore = treeOf(pack);
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(setup::kTempFolderFailedText));
    EXPECT_EQ(treeOf(pack), packBefore);
    EXPECT_FALSE(fs::linkStatus(longTemp).found);
    EXPECT_FALSE(record().ran);
}

// An entry Windows could not hold ends in the unpacking box before anything is unpacked.
TEST_F(SetupRun, EntryTooDeepShowsUnpackFailedAndUnpacksNothing) {
    std::string deep;
    // 12000 levels of a/ give 24000 characters before f.txt. Even the two valid entries listed
    // first must not be written.
    for (int i = 0; i < 12000; ++i) deep += "a/";
    auto items = appEntries();
    items.push_back({deep + "f.txt", "deep"});
    placePackage(items);
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(setup::kUnpackFailedText));
    EXPECT_THAT(plainLines(log()).back(), HasSubstr("unzip err=unpack: entry too deep or too long"));
    EXPECT_TRUE(treeOf(payload()).empty());
}

TEST_F(SetupRun, UnknownOwnPathShowsOwnPathUnknown) {
    // With no own path, the box comes before any log is opened.
    host.exePath.reset();
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(setup::kOwnPathUnknownText));
    EXPECT_FALSE(fs::exists(log()));
}

TEST_F(SetupRun, EmbeddedInstallerScriptIsTheFileOfTheRepo) {
    std::string file = readBytes(buildFile(NIVRA_SOURCE_DIR "/setup/scripts/installer-gui.ps1"));
    ASSERT_FALSE(file.empty());
    // The embedded script must match installer-gui.ps1 in the source tree byte for byte.
    EXPECT_EQ(embedded::installerScript(), file);
}

// The real program, started as a child: its own path, its embedded script.
// Wine gives every new process its own SystemRoot, so the child runs the
// prefix's powershell.exe rather than the stand-in; how the script is
// started is covered above, through the same code.
TEST_F(SetupRun, RealSetupExeUnpacksAndRunsTheScript) {
    // The built program is copied in so that its own path lies in the pack folder. runChild starts
    // it with no arguments.
    copyInto(buildFile(NIVRA_SETUP_EXE), pack + "\\Setup.exe");
    std::string package = placePackage(appEntries());
    EXPECT_EQ(runChild(pack + "\\Setup.exe"), 0);
    auto lines = plainLines(log());
    ASSERT_GE(lines.size(), 5u);
    // The first four lines must match what the in-process run logs.
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 4),
                ElementsAre("pack=" + pack, "ps1=" + staged(), "zip=" + package, "app=" + payload() + "\\Nivra"));
    EXPECT_THAT(lines[4], ::testing::StartsWith("ps="));
    EXPECT_TRUE(fs::exists(payload() + "\\Nivra\\bin\\nivra.js"));
    // What the child staged equals the embedded script passed through the same staging.
    EXPECT_EQ(readBytes(staged()), stagedScript(embedded::installerScript()));
}

}  // namespace
