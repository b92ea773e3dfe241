// What reaches the system's MessageBoxW and GetOpenFileNameW: every box of
// the updater right-aligned and right-to-left with the caption "نیورا", and
// the dialog with its five flags. Wine draws boxes alike with or without the
// right-to-left flags, so they are read where the call is made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "messages.hpp"
#include "win/host.hpp"
#include "win/ui.hpp"
#include "win/wide.hpp"

using namespace nivra;

namespace {

// One record per call that reaches the replaced message box function: the wide text and caption,
// and the style flags exactly as passed.
struct ShownCall {
    std::wstring text, caption;
    unsigned flags;
};
// These are globals because the recording functions are plain function pointers with no context to
// write into; SetUp clears both, so a test sees only its own calls.
std::vector<ShownCall> shown;
std::vector<uint32_t> dialogFlags;

// A null text or caption is recorded as an empty string. Every box is answered IDNO, which is what
// the box test expects messageBox to hand back.
int __stdcall recordBox(void*, const wchar_t* text, const wchar_t* caption, unsigned flags) {
    shown.push_back({text ? text : L"", caption ? caption : L"", flags});
    return IDNO;
}
// The flags are read out of the dialog record with ui::dialogFlagsOf. Returning 0 leaves the
// dialog not accepted, which the dialog test checks.
int __stdcall recordDialog(void* record) {
    dialogFlags.push_back(ui::dialogFlagsOf(record));
    return 0;
}

class SystemCalls : public ::testing::Test {
protected:
    void SetUp() override {
        shown.clear();
        dialogFlags.clear();
        // Both system functions are replaced before host is used in a test, so each of its boxes
        // and dialogs is recorded rather than shown.
        ui::replaceSystemFunctions(recordBox, recordDialog);
    }
    void TearDown() override { ui::replaceSystemFunctions(nullptr, nullptr); }
    // The real host: only the two system functions beneath it are replaced.
    SystemHost host;
};

TEST_F(SystemCalls, EveryBoxIsRightAlignedAndRightToLeft) {
    using namespace nivra::update;
    const std::vector<std::pair<const char*, unsigned>> boxes{
        {kOwnPathUnknownText, ui::kErrorBox},  {kAppNotFoundText, ui::kErrorBox},    {kPackageNotFoundText, ui::kErrorBox},  {kChecksumMismatchText, ui::kErrorBox},
        {kNoChecksumQuestion, ui::kQuestionBox}, {kCheckFailedText, ui::kErrorBox},  {kTempFolderFailedText, ui::kErrorBox},  {kPackageInvalidText, ui::kErrorBox},
        {kUnpackFailedText, ui::kErrorBox},  {kNoIncomingVersionText, ui::kErrorBox},   {kDowngradeQuestion, ui::kQuestionBox}, {kInstallQuestion, ui::kQuestionBox},
        {kRestoredCloseProgramText, ui::kErrorBox}, {kRestoredText, ui::kErrorBox},   {kDoneStartQuestion, ui::kQuestionBox}, {kUnexpectedFailureText, ui::kErrorBox},
        {kAnotherUpdateRunningText, ui::kErrorBox}, {kRestoreFailedText, ui::kErrorBox}, {kSignatureRefusedText, ui::kErrorBox}};
    // shown is cleared for each text, so exactly one recorded call belongs to it.
    for (const auto& [text, kind] : boxes) {
        SCOPED_TRACE(text);
        shown.clear();
        EXPECT_EQ(host.messageBox(text, kind), IDNO);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].flags & MB_RIGHT, static_cast<unsigned>(MB_RIGHT));
        EXPECT_EQ(shown[0].flags & MB_RTLREADING, static_cast<unsigned>(MB_RTLREADING));
        // With the two right-to-left bits masked out, the rest must equal the box kind exactly, so
        // no other style bit may be added. For example, kErrorBox must arrive as kErrorBox |
        // MB_RIGHT | MB_RTLREADING and nothing more.
        EXPECT_EQ(shown[0].flags & ~(MB_RIGHT | MB_RTLREADING), kind);
        EXPECT_EQ(shown[0].text, wide(text));
        EXPECT_EQ(shown[0].caption, wide("نیورا"));
    }
}

TEST_F(SystemCalls, TheDialogCarriesItsFiveFlags) {
    ui::FileDialogRequest request{{"zip", "*.zip"}, "title", "zip"};
    EXPECT_FALSE(host.openFileDialog(request).accepted);
    ASSERT_EQ(dialogFlags.size(), 1u);
    // Each flag carries its name, so a missing bit is reported by name.
    const std::vector<std::pair<const char*, uint32_t>> flags{{"OFN_EXPLORER", 0x80000},
                                                              {"OFN_FILEMUSTEXIST", 0x1000},
                                                              {"OFN_PATHMUSTEXIST", 0x800},
                                                              {"OFN_NOCHANGEDIR", 0x8},
                                                              {"OFN_HIDEREADONLY", 0x4}};
    // all ends as 0x80000 | 0x1000 | 0x800 | 0x8 | 0x4 = 0x8180C. The equality below then rules
    // out any bit beyond the five.
    uint32_t all = 0;
    for (const auto& [name, bit] : flags) {
        EXPECT_TRUE(dialogFlags[0] & bit) << name;
        all |= bit;
    }
    EXPECT_EQ(dialogFlags[0], all) << "no other flag";
}

}  // namespace
