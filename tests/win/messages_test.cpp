// Every text the three programs show in their boxes, in the order of their
// headers, compared character for character with the texts written out
// apart from them; and no text of a header left out of the comparison.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/expected_launcher_texts.hpp"
#include "gui/expected_texts.hpp"
#include "launch_bench.hpp"
#include "setup/messages.hpp"
#include "uninstall/messages.hpp"
#include "update/messages.hpp"

using namespace nivra;
using nivra::test::buildFile;
using nivra::test::readBytes;

namespace {

// One row of the comparison. name only labels a failure, and shown is checked against expected.
struct Text {
    const char* name;
    const char* shown;     // the program's own constant
    const char* expected;  // as written out for the tests
};

namespace want = gui::expected;

// Keyed by each header's path under the source folder. The second test counts the constants each
// header declares, so a header's row count must equal its number of declarations.
const std::map<std::string, std::vector<Text>> kTexts{
    {"update/messages.hpp",
     {{"own path unknown", update::kOwnPathUnknownText, want::kOwnPathUnknownText},
      {"installation not found", update::kAppNotFoundText, want::kAppNotFoundText},
      {"package not found", update::kPackageNotFoundText, want::kPackageNotFoundText},
      {"checksum mismatch", update::kChecksumMismatchText, want::kChecksumMismatchText},
      {"no checksum: go on?", update::kNoChecksumQuestion, want::kNoChecksumQuestion},
      {"check failed", update::kCheckFailedText, want::kCheckFailedText},
      {"temporary folder not made", update::kTempFolderFailedText, want::kTempFolderFailedText},
      {"package not valid", update::kPackageInvalidText, want::kPackageInvalidText},
      {"unpacking failed", update::kUnpackFailedText, want::kUnpackFailedText},
      {"no incoming version", update::kNoIncomingVersionText, want::kNoIncomingVersionText},
      {"downgrade: go on?", update::kDowngradeQuestion, want::kDowngradeQuestion},
      {"install?", update::kInstallQuestion, want::kInstallQuestion},
      {"restored: close the program", update::kRestoredCloseProgramText, want::kRestoredCloseProgramText},
      {"restored", update::kRestoredText, want::kRestoredText},
      {"done: start?", update::kDoneStartQuestion, want::kDoneStartQuestion},
      {"unexpected failure", update::kUnexpectedFailureText, want::kUnexpectedFailureText},
      {"another update running", update::kAnotherUpdateRunningText, want::kAnotherUpdateRunningText},
      {"signature refused", update::kSignatureRefusedText, want::kSignatureRefusedText},
      {"restore failed", update::kRestoreFailedText, want::kRestoreFailedText}}},
    {"setup/messages.hpp",
     {{"own path unknown", setup::kOwnPathUnknownText, want::setup::kOwnPathUnknownText},
      {"script not written", setup::kScriptNotWrittenText, want::setup::kScriptNotWrittenText},
      {"checksum mismatch", setup::kChecksumMismatchText, want::setup::kChecksumMismatchText},
      {"temporary folder not made", setup::kTempFolderFailedText, want::setup::kTempFolderFailedText},
      {"unpacking failed", setup::kUnpackFailedText, want::setup::kUnpackFailedText},
      {"nothing to install", setup::kNothingToInstallText, want::setup::kNothingToInstallText},
      {"window not opened", setup::kWindowNotOpenedText, want::setup::kWindowNotOpenedText},
      {"another setup running", setup::kAnotherSetupRunningText, want::setup::kAnotherSetupRunningText},
      {"signature refused", setup::kSignatureRefusedText, want::setup::kSignatureRefusedText}}},
    {"uninstall/messages.hpp",
     {{"own path unknown", uninstall::kOwnPathUnknownText, want::uninstall::kOwnPathUnknownText},
      {"script not written", uninstall::kScriptNotWrittenText, want::uninstall::kScriptNotWrittenText},
      {"window not opened", uninstall::kWindowNotOpenedText, want::uninstall::kWindowNotOpenedText}}},
};

// Wrapping shown in std::string makes EXPECT_EQ compare characters, not pointer values. A failure
// reports the header and the row's name.
TEST(Messages, EveryTextIsExactlyTheOneWrittenOut) {
    for (const auto& [header, texts] : kTexts)
        for (const auto& text : texts) EXPECT_EQ(std::string(text.shown), text.expected) << header << ": " << text.name;
}

// A text added to a header and not to the table above fails here.
TEST(Messages, TheTableHoldsEveryTextOfEachHeader) {
    // Each header is read from the source tree as built. NIVRA_SOURCE_DIR is a Linux path, which
    // buildFile maps through drive Z:.
    for (const auto& [header, texts] : kTexts) {
        const std::string source = readBytes(buildFile((std::string(NIVRA_SOURCE_DIR "/") + header).c_str()));
        // An empty read means the header was not found. The assertion names the header and ends
        // the test rather than reporting a count of zero.
        ASSERT_FALSE(source.empty()) << header;
        size_t declared = 0;
        // Counts every occurrence of this exact declaration prefix. Resuming the search at at + 1
        // counts each occurrence once and moves past it. Only constants declared in this spelling
        // are counted.
        for (size_t at = source.find("inline constexpr const char*"); at != std::string::npos;
             at = source.find("inline constexpr const char*", at + 1))
            ++declared;
        // For example, uninstall/messages.hpp must hold exactly three such declarations to match
        // its three rows.
        EXPECT_EQ(declared, texts.size()) << header;
    }
}

}  // namespace
