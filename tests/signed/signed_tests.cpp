// Update.exe and Setup.exe built with the test publisher keys a and b, run
// on the display against packages signed well, badly or not at all: the box,
// the exit code, the run-log line that names the reason, and whether
// anything was unpacked. Run as:
//   signed_tests.exe --update-exe PATH --setup-exe PATH --cases FOLDER
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "core/text.hpp"
#include "core/winpath.hpp"
#include "expected_texts.hpp"
#include "gui_bench.hpp"
#include "update_child.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"

namespace nivra::gui {
namespace {

// How long to wait for the child's box to appear, and for the child to end after a button is
// pressed.
constexpr milliseconds kWindowTimeout{20000};
constexpr milliseconds kExitTimeout{15000};

// Written here apart from the programs, character for character.
constexpr const char* kUpdateRefusal =
    "امضای فایل برنامه تأیید نشد.\nبسته را فقط از نیورا دوباره دریافت کنید و هر سه فایل را کنار هم بگذارید.";
// Setup.exe's refusal has its own wording and is compared in full with the box text, just as
// kUpdateRefusal is.
constexpr const char* kSetupRefusal =
    "امضای فایل برنامه تأیید نشد.\nبسته را فقط از نیورا دوباره دانلود کنید و هر سه فایل zip و sha256 و sig را کنار هم بگذارید.";
// The package Update.exe is given in Downloads; each case folder must supply a file of this name.
constexpr const char* kPackageName = "Nivra-Update-Package-0.34.0.zip";

// Filled by wmain after windowsPath; each stays empty when its flag is missing.
std::string updateExeBuilt, setupExeBuilt, casesFolder;  // set by main

struct Case {
    std::string name;
    bool accepted = false;
    std::string logged;  // "signature key=<id>" or the start of "signature refused: <reason>"
};

// expected.txt holds "accept " and a key id, or a reason: "accept a" gives an accepted case
// logging "signature key=a", while "xyz" gives a refused case logging "signature refused: xyz". A
// missing file throws, failing the test that asked for it.
Case readCase(const std::string& name) {
    std::string expected;
    if (fs::readFile(path::join(path::join(casesFolder, name), "expected.txt"), expected))
        throw std::runtime_error("no case " + name + " in " + casesFolder);
    Case c;
    c.name = name;
    c.accepted = startsWith(expected, "accept ");
    c.logged = c.accepted ? "signature key=" + expected.substr(7) : "signature refused: " + expected;
    return c;
}

// The case's files (package, checksum, signature) copied into `folder`.
void placeCase(const std::string& name, const std::string& folder) {
    // Every entry except expected.txt is copied, overwriting a file of the same name; a folder
    // that cannot be listed or a file that cannot be copied throws.
    const std::string source = path::join(casesFolder, name);
    std::vector<fs::DirEntry> entries;
    if (fs::listDir(source, entries)) throw std::runtime_error("cannot list " + source);
    for (const auto& entry : entries) {
        if (entry.name == "expected.txt") continue;
        if (!CopyFileW(wide(path::join(source, entry.name)).c_str(), wide(path::join(folder, entry.name)).c_str(), FALSE))
            throw std::runtime_error("copy " + entry.name);
    }
}

// The text may stand anywhere in a line, not only at its start.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return contains(line, start); });
}

// Nine case folders under casesFolder, each one SignedUpdate test.
const char* const kAllCases[] = {"good", "good-without-checksum", "second-key", "no-signature",
                                 "truncated-signature", "garbage-signature", "other-key",
                                 "signature-of-another-package", "full-pack-bad-inner"};

class SignedUpdate : public ::testing::TestWithParam<const char*> {};

TEST_P(SignedUpdate, RefusesEveryPackageWithoutAGoodSignatureBeforeUnpacking) {
    const Case c = readCase(GetParam());
    UserProfile profile;
    // Update.exe runs from its own Programs folder, not from the application, and is pointed at
    // the application with --source-dir and at the package by path.
    const std::string updateExe = path::join(profile.folder("Programs"), "Update.exe");
    ASSERT_TRUE(CopyFileW(wide(updateExeBuilt).c_str(), wide(updateExe).c_str(), FALSE));
    const std::string app = profile.folder("NivraSoft\\App");
    // The installed version, 0.33.0, which the install question must show.
    ASSERT_FALSE(fs::makeDirs(path::join(app, "bin")));
    ASSERT_FALSE(fs::writeFile(path::join(app, "package.json"), R"({"name":"nivra","version":"0.33.0"})"));
    ASSERT_FALSE(fs::writeFile(path::join(app, "bin\\nivra.js"), "// server\n"));
    const std::string downloads = profile.folder("Downloads");
    placeCase(c.name, downloads);
    const std::string package = path::join(downloads, kPackageName);

    Error error;
    // The profile's environment makes the run log and work folder land in this profile's Temp.
    auto update = startChild({updateExe, {"--source-dir", app, package}, app, profile.environment()}, error);
    ASSERT_TRUE(update) << error.text();
    // The box is found by the child's process id, so a box from another process is never taken for
    // it.
    auto box = waitForMessageBox(update->id(), kWindowTimeout);
    ASSERT_TRUE(box) << "no box shown";
    EXPECT_EQ(box->caption, kBoxCaption);
    const std::string payload = path::join(profile.temp(), "Nivra-Update-Work\\payload");
    // An accepted signature leads straight to the install question, whose two %s are filled in
    // order: installed 0.33.0, then 0.34.0.
    if (c.accepted) {
        // Straight to the versions: never the question about a missing checksum file.
        std::string question = expected::kInstallQuestion;
        question.replace(question.find("%s"), 2, "0.33.0");
        question.replace(question.find("%s"), 2, "0.34.0");
        EXPECT_EQ(box->text, question);
        // No ends the run with code 0 but keeps the payload, showing the accepted package was
        // unpacked.
        ASSERT_TRUE(pressButton(*box, IDNO, kExitTimeout));
        EXPECT_EQ(update->waitForExit(kExitTimeout), 0u);
        EXPECT_TRUE(fs::exists(path::join(payload, "bin\\nivra.js")));
    } else {
        // A refusal is an error box with exactly one button; OK gives exit code 1, and no payload
        // folder may exist.
        EXPECT_EQ(box->text, kUpdateRefusal);
        EXPECT_EQ(box->icon, BoxIcon::Error) << iconName(box->icon);
        ASSERT_EQ(box->buttons.size(), 1u);
        ASSERT_TRUE(pressButton(*box, IDOK, kExitTimeout));
        EXPECT_EQ(update->waitForExit(kExitTimeout), 1u);
        EXPECT_FALSE(fs::existsDir(payload)) << "unpacked although refused";
    }
    const auto log = readLines(profile.runLogPath());
    // In either outcome the run log must hold the line the case expects.
    EXPECT_TRUE(anyLineHas(log, c.logged)) << "no run-log line " << c.logged;
}

// Test names allow only letters, digits and underscores, so "good-without-checksum" becomes
// "good_without_checksum".
INSTANTIATE_TEST_SUITE_P(Cases, SignedUpdate, ::testing::ValuesIn(kAllCases),
                         [](const auto& info) { return replaceAll(info.param, "-", "_"); });

class SignedSetup : public ::testing::TestWithParam<const char*> {};

// Setup.exe unpacks the package it finds as a whole, so the full pack counts
// by its outer signature here.
TEST_P(SignedSetup, RefusesEveryPackageWithoutAGoodSignatureBeforeUnpacking) {
    const Case c = readCase(GetParam());
    UserProfile profile;
    // Setup.exe sits in a folder whose name has a blank and brackets, together with the case's
    // files.
    const std::string pack = profile.folder("Downloads\\نیورا [نصب]");
    const std::string setupExe = path::join(pack, "Setup.exe");
    ASSERT_TRUE(CopyFileW(wide(setupExeBuilt).c_str(), wide(setupExe).c_str(), FALSE));
    placeCase(c.name, pack);

    Error error;
    // With no arguments, Setup.exe has to find the package in its working folder, the pack.
    auto setup = startChild({setupExe, {}, pack, profile.environment()}, error);
    ASSERT_TRUE(setup) << error.text();
    const std::string payload = path::join(profile.temp(), "Nivra-Setup-Payload");
    if (c.accepted) {
        // What follows the unpacking (the installer window) is not under test:
        // whatever box it comes to is closed.
        if (auto box = waitForMessageBox(setup->id(), kWindowTimeout)) {
            EXPECT_NE(box->text, kSetupRefusal);
            (void)pressButton(*box, IDOK, kExitTimeout);
        }
        (void)setup->waitForExit(kExitTimeout);
        // The exit wait's result is ignored; what counts is that the payload folder exists
        // afterwards.
        EXPECT_TRUE(fs::existsDir(payload));
    } else {
        auto box = waitForMessageBox(setup->id(), kWindowTimeout);
        ASSERT_TRUE(box) << "no box shown";
        EXPECT_EQ(box->text, kSetupRefusal);
        EXPECT_EQ(box->icon, BoxIcon::Error) << iconName(box->icon);
        ASSERT_TRUE(pressButton(*box, IDOK, kExitTimeout));
        EXPECT_EQ(setup->waitForExit(kExitTimeout), 1u);
        EXPECT_FALSE(fs::existsDir(payload)) << "unpacked although refused";
    }
    // Setup writes its own run log beside Update's, in the profile's Temp.
    const auto log = readLines(path::join(profile.temp(), "Nivra-Setup.log"));
    EXPECT_TRUE(anyLineHas(log, c.logged)) << "no run-log line " << c.logged;
}

// The same cases without full-pack-bad-inner, which Setup judges only by its outer signature.
const char* const kSetupCases[] = {"good", "good-without-checksum", "second-key", "no-signature",
                                   "truncated-signature", "garbage-signature", "other-key",
                                   "signature-of-another-package"};
INSTANTIATE_TEST_SUITE_P(Cases, SignedSetup, ::testing::ValuesIn(kSetupCases),
                         [](const auto& info) { return replaceAll(info.param, "-", "_"); });

}  // namespace
}  // namespace nivra::gui

int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // With a null buffer GetEnvironmentVariableW returns the size needed, or 0 when DISPLAY is
    // unset; without a display no box can be shown.
    if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0)) {
        std::fputs("signed_tests: no DISPLAY; start an X server (Xvfb) and export DISPLAY\n", stderr);
        return 1;
    }
    // Each flag takes the next word as its value, converted by windowsPath so a Linux path from
    // the build works; unknown words are skipped, and a repeated flag keeps its last value.
    for (int i = 1; i + 1 < argc; ++i) {
        std::wstring flag = argv[i];
        std::string value = nivra::gui::windowsPath(nivra::narrow(argv[i + 1]));
        if (flag == L"--update-exe") nivra::gui::updateExeBuilt = value;
        if (flag == L"--setup-exe") nivra::gui::setupExeBuilt = value;
        if (flag == L"--cases") nivra::gui::casesFolder = value;
    }
    return RUN_ALL_TESTS();
}
