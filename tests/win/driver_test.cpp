// Whole runs of the updater, in-process: real files, scripted answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "core/format.hpp"
#include "core/package.hpp"
#include "core/text.hpp"
#include "core/winpath.hpp"
#include <map>
#include "driver.hpp"
#include "messages.hpp"
#include "support.hpp"
#include "win/fs.hpp"
#include "win/run_lock.hpp"
#include "win/wide.hpp"

using namespace nivra;
using namespace nivra::test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr unsigned kError = 16, kQuestion = 36;
// The version is the build's, from the project version.
const std::string kStartLine = "Update.exe " NIVRA_VERSION " worker started";

class UpdaterRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"temp", "roaming", "local", "profile\\Desktop", "profile\\Downloads", "cwd"})
            fs::makeDirs(tree / folder);
        env.set("TEMP", tree / "temp");
        env.set("TMP", tree / "temp");
        env.set("APPDATA", tree / "roaming");
        env.set("LOCALAPPDATA", tree / "local");
        env.set("USERPROFILE", tree / "profile");
        SetCurrentDirectoryW(wide(tree / "cwd").c_str());
        host.exePath = tree / "tools\\Update.exe";
        writeText(*host.exePath, "updater");
    }

    int run() { return update::runUpdater(host, args); }
    int run(std::vector<std::string> given) { return update::runUpdater(host, given); }
    std::vector<std::string> log() const { return logLines(tree / "temp\\Nivra-Update.log"); }
    std::string work() const { return tree / "temp\\Nivra-Update-Work"; }

    // An installed application with company data around it, and a package
    // with its checksum file in the install root.
    void installAndPackage(const std::string& installed, const std::string& incoming,
                           std::vector<ZipItem> extra = {}) {
        app = tree / "NivraSoft\\App";
        makeApp(app, installed);
        writeText(app + "\\node_modules\\dep\\index.js", "dep");
        writeText(app + "\\only-installed.txt", "kept");
        writeText(app + "\\Nivra.vbs", "old launcher");
        writeText(tree / "NivraSoft\\DBs\\company1\\db1\\nivra.db", "data");
        std::vector<ZipItem> items{
            {"Nivra/package.json", "{\"version\":\"" + incoming + "\"}"},
            {"Nivra/bin/nivra.js", "// server " + incoming},
            {"Nivra/Nivra.vbs", "new launcher"},
            {"Nivra/node_modules/dep/index.js", "incoming dep"},
            {"Nivra/Setup.exe", "setup"},
        };
        items.insert(items.end(), extra.begin(), extra.end());
        placePackage(makeZip(items));
        // Started inside the application with "--worker", as by hand: it works in place.
        host.exePath = app + "\\Update.exe";
        args = {"--worker"};
    }

    void placePackage(const std::string& bytes, bool withChecksum = true) {
        package = path::join(packageFolder.empty() ? tree / "NivraSoft" : packageFolder, "Nivra-Update-Package-1.1.0.zip");
        writeText(package, bytes);
        if (withChecksum) writeText(package + ".sha256", sha256Hex(bytes) + "  Nivra-Update-Package-1.1.0.zip\n");
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : host.boxes) texts.push_back(box.text);
        return texts;
    }

    ScratchTree tree;
    EnvGuard env;
    FakeHost host;
    std::string app, package;
    std::string packageFolder;  // where installAndPackage puts the package; the install root when empty
    std::vector<std::string> args;
};

TEST_F(UpdaterRun, NoOwnPathShowsOwnPathUnknown) {
    host.exePath.reset();
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, update::kOwnPathUnknownText);
    EXPECT_EQ(host.boxes[0].flags, kError);
}

TEST_F(UpdaterRun, NoInstallationShowsAppNotFoundAndLogsBothPaths) {
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kAppNotFoundText));
    EXPECT_THAT(log(), ElementsAre(kStartLine,
                                   "app not found (source-dir=\"\" exe=\"" +
                                       replaceAll(*host.exePath, "\\", "\\\\") + "\")"));
}

TEST_F(UpdaterRun, SourceDirThatIsNoApplicationWinsOverOneBesideTheUpdater) {
    makeApp(tree / "tools", "1.0.0");
    EXPECT_EQ(run({"--worker", "--source-dir", "  " + (tree / "cwd") + " "}), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kAppNotFoundText));
    EXPECT_THAT(log().back(), HasSubstr("source-dir=\"" + replaceAll(tree / "cwd", "\\", "\\\\") + "\""));
}

