// Whole update runs as a person makes them: Update.exe double-clicked in the
// installed application folder, the worker copy's boxes read and answered
// on the display, the running application ended through the real taskkill,
// the launcher started through the real wscript.exe.
// Run as: end_to_end_tests.exe --update-exe P --netstat-exe P --port-helper-exe P [--kills N]
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "core/text.hpp"
#include "core/winpath.hpp"
#include "end_to_end.hpp"
#include "expected_texts.hpp"
#include "support.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"
#include "box_pictures.hpp"

namespace nivra::gui {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The installed and incoming versions fixed by Installation; the install question is filled with
// them in that order.
constexpr const char* kOld = Installation::kInstalledVersion;
constexpr const char* kNew = Installation::kIncomingVersion;

// Adds nothing to EndToEnd; it only names the suite of whole runs.
class WholeUpdate : public EndToEnd {};

// The application runs as a listener, and a client stands in for a browser tab talking to it; the
// update must stop the first and leave the second running.
TEST_F(WholeUpdate, FromInsideTheApplicationReplacesItsFilesStopsAndRestartsIt) {
    const Tree installed = machine_.installedApplication(kOld), incoming = machine_.incomingApplication(kNew);
    machine_.install(installed);
    machine_.writeSettings(kOld);
    machine_.writePackage(incoming);
    // Settings and company database are read before the run so that later checks can compare them
    // byte for byte with the files left afterwards.
    const std::string settingsBefore = readFile(machine_.settingsPath());
    const std::string companyData = readFile(path::join(machine_.root(), "DBs\\company1\\db1\\nivra.db"));
    Helper application = machine_.startListener();
    Helper browser = machine_.startClient();
    // The port must accept before the run; otherwise the later EXPECT_FALSE could not show that
    // the update stopped the listener.
    ASSERT_TRUE(portAccepts());

    // startAndConfirm answers the install question with Yes.
    auto worker = startAndConfirm(fillIn(expected::kInstallQuestion, {kOld, kNew}));
    ASSERT_TRUE(worker);
    // The worker must run from the copy under the profile's Local AppData, not from the
    // application folder it overwrites.
    EXPECT_THAT(worker->imagePath(), EndsWith("\\AppData\\Local\\NivraSoft\\NivraUpdate.exe"));

    // After the Yes, the same worker shows the done question once the copy ends.
    auto done = waitForBox(worker->id);
    ASSERT_TRUE(done) << "no box after the update";
    EXPECT_EQ(done->text, fillIn(expected::kDoneStartQuestion, {kNew}));
    EXPECT_EQ(done->icon, BoxIcon::Question) << iconName(done->icon);

    // The application was ended; the browser tab that only talks to it was not.
    EXPECT_TRUE(application.endsWithin(std::chrono::seconds(5)));
    EXPECT_FALSE(portAccepts());
    EXPECT_TRUE(browser.running());
    EXPECT_EQ(readFile(path::join(machine_.profile().home(), "standins\\netstat.calls")), "-ano\n");

    // afterUpdate gives the tree the copy should leave; partFiles must find no leftover partial
    // files.
    const Tree now = readTree(machine_.app());
    EXPECT_EQ(now, afterUpdate(installed, incoming));
    EXPECT_THAT(partFiles(now), IsEmpty());
    EXPECT_EQ(readFile(path::join(machine_.root(), "DBs\\company1\\db1\\nivra.db")), companyData);
    // appVersion replaced, every other key kept; rewritten sorted, two-space indent, HTML characters escaped.
    const std::string settingsAfter = readFile(machine_.settingsPath());
    EXPECT_EQ(parseJson(settingsAfter), withAppVersion(parseJson(settingsBefore), kNew));
    EXPECT_THAT(settingsAfter, StartsWith("{\n  \"appDir\": "));
    EXPECT_THAT(settingsAfter, HasSubstr("\\u003cآزمایشی\\u003e \\u0026 شرکا"));

    // Yes on the done box makes the worker start the launcher and then exit with 0.
    ASSERT_TRUE(pressButton(*done, IDYES, kExitTimeout));
    EXPECT_EQ(worker->waitForExit(kExitTimeout), 0u);
    // The mark must hold three CRLF-ended lines: the script's own path, the application folder,
    // and 0 for the argument count.
    const std::string mark = waitForLauncherMark();
    EXPECT_EQ(mark, path::join(machine_.app(), "Nivra.vbs") + "\r\n" + machine_.app() + "\r\n0\r\n")
        << "Nivra.vbs not run by wscript.exe, or not with its own path, the application folder and no argument";
    // After a successful run the work folder is gone.
    EXPECT_FALSE(fs::exists(machine_.workFolder()));
    // The first process hands over without a line of its own; all lines are the worker's.
    EXPECT_THAT(test::logLines(machine_.profile().runLogPath()),
                ElementsAre(expected::kStartLine, "app=" + machine_.app(), "zip=" + machine_.packagePath(),
                            "SHA-256: " + machine_.packageDigest(), std::string("version ") + kOld + " <- " + kNew,
                            "stop pid " + std::to_string(application.pid()), std::string("ok version=") + kNew));
}

// A second Update.exe, double-clicked in Downloads while the first one's
// worker asks its question, says so and changes nothing; the first then
// goes on to the end as if alone.
TEST_F(WholeUpdate, SecondUpdateWhileTheFirstAsksChangesNothing) {
    // Same setup as the first test, without the listener and client.
    const Tree installed = machine_.installedApplication(kOld), incoming = machine_.incomingApplication(kNew);
    machine_.install(installed);
    machine_.writeSettings(kOld);
    machine_.writePackage(incoming);
    const std::string settingsBefore = readFile(machine_.settingsPath());

    // Started directly rather than through startAndAnswer, so that its box can be kept open while
    // the second update runs.
    ChildProcess first = machine_.startUpdateFromApp();
    auto asking = waitForMessageBox(0, kWindowTimeout);
    ASSERT_TRUE(asking) << "the first update shows no box";
    ASSERT_EQ(asking->text, fillIn(expected::kInstallQuestion, {kOld, kNew}));
    EXPECT_EQ(first.waitForExit(kExitTimeout), 0u);  // handed over to its worker, which holds the lock
    auto firstWorker = openProcess(asking->processId);
    ASSERT_TRUE(firstWorker);
    // A failed check must not leave the first worker's box for the next test.
    struct KillAtEnd {
        const OtherProcess& process;
        // The destructor runs on every exit from the test, including ASSERT returns, and kills the
        // first worker so its box does not remain.
        ~KillAtEnd() { process.kill(); }
    } killAtEnd{*firstWorker};
    // Read now so that the second update can be shown to leave the first worker's work folder as
    // it was.
    const Tree workBefore = readTree(machine_.workFolder());

    // The second copy runs from Downloads, outside the application folder, with --source-dir
    // naming the application folder.
    const std::string downloaded = machine_.profile().folder("Downloads") + "\\Update.exe";
    ASSERT_TRUE(CopyFileW(wide(path::join(machine_.app(), "Update.exe")).c_str(), wide(downloaded).c_str(), FALSE));
    Error error;
    // Started with the profile's home as working folder and the profile's environment.
    auto second = startChild({downloaded, {"--source-dir", machine_.app()}, machine_.profile().home(),
                              machine_.profile().environment()},
                             error);
    ASSERT_TRUE(second) << error.text();
    // Waiting on the second process's own id keeps the first worker's open box from being taken
    // for its refusal.
    auto refused = waitForMessageBox(second->id(), kWindowTimeout);
    ASSERT_TRUE(refused) << "the second update shows no box";
    EXPECT_EQ(refused->text, expected::kAnotherUpdateRunningText);
    EXPECT_EQ(refused->icon, BoxIcon::Error) << iconName(refused->icon);
    ASSERT_TRUE(pressButton(*refused, IDOK, kExitTimeout));
    // The refusal exits with 1, and the application, work folder and settings all compare equal to
    // before.
    EXPECT_EQ(second->waitForExit(kExitTimeout), 1u);
    EXPECT_EQ(readTree(machine_.app()), installed);
    EXPECT_EQ(readTree(machine_.workFolder()), workBefore);
    EXPECT_EQ(readFile(machine_.settingsPath()), settingsBefore);

    // The first box, left open until now, is answered only here; the copy then gets up to 60 s.
    ASSERT_TRUE(pressButton(*asking, IDYES, kExitTimeout));
    auto done = waitForBox(firstWorker->id, std::chrono::seconds(60));
    ASSERT_TRUE(done) << "the first update did not finish";
    EXPECT_EQ(done->text, fillIn(expected::kDoneStartQuestion, {kNew}));
    // No on the done box, so the launcher is not started; the work folder is still removed.
    ASSERT_TRUE(pressButton(*done, IDNO, kExitTimeout));
    EXPECT_EQ(firstWorker->waitForExit(kExitTimeout), 0u);
    EXPECT_EQ(readTree(machine_.app()), afterUpdate(installed, incoming));
    EXPECT_FALSE(fs::exists(machine_.workFolder()));
}

// How the test holds one application file while the update runs.
struct HeldFileCase {
    // Used as the test name suffix and by PrintTo.
    const char* name;
    // Desired access passed to CreateFileW.
    DWORD access;
    // Share mode passed to CreateFileW; 0 lets no other open succeed.
    DWORD sharing;
    bool snapshotFails;  // the snapshot cannot read the file either
};

// Lets gtest print a case by its name.
void PrintTo(const HeldFileCase& c, std::ostream* out) { *out << c.name; }

class FileHeldOpen : public EndToEnd, public ::testing::WithParamInterface<HeldFileCase> {};

TEST_P(FileHeldOpen, ThroughAllAttemptsRestoresTheSnapshotAndSaysSo) {
    const HeldFileCase& c = GetParam();
    const Tree installed = machine_.installedApplication(kOld), incoming = machine_.incomingApplication(kNew);
    machine_.install(installed);
    machine_.writeSettings(kOld);
    machine_.writePackage(incoming);
    const std::string settingsBefore = readFile(machine_.settingsPath());
    const std::string held = path::join(machine_.app(), "bin\\nivra.js");
    // The handle is kept open through the whole run and closed only after the worker exits.
    Handle holder(CreateFileW(wide(held).c_str(), c.access, c.sharing, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder) << "cannot hold " << held;

    auto worker = startAndConfirm(fillIn(expected::kInstallQuestion, {kOld, kNew}));
    ASSERT_TRUE(worker);
    auto failed = waitForBox(worker->id, std::chrono::seconds(60));  // three copies of 2.4 s retries at most
    ASSERT_TRUE(failed) << "no box after the failed copy";
    EXPECT_EQ(failed->text, expected::kRestoredCloseProgramText);
    EXPECT_EQ(failed->icon, BoxIcon::Error) << iconName(failed->icon);
    ASSERT_TRUE(pressButton(*failed, IDOK, kExitTimeout));
    EXPECT_EQ(worker->waitForExit(kExitTimeout), 1u);
    // Closed before the tree is read, because with no sharing the read could not open the file.
    holder.reset();

    // Files written before the held one (Nivra.vbs, Update.exe) are back as
    // they were; only the file the copy added before it failed is new. A
    // snapshot that cannot read the held file stops the run before the copy.
    Tree expectedTree = installed;
    // Tree maps relative paths to contents, so this adds or overwrites the single entry for
    // bin\cli.js.
    if (!c.snapshotFails) expectedTree["bin\\cli.js"] = incoming.at("bin\\cli.js");
    EXPECT_EQ(readTree(machine_.app()), expectedTree);
    EXPECT_EQ(readFile(machine_.settingsPath()), settingsBefore);
    EXPECT_TRUE(fs::existsDir(path::join(machine_.workFolder(), "rollback")));  // kept until the next run

    auto lines = test::logLines(machine_.profile().runLogPath());
    // Five fixed lines followed by one or two lines that depend on the case.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 5),
                ElementsAre(expected::kStartLine, "app=" + machine_.app(), "zip=" + machine_.packagePath(),
                            "SHA-256: " + machine_.packageDigest(), std::string("version ") + kOld + " <- " + kNew));
    std::vector<std::string> rest(lines.begin() + 5, lines.end());
    // NoSharing leaves two lines (snapshot error, then the stop); OthersMayOnlyRead leaves one
    // copy error.
    ASSERT_EQ(rest.size(), c.snapshotFails ? 2u : 1u) << ::testing::PrintToString(rest);
    if (c.snapshotFails) {
        EXPECT_THAT(rest.front(), AllOf(StartsWith("snapshot err="), HasSubstr("nivra.js")));
    }
    if (c.snapshotFails) {
        EXPECT_EQ(rest.back(), "no complete snapshot: stopped before the copy, the application is unchanged");
    } else {
        EXPECT_THAT(rest.back(), AllOf(StartsWith("copy err="), HasSubstr("nivra.js")));
    }
}

// NoSharing opens read/write and shares nothing, so the snapshot cannot read the file either;
// OthersMayOnlyRead lets others read only, so the snapshot can read it but the copy cannot write
// it.
INSTANTIATE_TEST_SUITE_P(
    Sharing, FileHeldOpen,
    ::testing::Values(HeldFileCase{"NoSharing", GENERIC_READ | GENERIC_WRITE, 0, true},
                      HeldFileCase{"OthersMayOnlyRead", GENERIC_READ, FILE_SHARE_READ, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Something outside the updater (an antivirus, a user in Explorer) removes
// bin\nivra.js right after the copy has put the new one in place, while the
// copy goes on with the many files after it.
TEST_F(WholeUpdate, ServerFileGoneAfterTheCopyRestoresTheSnapshot) {
    // 300 extra files on each side keep the copy running after bin\nivra.js is in place, so the
    // remover has time to act.
    const Tree installed = Installation::withManyFiles(machine_.installedApplication(kOld), 300, kOld);
    const Tree incoming = Installation::withManyFiles(machine_.incomingApplication(kNew), 300, kNew);
    machine_.install(installed);
    machine_.writeSettings(kOld);
    machine_.writePackage(incoming);
    const std::string settingsBefore = readFile(machine_.settingsPath());

    const std::string server = path::join(machine_.app(), "bin\\nivra.js");
    // The incoming file whose path sorts last in the map.
    const std::string lastFile = path::join(machine_.app(), incoming.rbegin()->first);
    std::atomic<bool> stop{false}, removedInTime{false}, removed{false};
    // Polls about every millisecond and deletes bin\nivra.js only once it holds the incoming
    // content. removedInTime is true when, at that moment, the last file cannot be read or does
    // not yet hold its new content, which shows the copy was still going.
    std::thread remover([&] {
        std::string content;
        while (!stop && !removed) {
            // fs::readFile returns false on success.
            if (!fs::readFile(server, content) && content == incoming.at("bin\\nivra.js") && DeleteFileW(wide(server).c_str())) {
                removed = true;
                std::string last;
                removedInTime = fs::readFile(lastFile, last) || last != incoming.rbegin()->second;
            }
            Sleep(1);
        }
    });
    auto worker = startAndConfirm(fillIn(expected::kInstallQuestion, {kOld, kNew}));
    // The wait happens only if there is a worker; `stop` is set afterwards so the remover keeps
    // trying until the failure box.
    auto failed = worker ? waitForBox(worker->id, std::chrono::seconds(60)) : std::nullopt;
    stop = true;
    // Joined before any ASSERT can return, since destroying a joinable std::thread calls
    // std::terminate.
    remover.join();
    ASSERT_TRUE(failed) << "no box after the copy";
    ASSERT_TRUE(removed && removedInTime) << "the copy ended before bin\\nivra.js could be removed";
    EXPECT_EQ(failed->text, expected::kRestoredText);
    EXPECT_EQ(failed->icon, BoxIcon::Error) << iconName(failed->icon);
    ASSERT_TRUE(pressButton(*failed, IDOK, kExitTimeout));
    EXPECT_EQ(worker->waitForExit(kExitTimeout), 1u);

    // Every installed file is back; what the copy added stays.
    Tree expectedTree = installed;
    // try_emplace keeps the installed content for paths already present and adds only the incoming
    // paths the installed tree lacks.
    for (const auto& [relative, content] : withoutSkippedNames(incoming)) expectedTree.try_emplace(relative, content);
    EXPECT_EQ(readTree(machine_.app()), expectedTree);
    EXPECT_EQ(readFile(machine_.settingsPath()), settingsBefore);
    // The log ends at the version line: the run writes no line after the failed copy.
    EXPECT_THAT(test::logLines(machine_.profile().runLogPath()),
                ElementsAre(expected::kStartLine, "app=" + machine_.app(), "zip=" + machine_.packagePath(),
                            "SHA-256: " + machine_.packageDigest(), std::string("version ") + kOld + " <- " + kNew));
}

// The installed version is set to 0.35.0 so that the worker asks the downgrade question, here
// filled with 0.35.0 and kNew.
TEST_F(WholeUpdate, OlderPackageAsksAndNoLeavesEverythingAsItWas) {
    const Tree installed = machine_.installedApplication("0.35.0");
    machine_.install(installed);
    machine_.writeSettings("0.35.0");
    machine_.writePackage(machine_.incomingApplication(kNew));
    const std::string settingsBefore = readFile(machine_.settingsPath());
    Helper application = machine_.startListener();

    // No ends the run: the worker exits with 0, the listener keeps running and the port still
    // accepts.
    auto worker = startAndAnswer(fillIn(expected::kDowngradeQuestion, {"0.35.0", kNew}), IDNO);
    ASSERT_TRUE(worker);
    EXPECT_EQ(worker->waitForExit(kExitTimeout), 0u);
    EXPECT_TRUE(application.running());
    EXPECT_TRUE(portAccepts());
    EXPECT_EQ(readTree(machine_.app()), installed);
    EXPECT_EQ(readFile(machine_.settingsPath()), settingsBefore);
    EXPECT_THAT(test::logLines(machine_.profile().runLogPath()),
                ElementsAre(expected::kStartLine, "app=" + machine_.app(), "zip=" + machine_.packagePath(),
                            "SHA-256: " + machine_.packageDigest(), std::string("version 0.35.0 <- ") + kNew));
}

// incomingApplication("") builds a package whose version is not stated.
TEST_F(WholeUpdate, PackageWithoutVersionIsRefusedAfterUnpacking) {
    const Tree installed = machine_.installedApplication(kOld);
    machine_.install(installed);
    machine_.writeSettings(kOld);
    machine_.writePackage(machine_.incomingApplication(""));
    const std::string settingsBefore = readFile(machine_.settingsPath());

    // The refusal is an Error box with one OK button, after which the worker exits with 1.
    auto worker = startAndAnswer(expected::kNoIncomingVersionText, IDOK, BoxIcon::Error);
    ASSERT_TRUE(worker);
    EXPECT_EQ(worker->waitForExit(kExitTimeout), 1u);
    // The unpacked payload remains in the work folder, which shows that the refusal came after
    // unpacking.
    EXPECT_TRUE(fs::exists(path::join(machine_.workFolder(), "payload\\bin\\nivra.js")));
    EXPECT_EQ(readTree(machine_.app()), installed);
    EXPECT_EQ(readFile(machine_.settingsPath()), settingsBefore);
    // The version line ends in "<- " because the incoming version is empty.
    EXPECT_THAT(test::logLines(machine_.profile().runLogPath()),
                ElementsAre(expected::kStartLine, "app=" + machine_.app(), "zip=" + machine_.packagePath(),
                            "SHA-256: " + machine_.packageDigest(), std::string("version ") + kOld + " <- "));
}

}  // namespace
}  // namespace nivra::gui

namespace nivra::gui {
// Set from --kills and --seed in wmain below.
extern int killRuns;
extern unsigned killSeed;
}  // namespace nivra::gui

// InitGoogleTest takes gtest's own flags out of argv first, so the loop below sees only this
// program's options.
int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    nivra::gui::photographBoxesWhenAsked();
    // Wine draws on the X display it is given; without one no window appears.
    if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0)) {
        std::fputs("end_to_end_tests: no DISPLAY; start an X server (Xvfb) and export DISPLAY\n", stderr);
        return 1;
    }
    using namespace nivra::gui;
    // Each argument is paired with the one after it; paths are turned into Windows form by
    // windowsPath.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::wstring name = argv[i];
        const std::string value = nivra::narrow(argv[i + 1]);
        if (name == L"--update-exe") built.updateExe = windowsPath(value);
        if (name == L"--netstat-exe") built.netstatExe = windowsPath(value);
        if (name == L"--port-helper-exe") built.portHelperExe = windowsPath(value);
        if (name == L"--kills") killRuns = std::stoi(value);
        if (name == L"--seed") killSeed = static_cast<unsigned>(std::stoul(value));
    }
    // The three paths are required and their absence exits with 2; --kills and --seed are
    // optional.
    if (built.updateExe.empty() || built.netstatExe.empty() || built.portHelperExe.empty()) {
        std::fputs("end_to_end_tests: give --update-exe, --netstat-exe and --port-helper-exe\n", stderr);
        return 2;
    }
    return RUN_ALL_TESTS();
}
