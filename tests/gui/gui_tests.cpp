// The real Update.exe on the display: what the user reads in its boxes and
// its file-open dialog, what answering them does, its exit codes and its
// run log. Run as: gui_tests.exe --update-exe PATH [gtest options]
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <regex>
#include <thread>

#include "core/text.hpp"
#include "core/winpath.hpp"
#include "expected_texts.hpp"
#include "box_pictures.hpp"
#include "gui_bench.hpp"
#include "update_child.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"

namespace nivra::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;
using ::testing::StartsWith;
using Buttons = std::vector<std::pair<int, std::string>>;

// Wine starts a process in a second or two; these leave room for a slow machine.
constexpr milliseconds kWindowTimeout{20000};
constexpr milliseconds kExitTimeout{15000};

std::string updateExeBuilt;  // set by main from --update-exe

Buttons buttonsOf(const MessageBoxView& box) {
    Buttons buttons;
    for (const auto& button : box.buttons) buttons.emplace_back(button.id, button.text);
    return buttons;
}

// A path as the run log's "%q" shows it: in double quotes, every backslash
// and double quote escaped; Persian letters, blanks and apostrophes as they are.
std::string quotedForLog(const std::string& text) {
    return "\"" + replaceAll(replaceAll(text, "\\", "\\\\"), "\"", "\\\"") + "\"";
}

std::string fillIn(std::string text, const std::vector<std::string>& values) {
    for (const auto& value : values) text.replace(text.find("%s"), 2, value);
    return text;
}

// ---- the helper itself, on boxes this process shows -------------------------------

struct OwnBoxCase {
    UINT flags;
    BoxIcon icon;
    Buttons buttons;
};

class OwnBox : public ::testing::TestWithParam<OwnBoxCase> {};

TEST_P(OwnBox, IconAndButtonsAreReadAndTheAnswerComesBack) {
    const OwnBoxCase& c = GetParam();
    const std::string text = "متن آزمایشی\nدو خط";
    int answer = -1;
    std::thread shower([&] { answer = MessageBoxW(nullptr, wide(text).c_str(), wide(kBoxCaption).c_str(), c.flags); });
    auto box = waitForMessageBox(GetCurrentProcessId(), kWindowTimeout);
    ASSERT_TRUE(box) << "no box shown";
    EXPECT_EQ(box->caption, kBoxCaption);
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->icon, c.icon) << "read as " << iconName(box->icon);
    EXPECT_EQ(buttonsOf(*box), c.buttons);
    const int last = c.buttons.back().first;
    EXPECT_TRUE(pressButton(*box, last, kExitTimeout));
    shower.join();
    EXPECT_EQ(answer, last);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, OwnBox,
    ::testing::Values(OwnBoxCase{MB_OK | MB_ICONERROR, BoxIcon::Error, {{IDOK, "OK"}}},
                      OwnBoxCase{MB_YESNO | MB_ICONQUESTION, BoxIcon::Question, {{IDYES, "Yes"}, {IDNO, "No"}}},
                      OwnBoxCase{MB_OK | MB_ICONWARNING, BoxIcon::Warning, {{IDOK, "OK"}}},
                      OwnBoxCase{MB_OK | MB_ICONINFORMATION, BoxIcon::Information, {{IDOK, "OK"}}},
                      OwnBoxCase{MB_OKCANCEL, BoxIcon::None, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}}));

// ---- Update.exe ------------------------------------------------------------------------

class UpdateOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(updateExeBuilt.empty()) << "run with --update-exe PATH";
        // Started from a folder of the user's own, not from the build tree.
        updateExe_ = path::join(profile_.folder("Programs"), "Update.exe");
        ASSERT_TRUE(CopyFileW(wide(updateExeBuilt).c_str(), wide(updateExe_).c_str(), FALSE)) << updateExeBuilt;
        workFolder_ = profile_.folder("work");
    }

    ChildProcess start(const std::vector<std::string>& args) {
        Error error;
        auto child = startChild({updateExe_, args, workFolder_, profile_.environment()}, error);
        if (!child) throw std::runtime_error(error.text());
        return std::move(*child);
    }

    // An installed application: package.json with its version, bin\nivra.js.
    std::string makeApplication(const std::string& version) {
        std::string app = profile_.folder("NivraSoft\\App");
        (void)fs::makeDirs(path::join(app, "bin"));
        (void)fs::writeFile(path::join(app, "package.json"), "{\"name\":\"nivra\",\"version\":\"" + version + "\"}");
        (void)fs::writeFile(path::join(app, "bin\\nivra.js"), "// server\n");
        return app;
    }

    // A package where none of the updater's own searches looks, with no
    // checksum file beside it: only the dialog can name it.
    std::string makePackageOutOfReach(const std::string& version) {
        std::string folder = profile_.folder("بسته‌های قبلی [۲]");
        std::string package = path::join(folder, "Nivra-Update-Package-" + version + ".zip");
        Error err = writeStoredZip(package, {{"package.json", "{\"name\":\"nivra\",\"version\":\"" + version + "\"}"},
                                             {"bin/nivra.js", "// server\n"}});
        if (err) throw std::runtime_error(err.text());
        return package;
    }

    // The run log's texts, each line's time stamp checked and taken off.
    std::vector<std::string> logTexts() {
        static const std::regex stamped(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
        std::vector<std::string> texts;
        for (const auto& line : readLines(profile_.runLogPath())) {
            EXPECT_TRUE(std::regex_search(line, stamped)) << "no time stamp: " << line;
            texts.push_back(line.size() > 20 ? line.substr(20) : line);
        }
        return texts;
    }

    std::string workFolderOfRun() const { return path::join(profile_.temp(), "Nivra-Update-Work"); }

    UserProfile profile_;
    std::string updateExe_;
    std::string workFolder_;
};

TEST_F(UpdateOnScreen, NoInstallationAnywhereShowsInstallationNotFound) {
    ChildProcess update = start({});
    auto box = waitForMessageBox(update.id(), kWindowTimeout);
    ASSERT_TRUE(box) << "no box shown";
    EXPECT_EQ(box->caption, kBoxCaption);
    EXPECT_EQ(box->text, expected::kAppNotFoundText);
    EXPECT_EQ(box->icon, BoxIcon::Error) << iconName(box->icon);
    EXPECT_EQ(buttonsOf(*box), (Buttons{{IDOK, "OK"}}));
    ASSERT_TRUE(pressButton(*box, IDOK, kExitTimeout));
    EXPECT_EQ(update.waitForExit(kExitTimeout), 1u);
    EXPECT_THAT(logTexts(), ElementsAre(expected::kStartLine,
                                        "app not found (source-dir=\"\" exe=" + quotedForLog(updateExe_) + ")"));
}

TEST_F(UpdateOnScreen, NoPackageAnywhereOpensTheDialogAndCancelShowsPackageNotFound) {
    const std::string app = makeApplication("0.33.0");
    ChildProcess update = start({"--source-dir", app});
    auto dialog = waitForFileDialog(expected::kDialogTitle, update.id(), kWindowTimeout);
    ASSERT_TRUE(dialog) << "no file-open dialog shown";
    EXPECT_EQ(dialog->title, expected::kDialogTitle);
    EXPECT_THAT(dialog->filters, ElementsAre(expected::kPackageFilterName, expected::kAllFilesFilterName));
    ASSERT_TRUE(cancelDialog(*dialog, kExitTimeout));

    auto box = waitForMessageBox(update.id(), kWindowTimeout);
    ASSERT_TRUE(box) << "no box after the dialog";
    EXPECT_EQ(box->text, expected::kPackageNotFoundText);
    EXPECT_EQ(box->icon, BoxIcon::Error) << iconName(box->icon);
    EXPECT_EQ(buttonsOf(*box), (Buttons{{IDOK, "OK"}}));
    ASSERT_TRUE(pressButton(*box, IDOK, kExitTimeout));
    EXPECT_EQ(update.waitForExit(kExitTimeout), 1u);

    auto texts = logTexts();
    ASSERT_THAT(texts, SizeIs(3));
    EXPECT_EQ(texts[0], expected::kStartLine);
    EXPECT_EQ(texts[1], "app=" + app);
    // The rest is the system's own text for the dialog's last error.
    EXPECT_THAT(texts[2], StartsWith("pick canceled or failed: "));
    EXPECT_GT(texts[2].size(), std::string("pick canceled or failed: ").size());
}