TEST_F(UpdaterRun, BlankSourceDirFallsBackToTheSettingsFile) {
    makeApp(tree / "NivraSoft\\App", "1.0.0");
    writeText(tree / "roaming\\Nivra\\config.json",
              "{\"appDir\":\"C:\\\\nowhere\",\"installRoot\":" + std::string("\"") +
                  replaceAll(tree / "NivraSoft", "\\", "\\\\") + "\"}");
    host.dialogAnswer = {false, "", "canceled"};
    EXPECT_EQ(run({"--worker", "--source-dir", " \t"}), 1);
    EXPECT_THAT(log(), Contains("app=" + (tree / "NivraSoft\\App")));
    EXPECT_THAT(boxTexts(), ElementsAre(update::kPackageNotFoundText));
}

TEST_F(UpdaterRun, UpdaterInsideTheApplicationHandsOverToTheWorker) {
    const std::string appFolder = tree / "NivraSoft\\App";
    makeApp(appFolder, "1.0.0");
    host.exePath = appFolder + "\\Update.exe";
    writeText(*host.exePath, "updater bytes");
    EXPECT_EQ(run({"pkg.zip", "--source-dir", "C:\\x"}), 0);
    ASSERT_EQ(host.detached.size(), 1u);
    const std::string worker = tree / "local\\NivraSoft\\NivraUpdate.exe";
    EXPECT_EQ(host.detached[0].program, worker);
    EXPECT_THAT(host.detached[0].args, ElementsAre("--worker", "--source-dir", appFolder, "pkg.zip", "C:\\x"));
    EXPECT_EQ(host.detached[0].workFolder, appFolder);
    EXPECT_EQ(readText(worker), "updater bytes");
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(log().empty());
}

TEST_F(UpdaterRun, FailedRelaunchIsLoggedAndTheRunGoesOnInPlace) {
    const std::string appFolder = tree / "NivraSoft\\App";
    makeApp(appFolder, "1.0.0");
    host.exePath = appFolder + "\\Update.exe";
    env.set("LOCALAPPDATA", std::nullopt);
    env.set("APPDATA", std::nullopt);
    EXPECT_EQ(run(), 1);  // no package anywhere: the dialog, cancelled
    EXPECT_TRUE(host.detached.empty());
    EXPECT_THAT(log(), ElementsAre("relaunch err=no appdata — in-process", kStartLine,
                                   "app=" + appFolder, "pick canceled or failed: The operation completed successfully."));
    EXPECT_THAT(boxTexts(), ElementsAre(update::kPackageNotFoundText));
}

TEST_F(UpdaterRun, CancelledDialogShowsPackageNotFound) {
    makeApp(tree / "app", "1.0.0");
    EXPECT_EQ(run({"--source-dir", tree / "app"}), 1);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].title, "انتخاب بسته بهروزرسانی نیورا");
    EXPECT_EQ(host.dialogs[0].defaultExtension, "zip");
    EXPECT_THAT(host.boxes.back().text, update::kPackageNotFoundText);
    EXPECT_EQ(host.boxes.back().flags, kError);
}

TEST_F(UpdaterRun, MismatchedChecksumShowsChecksumMismatch) {
    installAndPackage("1.0.0", "1.1.0");
    writeText(package + ".sha256", std::string(64, '0'));
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kChecksumMismatchText));
    EXPECT_FALSE(fs::existsDir(work()));
}

TEST_F(UpdaterRun, MissingChecksumAsksNoChecksumAndNoLeavesNoWorkFolder) {
    installAndPackage("1.0.0", "1.1.0");
    fs::removeFile(package + ".sha256");
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, update::kNoChecksumQuestion);
    EXPECT_EQ(host.boxes[0].flags, kQuestion);
    EXPECT_FALSE(fs::existsDir(work()));
}

TEST_F(UpdaterRun, MissingChecksumAndYesGoesOn) {
    installAndPackage("1.0.0", "1.1.0");
    fs::removeFile(package + ".sha256");
    host.answers = {IDYES, IDNO};
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_THAT(host.boxes[1].text, HasSubstr("1.1.0"));
    EXPECT_TRUE(fs::existsDir(work() + "\\payload"));  // a No leaves the work folder for the next run
}

TEST_F(UpdaterRun, UnreadablePackageShowsCheckFailed) {
    installAndPackage("1.0.0", "1.1.0");
    HANDLE locked = CreateFileW(fs::systemPath(package).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_EQ(run(), 1);
    CloseHandle(locked);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kCheckFailedText));
    EXPECT_THAT(log().back(), HasSubstr("sha err=open "));
}

TEST_F(UpdaterRun, WorkFolderThatCannotBeMadeShowsTempFolderFailed) {
    installAndPackage("1.0.0", "1.1.0");
    writeText(tree / "blocker", "a file where the temporary folder should be");
    env.set("TEMP", tree / "blocker\\temp");
    env.set("TMP", tree / "blocker\\temp");
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kTempFolderFailedText));
}

