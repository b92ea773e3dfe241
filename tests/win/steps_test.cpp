// The updater's steps on real files: copying, versions and the settings
// file, stopping and starting the application, the worker copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "steps.hpp"
#include "support.hpp"
#include "win/fs.hpp"
#include "win/locate.hpp"
#include "win/wide.hpp"

using namespace nivra;
using namespace nivra::test;
using ::testing::ElementsAre;
using namespace std::string_literals;

namespace {

// Each test gets its own scratch tree, an EnvGuard that restores the variables it changes, a
// recording FakeHost and a run log at tree\run.log. The log is built from tree, so tree must stay
// declared before it.
class Steps : public ::testing::Test {
protected:
    ScratchTree tree;
    EnvGuard env;
    FakeHost host;
    RunLog log{tree / "run.log"};
};

TEST_F(Steps, SkipNamesInAnyCase) {
    // Names are matched whole in any case: "node_modules2" and "setup.exe.bak" are not skipped.
    for (const char* name : {".git", "Setup.EXE", "NODE_MODULES", "Prerequisites"}) EXPECT_TRUE(update::skipName(name));
    for (const char* name : {"setup.exe.bak", "git", "node_modules2", "bin"}) EXPECT_FALSE(update::skipName(name));
}

TEST_F(Steps, CopyTreeLeavesOutSkippedNamesAndKeepsTargetOnlyFiles) {
    writeText(tree / "src\\bin\\nivra.js", "new");
    writeText(tree / "src\\Node_Modules\\x.js", "dep");
    // This .git is a file, not a folder, so the skipping is expected to go by name alone.
    writeText(tree / "src\\sub\\.git", "a file named .git");
    writeText(tree / "src\\PREREQUISITES\\node.msi", "msi");
    fs::makeDirs(tree / "src\\empty");
    writeText(tree / "dst\\only-here.txt", "mine");
    writeText(tree / "dst\\bin\\nivra.js", "old");
    SetFileAttributesW(fs::systemPath(tree / "dst\\bin\\nivra.js").c_str(), FILE_ATTRIBUTE_READONLY);

    // A false Error means success: the source's new file wins, and the target-only file stays.
    ASSERT_FALSE(update::copyTree(host, tree / "src", tree / "dst"));
    EXPECT_EQ(readText(tree / "dst\\bin\\nivra.js"), "new");
    EXPECT_EQ(readText(tree / "dst\\only-here.txt"), "mine");
    EXPECT_TRUE(fs::existsDir(tree / "dst\\empty"));
    EXPECT_FALSE(fs::linkStatus(tree / "dst\\Node_Modules").found);
    EXPECT_FALSE(fs::linkStatus(tree / "dst\\sub\\.git").found);
    EXPECT_FALSE(fs::linkStatus(tree / "dst\\PREREQUISITES").found);
    // No ".part" file is left behind once the copy has succeeded.
    EXPECT_FALSE(fs::exists(tree / "dst\\bin\\nivra.js.part"));
    EXPECT_EQ(host.pauses, 0) << "the read-only file took more than one attempt";
}

TEST_F(Steps, CopyTreeOfASkippedRootCopiesNothing) {
    writeText(tree / "node_modules\\x.js", "dep");
    // A root whose own name is skipped counts as success, and the target is not even created. A
    // missing source is a failure.
    EXPECT_FALSE(update::copyTree(host, tree / "node_modules", tree / "dst"));
    EXPECT_FALSE(fs::linkStatus(tree / "dst").found);
    EXPECT_TRUE(update::copyTree(host, tree / "missing", tree / "dst").failed());
}

TEST_F(Steps, LinksInsideTheTreesAreNeverFollowed) {
    writeText(tree / "outside\\secret.txt", "not the application's");
    makeApp(tree / "app", "1.0");
    // makeFolderLink returns false where links cannot be made, and the test is then skipped rather
    // than failed.
    if (!makeFolderLink(tree / "outside", tree / "app\\linked")) GTEST_SKIP() << "no folder links here";
    makeApp(tree / "payload", "1.1");
    ASSERT_TRUE(makeFolderLink(tree / "outside", tree / "payload\\linked-too"));

    // Snapshot, copy and restore each must leave out the links they meet, so no step carries
    // "outside" into the application.
    ASSERT_FALSE(update::copyTree(host, tree / "app", tree / "rollback"));  // the snapshot
    EXPECT_FALSE(fs::linkStatus(tree / "rollback\\linked").found);
    ASSERT_FALSE(update::copyTree(host, tree / "payload", tree / "app"));  // the copy
    EXPECT_FALSE(fs::linkStatus(tree / "app\\linked-too").found);
    ASSERT_FALSE(update::copyTree(host, tree / "rollback", tree / "app"));  // the restore
    EXPECT_EQ(findAppRoot(tree / "outside"), "");

    // Removing the tree takes the link at most (Wine refuses even that),
    // never what it points at.
    (void)fs::removeAll(tree / "app");
    EXPECT_EQ(readText(tree / "outside\\secret.txt"), "not the application's");
}

TEST_F(Steps, LockedTargetFailsAfterSixAttemptsWithNoPartLeft) {
    writeText(tree / "src\\a.txt", "new");
    writeText(tree / "dst\\a.txt", "old");
    // Share mode 0 keeps every other open from succeeding until CloseHandle, so each attempt to
    // replace the file fails.
    HANDLE locked = CreateFileW(fs::systemPath(tree / "dst\\a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    Error err = update::copyFileRetry(host, tree / "src\\a.txt", tree / "dst\\a.txt");
    CloseHandle(locked);
    EXPECT_TRUE(err.failed());
    // Six failed attempts are expected to leave six pauses on the FakeHost, with the old text
    // intact and no ".part" file.
    EXPECT_EQ(host.pauses, 6);
    EXPECT_EQ(readText(tree / "dst\\a.txt"), "old");
    EXPECT_FALSE(fs::exists(tree / "dst\\a.txt.part"));
}

TEST_F(Steps, ReadVersionTrimsAndRefusesNonStrings) {
    // The escaped "\n" in the JSON is part of the value, and it is trimmed along with the leading
    // spaces.
    writeText(tree / "a\\package.json", "{\"version\":\"  2.1.0\\n\"}");
    EXPECT_EQ(update::readVersion(tree / "a"), "2.1.0");
    writeText(tree / "b\\package.json", "{\"version\":2}");
    EXPECT_EQ(update::readVersion(tree / "b"), "");
    EXPECT_EQ(update::readVersion(tree / "missing"), "");
}

TEST_F(Steps, SettingsVersionIsRewrittenWholeOrNotAtAll) {
    env.set("APPDATA", tree / "roaming");
    const std::string file = tree / "roaming\\Nivra\\config.json";

    update::updateConfigVersion(log, "1.0");  // no settings file: none is made
    EXPECT_FALSE(fs::linkStatus(file).found);

    const std::string original = "{\"appVersion\":\"0.9\",\"x\":[1,2.5]}";
    writeText(file, original);
    // A folder where the temporary file would go makes writing it fail, and the settings file must
    // stay exactly as it was.
    fs::makeDirs(file + ".tmp");  // the temporary file cannot be written
    update::updateConfigVersion(log, "1.0");
    EXPECT_EQ(readText(file), original);

    fs::removeAll(file + ".tmp");
    update::updateConfigVersion(log, "1.0");
    // Once rewritten, the file uses two-space indents and keeps the numbers as written, so 2.5
    // stays 2.5.
    EXPECT_EQ(readText(file), "{\n  \"appVersion\": \"1.0\",\n  \"x\": [\n    1,\n    2.5\n  ]\n}");

    // The file begins with a UTF-8 byte order mark; such a file is left untouched.
    const std::string withMark = "\xEF\xBB\xBF{\"appVersion\":\"0.9\"}";
    writeText(file, withMark);
    update::updateConfigVersion(log, "1.0");
    EXPECT_EQ(readText(file), withMark);
    // None of the cases above writes anything to the log.
    EXPECT_TRUE(logLines(log.path()).empty());
}

// Files that other programs wrote: each row is left byte for byte or
// rewritten as stated, and only a refusal for depth is logged.
TEST_F(Steps, SettingsFilesOfEveryShapeAreRewrittenOrLeftAlone) {
    env.set("APPDATA", tree / "roaming");
    const std::string file = tree / "roaming\\Nivra\\config.json";
    // 5000 nested arrays, far past the 64-level limit named in the logged message.
    const std::string deep = "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    struct Row {
        std::string before;
        // An empty optional means the file must stay byte for byte as written.
        std::optional<std::string> after;  // none: unchanged
        bool logged;
    } rows[] = {
        {deep, std::nullopt, true},
        {"{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}", std::nullopt, true},
        {"{\"appVersion\":\"0.9\"}\0junk"s, std::nullopt, false},
        {"{\"name\":\"\\ud83d\",\"n\":1e-7,\"z\":-0,\"big\":123456789012345678901}",
         "{\n  \"appVersion\": \"1.0\",\n  \"big\": 123456789012345678901,\n  \"n\": 1e-7,\n  \"name\": "
         "\"\\ud83d\",\n  \"z\": -0\n}",
         false},
        {"{\"huge\":1e400}", "{\n  \"appVersion\": \"1.0\",\n  \"huge\": 1e400\n}", false},
    };
    for (const auto& row : rows) {
        writeText(file, row.before);
        fs::removeFile(log.path());
        update::updateConfigVersion(log, "1.0");
        // Only the first 40 characters label a failure, so the 5000-level row stays readable.
        EXPECT_EQ(readText(file), row.after.value_or(row.before)) << row.before.substr(0, 40);
        // Whether the file is rewritten or refused, no ".tmp" may remain.
        EXPECT_FALSE(fs::linkStatus(file + ".tmp").found);
        if (row.logged)
            EXPECT_THAT(logLines(log.path()), ElementsAre("config not rewritten: nested deeper than 64 levels"));
        else
            EXPECT_TRUE(logLines(log.path()).empty());
    }
}

// A package.json larger than any real one is unreadable: no version, and
// the reading stops at the limit instead of taking the file into memory.
TEST_F(Steps, OversizedPackageJsonHasNoVersion) {
    const std::string small = "{\"version\":\"2.0\"}";
    // Exactly 1 MiB (1,048,576 bytes) is still read; one byte more gives no version.
    writeText(tree / "ok\\package.json", small + std::string(1024 * 1024 - small.size(), ' '));
    EXPECT_EQ(update::readVersion(tree / "ok"), "2.0");
    writeText(tree / "big\\package.json", small + std::string(1024 * 1024 - small.size() + 1, ' '));
    EXPECT_EQ(update::readVersion(tree / "big"), "");
}

TEST_F(Steps, StopNivraEndsEachListenerOnce) {
    // Only netstat gets output; every other command, such as the kills, gets a default outcome.
    host.onCollect = [](const ProcessSpec& command) -> ProcessOutcome {
        if (command.program != "netstat") return {};
        // netstat reports failure, and its output is still expected to be parsed; the failure is
        // logged as "netstat err=".
        return {Error::failure("exit status 1"),
                "Active Connections\r\n"
                "  TCP    0.0.0.0:8787   0.0.0.0:0   Listening   12\r\n"
                "  TCP    [::]:8787      [::]:0      LISTENING   12\r\n"
                "  TCP    127.0.0.1:8787 0.0.0.0:0   LISTENING   abc\r\n"
                "  TCP    0.0.0.0:18787  0.0.0.0:0   LISTENING   90\r\n"
                "  TCP    0.0.0.0:5000   1.2.3.4:8787 LISTENING  34\r\n"
                "  TCP    10.0.0.2:50000 1.2.3.4:8787 ESTABLISHED 56\r\n"
                "  UDP    0.0.0.0:8787   *:*                     78\r\n"};
    };
    update::stopNivra(host, log);
    // Expected: netstat, then one kill each for 12 and 34. PID 12 listens twice with "Listening"
    // in different case but is stopped once. "abc" is not a PID, ":18787" does not contain
    // ":8787", and the ESTABLISHED and UDP lines are not listeners.
    ASSERT_EQ(host.collected.size(), 3u);
    EXPECT_THAT(host.collected[0].args, ElementsAre("-ano"));
    EXPECT_THAT(host.collected[1].args, ElementsAre("/PID", "12", "/F"));
    EXPECT_THAT(host.collected[2].args, ElementsAre("/PID", "34", "/F"));  // ":8787" anywhere in the line
    EXPECT_THAT(logLines(log.path()), ElementsAre("netstat err=exit status 1", "stop pid 12", "stop pid 34"));
}

TEST_F(Steps, StartNivraNeedsTheLauncherScript) {
    // SystemRoot points into the tree, where no wscript.exe exists yet.
    env.set("SystemRoot", tree / "win");
    // Without app\Nivra.vbs nothing is started.
    update::startNivra(host, log, tree / "app");
    EXPECT_TRUE(host.detached.empty());

    writeText(tree / "app\\Nivra.vbs", "");
    host.detachResult = Error::failure("exec: \"wscript.exe\": executable file not found in %PATH%");
    update::startNivra(host, log, tree / "app");
    ASSERT_EQ(host.detached.size(), 1u);
    EXPECT_EQ(host.detached[0].program, "wscript.exe");  // none under SystemRoot: the search path
    EXPECT_EQ(host.detached[0].workFolder, tree / "app");
    EXPECT_THAT(logLines(log.path()),
                ElementsAre("start err=exec: \"wscript.exe\": executable file not found in %PATH%"));

    // Once SystemRoot\System32\wscript.exe exists, its full path is used instead of the bare name.
    writeText(tree / "win\\System32\\wscript.exe", "");
    update::startNivra(host, log, tree / "app");
    EXPECT_EQ(host.detached[1].program, tree / "win\\System32\\wscript.exe");
}

TEST_F(Steps, WorkerCopyGoesToAppDataWhenLocalAppDataIsUnset) {
    // Removes LOCALAPPDATA, so the worker copy must fall back to APPDATA\NivraSoft.
    env.set("LOCALAPPDATA", std::nullopt);
    env.set("APPDATA", tree / "roaming");
    writeText(tree / "app\\Update.exe", "me");
    ASSERT_FALSE(update::relaunchWorker(host, tree / "app\\Update.exe", tree / "app", {"--worker", "a b"}));
    EXPECT_EQ(readText(tree / "roaming\\NivraSoft\\NivraUpdate.exe"), "me");
    // "--worker" comes first, then "--source-dir" with the application folder, then the remaining
    // arguments; "a b" stays one argument.
    EXPECT_THAT(host.detached[0].args, ElementsAre("--worker", "--source-dir", tree / "app", "a b"));
}

}  // namespace