class PackagePickedInTheDialog : public UpdateOnScreen {
protected:
    // Runs up to the question about the missing checksum file and checks it.
    void reachChecksumQuestion() {
        app_ = makeApplication("0.33.0");
        package_ = makePackageOutOfReach("0.34.0");
        update_.emplace(start({"--source-dir", app_}));
        auto dialog = waitForFileDialog(expected::kDialogTitle, update_->id(), kWindowTimeout);
        ASSERT_TRUE(dialog) << "no file-open dialog shown";
        ASSERT_TRUE(openPath(*dialog, package_, kExitTimeout));

        question_ = waitForMessageBox(update_->id(), kWindowTimeout);
        ASSERT_TRUE(question_) << "no question after the dialog";
        EXPECT_EQ(question_->text, expected::kNoChecksumQuestion);
        EXPECT_EQ(question_->icon, BoxIcon::Question) << iconName(question_->icon);
        EXPECT_EQ(buttonsOf(*question_), (Buttons{{IDYES, "Yes"}, {IDNO, "No"}}));
    }

    std::string app_, package_;
    std::optional<ChildProcess> update_;
    std::optional<MessageBoxView> question_;
};

TEST_F(PackagePickedInTheDialog, NoToTheMissingChecksumEndsWithoutAWorkFolder) {
    ASSERT_NO_FATAL_FAILURE(reachChecksumQuestion());
    ASSERT_TRUE(pressButton(*question_, IDNO, kExitTimeout));
    EXPECT_EQ(update_->waitForExit(kExitTimeout), 0u);
    EXPECT_FALSE(fs::existsDir(workFolderOfRun()));
    EXPECT_THAT(logTexts(), ElementsAre(expected::kStartLine, "app=" + app_, "zip=" + package_));
}

TEST_F(PackagePickedInTheDialog, YesToTheMissingChecksumUnpacksAndAsksAboutTheVersions) {
    ASSERT_NO_FATAL_FAILURE(reachChecksumQuestion());
    ASSERT_TRUE(pressButton(*question_, IDYES, kExitTimeout));

    auto confirm = waitForMessageBox(update_->id(), kWindowTimeout);
    ASSERT_TRUE(confirm) << "no version question after Yes";
    EXPECT_EQ(confirm->text, fillIn(expected::kInstallQuestion, {"0.33.0", "0.34.0"}));
    EXPECT_EQ(confirm->icon, BoxIcon::Question) << iconName(confirm->icon);
    EXPECT_EQ(buttonsOf(*confirm), (Buttons{{IDYES, "Yes"}, {IDNO, "No"}}));
    ASSERT_TRUE(pressButton(*confirm, IDNO, kExitTimeout));
    EXPECT_EQ(update_->waitForExit(kExitTimeout), 0u);

    // A No leaves the unpacked package in place until the next run.
    EXPECT_TRUE(fs::exists(path::join(workFolderOfRun(), "payload\\bin\\nivra.js")));
    EXPECT_THAT(logTexts(),
                ElementsAre(expected::kStartLine, "app=" + app_, "zip=" + package_, "version 0.33.0 <- 0.34.0"));
}


}  // namespace
}  // namespace nivra::gui

int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    nivra::gui::photographBoxesWhenAsked();
    // Wine draws on the X display it is given; without one no window appears.
    if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0)) {
        std::fputs("gui_tests: no DISPLAY; start an X server (Xvfb) and export DISPLAY\n", stderr);
        return 1;
    }
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wstring(argv[i]) == L"--update-exe") nivra::gui::updateExeBuilt = nivra::gui::windowsPath(nivra::narrow(argv[i + 1]));
    return RUN_ALL_TESTS();
}