TEST_F(UpdaterRun, ArchiveThatIsNoZipShowsPackageInvalid) {
    installAndPackage("1.0.0", "1.1.0");
    placePackage("this is not a zip archive");
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kPackageInvalidText));
    EXPECT_THAT(log().back(), HasSubstr("unwrap err="));
}

TEST_F(UpdaterRun, DamagedEntryShowsUnpackFailed) {
    installAndPackage("1.0.0", "1.1.0");
    placePackage(makeZip({{"package.json", "{\"version\":\"2.0\"}"}, {"bin/nivra.js", "x", false, true}}));
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kUnpackFailedText));
    EXPECT_THAT(log().back(), HasSubstr("unzip err="));
}

TEST_F(UpdaterRun, PayloadWithoutApplicationShowsPackageInvalid) {
    installAndPackage("1.0.0", "1.1.0");
    placePackage(makeZip({{"readme.txt", "no application here"}}));
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kPackageInvalidText));
    EXPECT_EQ(log().back(), "payload incomplete under " + work() + "\\payload");
}

TEST_F(UpdaterRun, IncomingWithoutVersionShowsNoIncomingVersionAfterUnpacking) {
    installAndPackage("1.0.0", "1.1.0");
    placePackage(makeZip({{"package.json", "{\"name\":\"nivra\"}"}, {"bin/nivra.js", "x"}}));
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kNoIncomingVersionText));
    EXPECT_EQ(log().back(), "version 1.0.0 <- ");
    EXPECT_TRUE(fs::exists(work() + "\\payload\\bin\\nivra.js"));
}

TEST_F(UpdaterRun, OlderPackageAsksDowngradeAndNoTouchesNothing) {
    installAndPackage("1.10.0", "1.9.5");
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, formatText(update::kDowngradeQuestion, {"1.10.0", "1.9.5"}));
    EXPECT_EQ(host.boxes[0].flags, kQuestion);
    EXPECT_TRUE(host.collected.empty());
    EXPECT_EQ(readText(app + "\\Nivra.vbs"), "old launcher");
}

TEST_F(UpdaterRun, EqualVersionsAskInstallAndEmptyInstalledShowsADash) {
    installAndPackage("1.1.0", "1.1.0");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(host.boxes[0].text, formatText(update::kInstallQuestion, {"1.1.0", "1.1.0"}));

    host.boxes.clear();
    writeText(app + "\\package.json", "{\"version\":3}");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(host.boxes[0].text, formatText(update::kInstallQuestion, {"—", "1.1.0"}));
}

TEST_F(UpdaterRun, TypicalUpdateReplacesProgramFilesOnly) {
    installAndPackage("1.0.0", "1.1.0");
    writeText(tree / "roaming\\Nivra\\config.json",
              "{\"appDir\":\"x\",\"appVersion\":\"1.0.0\",\"server\":{\"port\":8787}}");
    host.onCollect = [](const ProcessSpec& command) -> ProcessOutcome {
        if (command.program == "netstat")
            return {{}, "  TCP    0.0.0.0:8787     0.0.0.0:0   LISTENING   4242\r\n"
                        "  TCP    [::]:8787        [::]:0      LISTENING   4242\r\n"
                        "  TCP    0.0.0.0:135      0.0.0.0:0   LISTENING   99\r\n"};
        return {};
    };
    host.answers = {IDYES, IDYES};
    EXPECT_EQ(run(), 0);

    EXPECT_THAT(boxTexts(), ElementsAre(formatText(update::kInstallQuestion, {"1.0.0", "1.1.0"}), formatText(update::kDoneStartQuestion, {"1.1.0"})));
    EXPECT_EQ(readText(app + "\\Nivra.vbs"), "new launcher");
    EXPECT_EQ(readText(app + "\\bin\\nivra.js"), "// server 1.1.0");
    EXPECT_EQ(readText(app + "\\node_modules\\dep\\index.js"), "dep");
    EXPECT_EQ(readText(app + "\\only-installed.txt"), "kept");
    EXPECT_FALSE(fs::exists(app + "\\Setup.exe"));
    EXPECT_FALSE(fs::exists(app + "\\Nivra.vbs.part"));
    EXPECT_EQ(readText(tree / "NivraSoft\\DBs\\company1\\db1\\nivra.db"), "data");
    EXPECT_EQ(readText(tree / "roaming\\Nivra\\config.json"),
              "{\n  \"appDir\": \"x\",\n  \"appVersion\": \"1.1.0\",\n  \"server\": {\n    \"port\": 8787\n  }\n}");
    EXPECT_FALSE(fs::existsDir(work()));

    ASSERT_EQ(host.collected.size(), 2u);  // netstat, then one taskkill for the two lines of 4242
    EXPECT_THAT(host.collected[1].args, ElementsAre("/PID", "4242", "/F"));
    ASSERT_EQ(host.detached.size(), 1u);
    EXPECT_THAT(host.detached[0].program, HasSubstr("wscript.exe"));
    EXPECT_THAT(host.detached[0].args, ElementsAre(app + "\\Nivra.vbs"));
    EXPECT_TRUE(host.detached[0].hiddenWindow);
    EXPECT_THAT(log(), ElementsAre(kStartLine, "app=" + app, "zip=" + package,
                                   "SHA-256: " + sha256Hex(readText(package)), "version 1.0.0 <- 1.1.0",
                                   "stop pid 4242", "ok version=1.1.0"));
}

