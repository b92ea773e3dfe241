// The worker copy killed at a random moment after the user's Yes (during the
// snapshot or the copy), then the same update run again to its end. What a
// user must be able to count on: the second run completes, the application
// folder is the incoming application plus what only the installation had,
// and the settings file is valid JSON throughout.
// The number of kills comes from --kills (2 in the regular run; the series
// of tools/kill-series.sh runs more) and the moments from --seed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <thread>

#include "core/winpath.hpp"
#include "end_to_end.hpp"
#include "expected_texts.hpp"
#include "win/fs.hpp"

namespace nivra::gui {

int killRuns = 2;
unsigned killSeed = 0;  // 0: a fresh seed, printed

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kOld = Installation::kInstalledVersion;
constexpr const char* kNew = Installation::kIncomingVersion;
constexpr int kManyFiles = 800;
constexpr milliseconds kStopPause{1200};

// How far the killed run had come, read from the disk afterwards.
struct Progress {
    size_t snapshotFiles = 0;
    size_t newFiles = 0;  // application files that already hold the incoming content
    std::vector<std::string> partFiles;
};

std::string versionIn(const std::string& app) {
    nlohmann::json package = parseJson(readFile(path::join(app, "package.json")));
    return package.is_object() && package.contains("version") && package["version"].is_string()
               ? package["version"].get<std::string>()
               : std::string();
}

// The package beside the installation, or inside the application folder
// (where the snapshot and the restore take it in too).
class KilledDuringTheCopy : public EndToEnd, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        installed_ = Installation::withManyFiles(machine_.installedApplication(kOld), kManyFiles, kOld);
        incoming_ = Installation::withManyFiles(machine_.incomingApplication(kNew), kManyFiles, kNew);
        machine_.writePackage(incoming_, GetParam());
        for (const auto& [relative, content] : withoutSkippedNames(incoming_)) {
            auto old = installed_.find(relative);
            if (old == installed_.end() || old->second != content) ++changing_;
        }
    }

    void freshInstallation() {
        machine_.install(installed_);
        if (GetParam()) machine_.writePackage(incoming_, true);
        machine_.writeSettings(kOld);
        settingsBefore_ = readFile(machine_.settingsPath());
    }

    // Yes to the first question up to the final box: the time the stop,
    // the snapshot and the copy take together.
    milliseconds timeOfWholeRun() {
        freshInstallation();
        auto worker = startAndConfirm(fillIn(expected::kInstallQuestion, {kOld, kNew}));
        if (!worker) return milliseconds(0);
        const auto yes = Clock::now();
        auto done = waitForBox(worker->id, std::chrono::seconds(120));
        const auto taken = std::chrono::duration_cast<milliseconds>(Clock::now() - yes);
        EXPECT_TRUE(done && done->text == fillIn(expected::kDoneStartQuestion, {kNew})) << "the full run did not end well";
        if (done) pressButton(*done, IDNO, kExitTimeout);
        EXPECT_EQ(worker->waitForExit(kExitTimeout), 0u);
        return taken;
    }

    Progress progressAfterKill() {
        Progress progress;
        const std::string rollback = path::join(machine_.workFolder(), "rollback");
        if (fs::existsDir(rollback)) progress.snapshotFiles = readTree(rollback).size();
        const Tree now = applicationNow();
        for (const auto& [relative, content] : withoutSkippedNames(incoming_)) {
            auto found = now.find(relative);
            auto old = installed_.find(relative);
            if (found != now.end() && found->second == content && (old == installed_.end() || old->second != content))
                ++progress.newFiles;
        }
        progress.partFiles = partFiles(now);
        return progress;
    }

    // The same update again, answered Yes, then No to starting the application.
    bool runAgainToTheEnd(const std::string& installedVersion) {
        auto worker = startAndConfirm(fillIn(expected::kInstallQuestion, {installedVersion, kNew}));
        if (!worker) return false;
        auto done = waitForBox(worker->id, std::chrono::seconds(120));
        EXPECT_TRUE(done) << "no box after the second run's copy";
        if (!done) return false;
        EXPECT_EQ(done->text, fillIn(expected::kDoneStartQuestion, {kNew}));
        pressButton(*done, IDNO, kExitTimeout);
        return worker->waitForExit(kExitTimeout) == 0u && done->text == fillIn(expected::kDoneStartQuestion, {kNew});
    }

    // The application folder without the package that lies in it.
    Tree applicationNow() const {
        Tree now = readTree(machine_.app());
        now.erase(path::base(machine_.packagePath()));
        now.erase(path::base(machine_.packagePath()) + ".sha256");
        return now;
    }

    Tree installed_, incoming_;
    size_t changing_ = 0;
    std::string settingsBefore_;
};

