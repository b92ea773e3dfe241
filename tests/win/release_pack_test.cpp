// The folder that users download, as tools/make-release.py made it from the
// sample application: the real Update.exe code and the real Setup.exe take
// its package. Runs when NIVRA_RELEASE_DIR names such a folder (the
// release_pack test sets it); skipped otherwise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/winpath.hpp"
#include "driver.hpp"
#include "setup/launcher.hpp"
#include "setup/messages.hpp"
#include "launch_bench.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"

using namespace nivra;
using namespace nivra::test;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

const char* kPackage = "Nivra-Update-Package-0.33.29.zip";

class ReleasePack : public ::testing::Test, protected LaunchBench {
protected:
    void SetUp() override {
        release = env::get("NIVRA_RELEASE_DIR");
        if (release.empty()) GTEST_SKIP() << "NIVRA_RELEASE_DIR not set";
    }
    // The download as a user has it: the five files side by side.
    std::string download(const std::string& folder) {
        for (const char* name : {"Setup.exe", "Uninstall.exe", "Nivra-Update-Package-0.33.29.zip",
                                 "Nivra-Update-Package-0.33.29.zip.sha256", "Vazirmatn-OFL.txt"})
            copyInto(path::join(release, name), path::join(folder, name));
        return folder;
    }
    std::string release;
};

TEST_F(ReleasePack, RealSetupVerifiesUnpacksAndHandsThePayloadOver) {
    std::string pack = download(tree / "Downloads\\Nivra 0.33.29");
    EXPECT_EQ(runChild(pack + "\\Setup.exe"), 0);
    const std::string payload = temp() + "\\Nivra-Setup-Payload";
    auto lines = plainLines(temp() + "\\Nivra-Setup.log");
    EXPECT_THAT(lines, Contains("zip=" + pack + "\\" + kPackage));
    EXPECT_THAT(lines, Contains("app=" + payload));  // the application at the archive's root
    EXPECT_TRUE(fs::exists(payload + "\\bin\\nivra.js"));
    EXPECT_TRUE(fs::exists(payload + "\\Update.exe"));
    EXPECT_TRUE(fs::exists(payload + "\\tools\\firewall.ps1"));
}

TEST_F(ReleasePack, DamagedPackageIsRefusedBySetupsCheck) {
    std::string pack = download(tree / "Downloads\\damaged");
    std::string bytes = readBytes(pack + "\\" + kPackage);
    bytes[bytes.size() / 2] ^= 0x01;
    writeText(pack + "\\" + kPackage, bytes);
    host.exePath = pack + "\\Setup.exe";
    EXPECT_EQ(setup::runSetup(host, "exit 0"), 1);
    EXPECT_THAT(boxTexts(), ::testing::ElementsAre(setup::kChecksumMismatchText));
}

TEST_F(ReleasePack, UpdaterVerifiesUnpacksAndInstallsIt) {
    const std::string app = tree / "NivraSoft\\App";
    makeApp(app, "0.33.1");
    fs::makeDirs(tree / "NivraSoft\\DBs\\company1\\db1");
    std::string pack = download(tree / "Downloads\\Nivra 0.33.29");
    for (const char* folder : {"roaming", "local", "profile"}) fs::makeDirs(tree / folder);
    env.set("APPDATA", tree / "roaming");
    env.set("LOCALAPPDATA", tree / "local");
    env.set("USERPROFILE", tree / "profile");
    host.exePath = app + "\\Update.exe";
    host.answers = {IDYES, IDNO};  // install: yes; start the application now: no
    int code = update::runUpdater(host, {"--worker", "--source-dir", app, pack + "\\" + kPackage});
    EXPECT_EQ(code, 0);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_THAT(host.boxes[0].text, HasSubstr("0.33.1"));   // installed version read
    EXPECT_THAT(host.boxes[0].text, HasSubstr("0.33.29"));  // incoming version read
    EXPECT_THAT(readBytes(app + "\\package.json"), HasSubstr("\"0.33.29\""));
    EXPECT_TRUE(fs::exists(app + "\\Nivra.vbs"));
    EXPECT_TRUE(fs::exists(app + "\\tools\\uninstall-worker.js"));
    EXPECT_TRUE(fs::existsDir(tree / "NivraSoft\\DBs\\company1\\db1"));
}

}  // namespace