TEST_F(UpdaterRun, NoToTheLastQuestionStartsNothing) {
    installAndPackage("1.0.0", "1.1.0");
    host.answers = {IDYES, IDNO};
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(host.detached.empty());
    EXPECT_FALSE(fs::existsDir(work()));
}

// A failed copy, or an application broken by it, puts every saved file back,
// whether the package lies beside the installation or inside the
// application folder (where the snapshot holds it too), and says so.
struct RestoreCase {
    const char* name;
    bool packageInside;
    bool heldFile;  // package.json held, readable by others: the copy fails on it (else the server file vanishes)
};

void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }

class RestoreAfterFailure : public UpdaterRun, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreAfterFailure, PutsEverySavedFileBack) {
    const RestoreCase& c = GetParam();
    if (c.packageInside) packageFolder = tree / "NivraSoft\\App";
    installAndPackage("1.0.0", "1.1.0", {{"Nivra/added-by-update.txt", "new"}});
    std::map<std::string, std::string> before;
    for (const char* file : {"Nivra.vbs", "bin\\nivra.js", "package.json", "only-installed.txt"})
        before[file] = readText(app + "\\" + file);
    if (c.packageInside) before[path::base(package)] = readText(package);
    host.answers = {IDYES};
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.heldFile) {
        held = CreateFileW(fs::systemPath(app + "\\package.json").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    } else {
        // While the application stops, its server file and the incoming one vanish.
        host.onCollect = [&](const ProcessSpec&) {
            fs::removeFile(app + "\\bin\\nivra.js");
            fs::removeFile(work() + "\\payload\\Nivra\\bin\\nivra.js");
            before.erase("bin\\nivra.js");
            return ProcessOutcome{};
        };
    }
    const int code = run();
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

    EXPECT_EQ(code, 1);
    EXPECT_EQ(host.boxes.back().text, c.heldFile ? update::kRestoredCloseProgramText : update::kRestoredText);
    for (const auto& [file, content] : before) EXPECT_EQ(readText(app + "\\" + file), content) << file;
    EXPECT_FALSE(fs::exists(app + "\\Nivra.vbs.part"));
    EXPECT_THAT(log(), ::testing::Not(Contains(HasSubstr("restore err="))));
    if (c.heldFile) {
        EXPECT_THAT(log(), Contains(HasSubstr("copy err=")));
    }
}

