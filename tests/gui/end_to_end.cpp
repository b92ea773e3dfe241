/*
 * Implements the free helpers and the EndToEnd steps declared in end_to_end.hpp. startAndAnswer
 * starts Update.exe from the application folder, checks that the first process hands its work to
 * another process, reads that process's first box and answers it. It returns the worker, whose id
 * the tests then pass to waitForBox for the boxes that follow. waitForLauncherMark polls the
 * installation for the file the launcher leaves once it has run.
 */
#include "end_to_end.hpp"

#include <thread>

#include "win/fs.hpp"

namespace nivra::gui {

using namespace std::chrono_literals;

// fs::readFile signals failure with a true result; the content is then dropped, so a file that
// cannot be read and an empty file both give "".
std::string readFile(const std::string& path) {
    std::string content;
    if (fs::readFile(path, content)) return {};
    return content;
}

// Each value replaces the first "%s" still left, in order; e.g. "(%s) <- (%s)" with {"1", "2"}
// becomes "(1) <- (2)".
std::string fillIn(std::string text, const std::vector<std::string>& values) {
    for (const auto& value : values) text.replace(text.find("%s"), 2, value);
    return text;
}

// No callback and exceptions turned off: text that is not JSON gives a discarded value instead of
// throwing.
nlohmann::json parseJson(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

// Sets or adds appVersion on a copy, leaving the caller's object unchanged.
nlohmann::json withAppVersion(nlohmann::json settings, const std::string& version) {
    settings["appVersion"] = version;
    return settings;
}

// The box is awaited with process id 0 because the worker's id is known only from the box itself.
std::optional<OtherProcess> EndToEnd::startAndAnswer(const std::string& text, int button, BoxIcon icon) {
    ChildProcess first = machine_.startUpdateFromApp();
    auto box = waitForMessageBox(0, kWindowTimeout);
    EXPECT_TRUE(box) << "no box shown";
    if (!box) return std::nullopt;
    // The first process ends at once and silently: the box is another's.
    EXPECT_EQ(first.waitForExit(kExitTimeout), 0u);
    EXPECT_NE(box->processId, first.id()) << "the update ran in the process started from the application folder";
    auto worker = openProcess(box->processId);
    EXPECT_TRUE(worker) << "the box's process cannot be opened";
    EXPECT_EQ(box->caption, kBoxCaption);
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->icon, icon) << iconName(box->icon);
    // A Question box must show two buttons (Yes/No); any other icon must show one (OK).
    const size_t buttons = icon == BoxIcon::Question ? 2 : 1;
    EXPECT_EQ(box->buttons.size(), buttons);
    // On a mismatch the worker is killed so its open box cannot stay on the display for the next
    // test, and nullopt lets the caller stop with an ASSERT.
    if (!worker || box->text != text || box->buttons.size() != buttons) {
        if (worker) worker->kill();
        return std::nullopt;
    }
    // A failed press is recorded as a failure, but the worker is still returned.
    EXPECT_TRUE(pressButton(*box, button, kExitTimeout));
    return worker;
}

std::optional<MessageBoxView> EndToEnd::waitForBox(DWORD processId, std::chrono::milliseconds timeout) {
    return waitForMessageBox(processId, timeout);
}

// Polls every 100 ms for up to kWindowTimeout, about 300 tries; `waited` counts only the sleeps,
// not the time launcherMark takes, so the real wait can be longer. Returns "" if no mark appears.
std::string EndToEnd::waitForLauncherMark() {
    for (auto waited = 0ms; waited < kWindowTimeout; waited += 100ms) {
        std::string mark = machine_.launcherMark();
        if (!mark.empty()) return mark;
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

}  // namespace nivra::gui
