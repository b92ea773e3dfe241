// The real Setup.exe and Uninstall.exe on the display: the error boxes a
// user reads when they cannot hand over to their window, their exit codes
// and Setup's run log. Run as:
//   launcher_gui_tests.exe --setup-exe PATH --uninstall-exe PATH [gtest options]
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "core/text.hpp"
#include "core/winpath.hpp"
#include "expected_launcher_texts.hpp"
#include "box_pictures.hpp"
#include "gui_bench.hpp"
#include "update_child.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"

namespace nivra::gui {
namespace {

using ::testing::ElementsAre;

// How long a box may take to appear.
constexpr milliseconds kWindowTimeout{20000};
// How long a program may take to end once its box is answered.
constexpr milliseconds kExitTimeout{15000};

// Empty unless the matching flag was passed to wmain.
std::string setupExeBuilt, uninstallExeBuilt;  // set by main

// Each test gets a fresh profile and pack folder; pack_ is built from profile_, which is declared
// before it.
class LauncherOnScreen : public ::testing::Test {
protected:
    // The program copied into a pack folder of the user's own, as downloaded.
    std::string place(const std::string& built, const std::string& name) {
        std::string program = path::join(pack_, name);
        // FALSE lets the copy overwrite an existing program.
        if (!CopyFileW(wide(built).c_str(), wide(program).c_str(), FALSE)) throw std::runtime_error("copy " + built);
        return program;
    }

    // Shows one error box with `text` and one OK button, then ends with exit code 1.
    void expectErrorBox(const std::string& program, const std::string& text,
                        std::vector<std::pair<std::string, std::string>> environment) {
        Error error;
        // The pack folder is the working folder, and the environment is passed as given.
        auto child = startChild({program, {}, pack_, std::move(environment)}, error);
        ASSERT_TRUE(child) << error.text();
        auto box = waitForMessageBox(child->id(), kWindowTimeout);
        ASSERT_TRUE(box) << "no box shown";
        EXPECT_EQ(box->caption, kBoxCaption);
        EXPECT_EQ(box->text, text);
        EXPECT_EQ(box->icon, BoxIcon::Error) << iconName(box->icon);
        // Asserting the count first keeps buttons[0] in range.
        ASSERT_EQ(box->buttons.size(), 1u);
        EXPECT_EQ(box->buttons[0].id, IDOK);
        ASSERT_TRUE(pressButton(*box, IDOK, kExitTimeout));
        EXPECT_EQ(child->waitForExit(kExitTimeout), 1u);
    }

    std::vector<std::string> setupLog() const { return readLines(path::join(profile_.temp(), "Nivra-Setup.log")); }

    UserProfile profile_;
    // The folder name holds Persian letters, a space and square brackets, so every path the
    // launcher handles contains them.
    std::string pack_ = profile_.folder("Downloads\\نیورا [نصب]");
};

TEST_F(LauncherOnScreen, SetupAloneInItsFolderHasNothingToInstall) {
    std::string setup = place(setupExeBuilt, "Setup.exe");
    expectErrorBox(setup, expected::setup::kNothingToInstallText, profile_.environment());
    // Without a package, "zip=" stays empty and the application folder is the pack folder itself.
    EXPECT_THAT(setupLog(), ElementsAre("pack=" + pack_,
                                        "ps1=" + path::join(profile_.temp(), "Nivra-Setup\\installer-gui.ps1"),
                                        "zip=", "app=" + pack_));
}

TEST_F(LauncherOnScreen, SetupRefusesAPackageThatDoesNotMatchItsChecksum) {
    std::string setup = place(setupExeBuilt, "Setup.exe");
    std::string package = path::join(pack_, "Nivra-Update-Package-1.0.0.zip");
    // Both helpers return an error value, which is false on success.
    ASSERT_FALSE(writeStoredZip(package, {{"package.json", "{\"version\":\"1.0.0\"}"}, {"bin/nivra.js", "x"}}));
    // A well-formed 64-digit checksum that differs from the archive's digest.
    ASSERT_FALSE(fs::writeFile(package + ".sha256", std::string(64, 'f') + "  Nivra-Update-Package-1.0.0.zip\n"));
    expectErrorBox(setup, expected::setup::kChecksumMismatchText, profile_.environment());
    // A refused package must leave no unpacked payload behind.
    EXPECT_FALSE(fs::existsDir(path::join(profile_.temp(), "Nivra-Setup-Payload")));
}

TEST_F(LauncherOnScreen, SetupReportsAPackageThatCannotBeUnpacked) {
    std::string setup = place(setupExeBuilt, "Setup.exe");
    ASSERT_FALSE(fs::writeFile(path::join(pack_, "Nivra-Update-Package-1.0.0.zip"), "not an archive"));
    expectErrorBox(setup, expected::setup::kUnpackFailedText, profile_.environment());
    auto log = setupLog();
    ASSERT_FALSE(log.empty());
    // The last log line records why unpacking failed.
    EXPECT_TRUE(startsWith(log.back(), "unzip err=")) << log.back();
}

TEST_F(LauncherOnScreen, UninstallCannotWriteItsScript) {
    std::string uninstall = place(uninstallExeBuilt, "Uninstall.exe");
    // A temporary folder below a file: nothing can be staged there.
    std::string blocker = path::join(profile_.home(), "blocker");
    ASSERT_FALSE(fs::writeFile(blocker, "a file"));
    auto environment = profile_.environment();
    environment.push_back({"TEMP", path::join(blocker, "Temp")});
    environment.push_back({"TMP", path::join(blocker, "Temp")});
    expectErrorBox(uninstall, expected::uninstall::kScriptNotWrittenText, environment);
}


}  // namespace
}  // namespace nivra::gui

int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    nivra::gui::photographBoxesWhenAsked();
    // The call returns 0 when DISPLAY is not set.
    if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0)) {
        std::fputs("launcher_gui_tests: no DISPLAY; start an X server (Xvfb) and export DISPLAY\n", stderr);
        return 1;
    }
    // InitGoogleTest has already removed gtest's own options; the loop stops one short of the end
    // so each flag has a value, which windowsPath converts.
    for (int i = 1; i + 1 < argc; ++i) {
        std::wstring flag = argv[i];
        std::string value = nivra::gui::windowsPath(nivra::narrow(argv[i + 1]));
        if (flag == L"--setup-exe") nivra::gui::setupExeBuilt = value;
        if (flag == L"--uninstall-exe") nivra::gui::uninstallExeBuilt = value;
    }
    return RUN_ALL_TESTS();
}