INSTANTIATE_TEST_SUITE_P(PackageBesideOrInside, RestoreAfterFailure,
                         ::testing::Values(RestoreCase{"HeldFilePackageOutside", false, true},
                                           RestoreCase{"HeldFilePackageInside", true, true},
                                           RestoreCase{"BrokenAppPackageOutside", false, false},
                                           RestoreCase{"BrokenAppPackageInside", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdaterRun, SnapshotThatCannotBeTakenStopsBeforeTheCopy) {
    installAndPackage("1.0.0", "1.1.0");
    HANDLE locked = CreateFileW(fs::systemPath(app + "\\package.json").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    host.answers = {IDYES};
    int code = run();
    CloseHandle(locked);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(host.boxes.back().text, update::kRestoredCloseProgramText);
    EXPECT_EQ(readText(app + "\\Nivra.vbs"), "old launcher");
    EXPECT_EQ(readText(app + "\\bin\\nivra.js"), "// server 1.0.0\n");
    auto lines = log();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_THAT(lines[lines.size() - 2], HasSubstr("snapshot err=open "));
    EXPECT_EQ(lines.back(), "no complete snapshot: stopped before the copy, the application is unchanged");
}

// A restore that cannot put a file back says that the program was not
// restored and where the old files are, and the next run keeps them.
TEST_F(UpdaterRun, FailedRestoreNamesTheSavedFilesAndTheNextRunKeepsThem) {
    installAndPackage("1.0.0", "1.1.0");
    HANDLE heldPackageJson = CreateFileW(fs::systemPath(app + "\\package.json").c_str(), GENERIC_READ,
                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(heldPackageJson, INVALID_HANDLE_VALUE);
    HANDLE heldServer = INVALID_HANDLE_VALUE;
    host.onPause = [&] {  // after the stop's pause: the copy has replaced bin\nivra.js and retries package.json
        if (host.pauses >= 1 && heldServer == INVALID_HANDLE_VALUE)
            heldServer = CreateFileW(fs::systemPath(app + "\\bin\\nivra.js").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    };
    host.answers = {IDYES};
    int code = run();
    CloseHandle(heldPackageJson);
    CloseHandle(heldServer);
    EXPECT_EQ(code, 1);
    ASSERT_FALSE(host.boxes.empty());
    const std::string shown = host.boxes.back().text;
    const std::string prefix = update::kRestoreFailedText;
    ASSERT_EQ(shown.substr(0, prefix.find("%s")), prefix.substr(0, prefix.find("%s"))) << ::testing::PrintToString(log());
    const std::string saved = shown.substr(prefix.find("%s"));
    EXPECT_THAT(saved, ::testing::StartsWith(tree / "temp\\Nivra-Update-Saved-"));
    EXPECT_EQ(readText(saved + "\\bin\\nivra.js"), "// server 1.0.0\n");
    EXPECT_EQ(readText(saved + "\\Nivra.vbs"), "old launcher");
    EXPECT_THAT(log(), Contains(HasSubstr("restore err=")));

    host.boxes.clear();
    host.onPause = nullptr;
    host.answers = {IDYES, IDNO};
    EXPECT_EQ(run(), 0);  // the next run completes the update
    EXPECT_EQ(readText(saved + "\\bin\\nivra.js"), "// server 1.0.0\n");
}

// A link where the copy would write a folder (here the application's data
// folder pointing at the companies' data) is an error of that entry: the
// copy fails and is restored, and nothing is written through the link.
// Wine shows a Linux symbolic link to a folder as a reparse point (its tag
// reads 0); it cannot make junctions ("mklink /J" fails in Wine 8) or
// symbolic links to files that it reports as reparse points.
TEST_F(UpdaterRun, LinkInTheApplicationFolderIsNeverWrittenThrough) {
    installAndPackage("1.0.0", "1.1.0", {{"Nivra/data/company1/db1/nivra.db", "package bytes"}});
    if (!makeFolderLink(tree / "NivraSoft\\DBs", app + "\\data")) GTEST_SKIP() << "no folder links here";
    host.answers = {IDYES};
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(host.boxes.back().text, update::kRestoredCloseProgramText);
    EXPECT_EQ(readText(tree / "NivraSoft\\DBs\\company1\\db1\\nivra.db"), "data");
    EXPECT_EQ(readText(app + "\\bin\\nivra.js"), "// server 1.0.0\n");
    EXPECT_THAT(log(), Contains(HasSubstr("copy err=")));
}

// An application folder that is itself a link is never copied as nothing:
// the snapshot refuses it and the update stops before the copy.
TEST_F(UpdaterRun, ApplicationFolderThatIsALinkStopsBeforeTheCopy) {
    installAndPackage("1.0.0", "1.1.0");
    const std::string linked = tree / "NivraSoft\\LinkedApp";
    if (!makeFolderLink(app, linked)) GTEST_SKIP() << "no folder links here";
    host.exePath = linked + "\\Update.exe";
    args = {"--worker", package};
    host.answers = {IDYES};
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(host.boxes.back().text, update::kRestoredCloseProgramText);
    EXPECT_EQ(readText(app + "\\Nivra.vbs"), "old launcher");
    auto lines = log();
    EXPECT_THAT(lines, Contains(HasSubstr("snapshot err=")));
}

// A link planted where the work folder belongs is never written into: it
// is removed as a link and a real folder made, or, where the link cannot be
// removed (Wine cannot remove a Linux link to a folder), the run stops.
TEST_F(UpdaterRun, WorkFolderThatIsALinkIsNeverWrittenInto) {
    installAndPackage("1.0.0", "1.1.0");
    writeText(tree / "elsewhere\\mine.txt", "someone else's");
    if (!makeFolderLink(tree / "elsewhere", work())) GTEST_SKIP() << "no folder links here";
    host.answers = {IDYES, IDNO};
    const int code = run();
    EXPECT_EQ(readText(tree / "elsewhere\\mine.txt"), "someone else's");
    EXPECT_FALSE(fs::linkStatus(tree / "elsewhere\\payload").found);
    EXPECT_FALSE(fs::linkStatus(tree / "elsewhere\\rollback").found);
    if (fs::linkStatus(work()).link) {
        EXPECT_EQ(code, 1);
        EXPECT_THAT(boxTexts(), ElementsAre(update::kTempFolderFailedText));
    } else {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(readText(app + "\\Nivra.vbs"), "new launcher");
    }
}

TEST_F(UpdaterRun, FullPackUnpacksTheVerifiedInnerPackage) {
    installAndPackage("1.0.0", "1.1.0");
    std::string inner = makeZip({{"package.json", "{\"version\":\"1.2.0\"}"}, {"bin/nivra.js", "inner"}});
    placePackage(makeZip({{"readme.txt", "full pack"},
                          {"pack/NIVRA-UPDATE-PACKAGE-1.2.0.ZIP", inner},
                          {"pack/nivra-update-package-1.2.0.zip.SHA256", sha256Hex(inner)}}));
    EXPECT_EQ(run(), 0);
    auto lines = log();
    EXPECT_THAT(lines, Contains("full pack; inner update zip selected"));
    EXPECT_THAT(lines, Contains("SHA-256: " + sha256Hex(inner)));
    EXPECT_THAT(lines, Contains("version 1.0.0 <- 1.2.0"));
    EXPECT_TRUE(fs::exists(work() + "\\NIVRA-UPDATE-PACKAGE-1.2.0.ZIP"));
}

// The inner package is held only until it has been unpacked, so the end
// of the run removes the work folder with it.
TEST_F(UpdaterRun, FullPackUpdatedToTheEndLeavesNoWorkFolder) {
    installAndPackage("1.0.0", "1.1.0");
    std::string inner = makeZip({{"package.json", "{\"version\":\"1.2.0\"}"}, {"bin/nivra.js", "inner"}});
    placePackage(makeZip({{"pack/Nivra-Update-Package-1.2.0.zip", inner}}));
    host.answers = {IDYES, IDNO};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(host.boxes.back().text, formatText(update::kDoneStartQuestion, {"1.2.0"}));
    EXPECT_EQ(readText(app + "\\bin\\nivra.js"), "inner");
    EXPECT_FALSE(fs::linkStatus(work()).found);
}

TEST_F(UpdaterRun, TamperedInnerPackageShowsPackageInvalid) {
    installAndPackage("1.0.0", "1.1.0");
    std::string inner = makeZip({{"package.json", "{\"version\":\"1.2.0\"}"}, {"bin/nivra.js", "inner"}});
    placePackage(makeZip({{"Nivra-Update-Package-1.2.0.zip", inner},
                          {"Nivra-Update-Package-1.2.0.zip.sha256", std::string(64, 'a')}}));
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kPackageInvalidText));
    EXPECT_EQ(log().back(), "unwrap err=hash");
}

TEST_F(UpdaterRun, UnexpectedFailureRemovesTheWorkFolderAndShowsUnexpectedFailure) {
    installAndPackage("1.0.0", "1.1.0");
    host.answers = {IDYES};
    host.onCollect = [](const ProcessSpec&) -> ProcessOutcome { throw std::runtime_error("boom"); };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(host.boxes.back().text, update::kUnexpectedFailureText);
    EXPECT_EQ(host.boxes.back().flags, kError);
    EXPECT_EQ(log().back(), "panic: boom");
    EXPECT_FALSE(fs::existsDir(work()));
}

// --- a second run, the temporary folder, hostile packages -------------------

// Holds a file the way a running update holds its lock: open, no sharing.
class HeldFile {
public:
    explicit HeldFile(const std::string& path)
        : h_(CreateFileW(fs::systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0,
                         nullptr)) {}
    ~HeldFile() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    bool held() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

// While one update runs, a second one changes nothing: not the first run's
// payload and snapshot, not the application, not the settings file. The
// lock is reached under every spelling of the temporary folder.
TEST_F(UpdaterRun, SecondRunWhileTheFirstHoldsTheLockChangesNothing) {
    installAndPackage("1.0.0", "1.1.0");
    writeText(work() + "\\payload\\Nivra\\package.json", "the first run's payload");
    writeText(work() + "\\rollback\\Nivra.vbs", "the first run's snapshot");
    writeText(tree / "roaming\\Nivra\\config.json", "{\"appVersion\":\"1.0.0\"}");
    const bool linked = makeFolderLink(tree / "temp", tree / "temp-link");
    struct Row {
        const char* name;
        std::string tempAsSeen;  // the TEMP of the second run
    } rows[] = {
        {"same spelling", tree / "temp"},
        {"other letter case", toUpper(tree / "temp")},
        {"with a trailing dot element", tree / "temp\\."},
        {"through a folder link", linked ? tree / "temp-link" : tree / "temp"},
    };
    HeldFile firstRun(work() + ".lock");
    ASSERT_TRUE(firstRun.held());
    const auto workBefore = treeOf(work()), appBefore = treeOf(app);
    for (const auto& row : rows) {
        host.boxes.clear();
        host.answers = {IDYES, IDYES};
        env.set("TEMP", row.tempAsSeen);
        env.set("TMP", row.tempAsSeen);
        EXPECT_EQ(run(), 1) << row.name;
        EXPECT_THAT(boxTexts(), ElementsAre(update::kAnotherUpdateRunningText)) << row.name;
        EXPECT_EQ(host.boxes[0].flags, kError);
        EXPECT_EQ(treeOf(work()), workBefore) << row.name;
        EXPECT_EQ(treeOf(app), appBefore) << row.name;
        EXPECT_EQ(readText(tree / "roaming\\Nivra\\config.json"), "{\"appVersion\":\"1.0.0\"}");
        EXPECT_TRUE(host.dialogs.empty());
        EXPECT_TRUE(host.collected.empty()) << row.name;  // nothing stopped
    }
    EXPECT_THAT(log().back(), HasSubstr("another run holds "));
}

// The lock holds exactly as long as a run: the next run takes it, and the
// first process of a hand-over never holds it, so its worker can.
TEST_F(UpdaterRun, TheLockIsFreeAfterARunAndDuringTheHandOver) {
    installAndPackage("1.0.0", "1.1.0");
    std::optional<RunLock::Outcome> whileAsking;
    host.onBox = [&](const std::string&) { whileAsking = RunLock().take(work() + ".lock"); };
    EXPECT_EQ(run(), 0);  // No to the install question
    EXPECT_EQ(whileAsking, RunLock::Outcome::Busy);  // held while the run asks
    host.onBox = nullptr;
    EXPECT_THAT(boxTexts(), ElementsAre(formatText(update::kInstallQuestion, {"1.0.0", "1.1.0"})));
    host.boxes.clear();
    EXPECT_EQ(run(), 0);  // the same again: not refused
    EXPECT_THAT(boxTexts(), ElementsAre(formatText(update::kInstallQuestion, {"1.0.0", "1.1.0"})));

    host.boxes.clear();
    args = {};  // started inside the application: hands over
    writeText(*host.exePath, "updater");
    bool workerCouldLock = false;
    host.onDetach = [&](const ProcessSpec&) { workerCouldLock = HeldFile(work() + ".lock").held(); };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(host.detached.size(), 1u);
    EXPECT_TRUE(workerCouldLock);
    EXPECT_TRUE(host.boxes.empty());
}

// With no usable temporary folder (Wine's GetTempPathW gives 0 for one of
// 260 characters or more) the run stops with the temporary-folder box and writes nothing: not in
// the working folder, which for the worker is the application folder.
// Windows itself answers such a folder with its length when the buffer is
// short; Wine cannot make that case.
TEST_F(UpdaterRun, NoUsableTemporaryFolderStopsWithTempFolderFailedAndWritesNothing) {
    installAndPackage("1.0.0", "1.1.0");
    SetCurrentDirectoryW(wide(app).c_str());
    const std::string longTemp = tree / std::string(300, 't');
    const auto appBefore = treeOf(app);
    for (const std::string& temp : {longTemp, longTemp + "\\" + std::string(200, 'u')}) {
        host.boxes.clear();
        host.answers = {IDYES, IDYES};
        env.set("TEMP", temp);
        env.set("TMP", temp);
        EXPECT_EQ(run(), 1);
        EXPECT_THAT(boxTexts(), ElementsAre(update::kTempFolderFailedText));
        EXPECT_EQ(treeOf(app), appBefore);
        EXPECT_FALSE(fs::linkStatus(longTemp).found);
    }
    SetCurrentDirectoryW(wide(tree / "cwd").c_str());
}

// A package that names its application folder where the copy skips it
// would replace nothing and still report success: it is incomplete.
TEST_F(UpdaterRun, PayloadRootTheCopyWouldSkipIsIncomplete) {
    for (const char* root : {"Prerequisites", "PREREQUISITES", "Setup.exe", "Nivra/setup.EXE", "x/Prerequisites"}) {
        installAndPackage("1.0.0", "1.1.0");
        writeText(tree / "roaming\\Nivra\\config.json", "{\"appVersion\":\"1.0.0\"}");
        const std::string r = root;
        placePackage(makeZip({{r + "/package.json", "{\"version\":\"1.1.0\"}"}, {r + "/bin/nivra.js", "new"}}));
        const auto appBefore = treeOf(app);
        host.boxes.clear();
        host.answers = {IDYES, IDYES};
        EXPECT_EQ(run(), 1) << root;
        EXPECT_THAT(boxTexts(), ElementsAre(update::kPackageInvalidText)) << root;
        EXPECT_EQ(log().back(), "payload incomplete under " + work() + "\\payload") << root;
        EXPECT_EQ(treeOf(app), appBefore) << root;
        EXPECT_EQ(readText(tree / "roaming\\Nivra\\config.json"), "{\"appVersion\":\"1.0.0\"}");
    }
}

// Entries Windows could not hold are refused before anything is written,
// quickly, without running out of stack (12,000 levels used to crash).
TEST_F(UpdaterRun, EntriesTooDeepOrTooLongAreRefusedWithUnpackFailed) {
    auto levels = [](size_t n, const std::string& element) {
        std::string name;
        for (size_t i = 0; i < n; ++i) name += element + "/";
        return name;
    };
    struct Row {
        const char* why;
        std::string entry;
    } rows[] = {
        {"12,000 levels", levels(12000, "a") + "f.txt"},
        {"3,000 levels", levels(3000, "a") + "f.txt"},
        {"one level too many", levels(package::kMaxEntryDepth, "a") + "f.txt"},
        {"an element of 256 characters", "Nivra/" + std::string(256, 'n') + ".js"},
        {"past 32,767 characters", levels(150, std::string(230, 'l')) + "f.txt"},
        {"a folder entry alone", levels(12000, "a")},
    };
    for (const auto& row : rows) {
        installAndPackage("1.0.0", "1.1.0");
        placePackage(makeZip({{"Nivra/package.json", "{\"version\":\"1.1.0\"}"}, {"Nivra/bin/nivra.js", "x"},
                              {row.entry, "deep", row.entry.back() == '/'}}));
        const auto appBefore = treeOf(app);
        host.boxes.clear();
        host.answers = {IDYES, IDYES};
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run(), 1) << row.why;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << row.why;
        EXPECT_THAT(boxTexts(), ElementsAre(update::kUnpackFailedText)) << row.why;
        EXPECT_THAT(log().back(), HasSubstr("unzip err=unpack: entry too deep or too long")) << row.why;
        EXPECT_TRUE(treeOf(work() + "\\payload").empty()) << row.why;  // nothing written
        EXPECT_EQ(treeOf(app), appBefore) << row.why;
    }
    // The deepest accepted entry still unpacks.
    installAndPackage("1.0.0", "1.1.0", {{levels(package::kMaxEntryDepth - 1, "a") + "f.txt", "deep"}});
    host.boxes.clear();
    host.answers = {};
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(boxTexts(), ElementsAre(formatText(update::kInstallQuestion, {"1.0.0", "1.1.0"})));
}

// Entries whose declared sizes add up to more than the free space of the
// work folder's volume are refused before anything is written.
TEST_F(UpdaterRun, PackageThatWouldFillTheDiskIsRefusedWithUnpackFailed) {
    uint64_t free = 0;
    ASSERT_FALSE(fs::freeSpace(tree / "temp", free));
    const uint64_t each = 0xFFFFFFF0u;
    std::vector<ZipItem> claims;
    for (uint64_t i = 0; i <= free / each + 1; ++i)
        claims.push_back({"Nivra/blob" + std::to_string(i) + ".bin", "x", false, false, uint32_t(each)});
    installAndPackage("1.0.0", "1.1.0", claims);
    const auto appBefore = treeOf(app);
    host.answers = {IDYES, IDYES};
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kUnpackFailedText));
    EXPECT_THAT(log().back(), HasSubstr("do not fit into"));
    EXPECT_TRUE(treeOf(work() + "\\payload").empty());
    EXPECT_EQ(treeOf(app), appBefore);
}

// Only the start of a checksum file is read: a digest line followed by
// megabytes still verifies, and a digest beyond the start is not seen.
TEST_F(UpdaterRun, ChecksumFileIsReadOnlyAtItsStart) {
    installAndPackage("1.0.0", "1.1.0");
    const std::string digest = sha256Hex(readText(package));
    writeText(package + ".sha256", digest + "  Nivra-Update-Package-1.1.0.zip\n" + std::string(64 << 20, 'x'));
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(boxTexts(), ElementsAre(formatText(update::kInstallQuestion, {"1.0.0", "1.1.0"})));

    host.boxes.clear();
    writeText(package + ".sha256", std::string(package::kChecksumPrefix, ' ') + digest);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kNoChecksumQuestion));

    host.boxes.clear();
    writeText(package + ".sha256", std::string(package::kChecksumPrefix - 64, ' ') + digest + "tail");
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(boxTexts(), ElementsAre(update::kChecksumMismatchText));
}

}  // namespace