TEST_P(KilledDuringTheCopy, ASecondRunCompletesTheUpdate) {
    const milliseconds whole = timeOfWholeRun();
    ASSERT_GT(whole.count(), kStopPause.count()) << "the calibration run failed";
    const unsigned seed = killSeed ? killSeed : std::random_device{}();
    std::printf("kill series: %d kills, seed %u; Yes to the final box took %lld ms (%d files, %zu to change)\n",
                killRuns, seed, static_cast<long long>(whole.count()), kManyFiles, changing_);
    std::mt19937 random(seed);
    // From shortly before the stop pause ends up to the final box.
    std::uniform_int_distribution<long long> moment(kStopPause.count() - 200, whole.count());

    int completed = 0, withParts = 0;
    for (int kill = 1; kill <= killRuns; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        freshInstallation();
        auto worker = startAndConfirm(fillIn(expected::kInstallQuestion, {kOld, kNew}));
        ASSERT_TRUE(worker);
        const milliseconds delay(moment(random));
        std::this_thread::sleep_for(delay);
        ASSERT_TRUE(worker->kill()) << "the worker could not be killed";

        EXPECT_FALSE(parseJson(readFile(machine_.settingsPath())).is_discarded()) << "settings file not JSON after the kill";
        const Progress progress = progressAfterKill();
        const std::string versionNow = versionIn(machine_.app());
        std::printf("kill %d after %lld ms: snapshot %zu files, %zu of %zu files new, .part left: %zu, package.json says %s\n",
                    kill, static_cast<long long>(delay.count()), progress.snapshotFiles, progress.newFiles, changing_,
                    progress.partFiles.size(), versionNow.empty() ? "nothing" : versionNow.c_str());
        const bool startable = fs::exists(path::join(machine_.app(), "Update.exe")) && !versionNow.empty() &&
                               fs::exists(path::join(machine_.app(), "bin\\nivra.js"));
        EXPECT_TRUE(startable) << "the killed run left an application folder that Update.exe cannot update again";
        if (!startable) continue;

        const bool second = runAgainToTheEnd(versionNow);
        EXPECT_TRUE(second) << "the second run did not complete";
        const Tree now = applicationNow();
        Tree withoutParts = now;
        for (const auto& part : partFiles(now)) withoutParts.erase(part);
        EXPECT_EQ(withoutParts, afterUpdate(installed_, incoming_)) << "the application differs after the second run";
        EXPECT_EQ(parseJson(readFile(machine_.settingsPath())), withAppVersion(parseJson(settingsBefore_), kNew));
        const bool complete = second && withoutParts == afterUpdate(installed_, incoming_);
        completed += complete;
        withParts += !partFiles(now).empty();
        std::printf("kill %d: second run %s; .part files left in the application folder: %zu\n", kill,
                    complete ? "complete" : "NOT complete", partFiles(now).size());
        for (const auto& part : partFiles(now)) std::printf("    %s\n", part.c_str());
    }
    std::printf("kill series: %d of %d killed updates completed by a second run; %d left .part files behind\n",
                completed, killRuns, withParts);
}

INSTANTIATE_TEST_SUITE_P(Package, KilledDuringTheCopy, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InsideTheApplication" : "BesideTheInstallation"; });

}  // namespace
}  // namespace nivra::gui
